// Latin forms proposed for names written in Arabic letters, so that the
// accountant checks and accepts rather than types. Each proposal says where it
// comes from; only the transliteration rule gives a guess.
import { dasText } from '../das';
import { arabicNameKey, hasArabicLetter, tidyArabic } from './arabicText';
import { NAME_TABLE } from './nameTable';
import { transliterateWord } from './transliterate';

/** Where a proposal comes from, most trusted first. */
export type ProposalSource = 'person' | 'learned' | 'table' | 'rule';

/** A proposed Latin form of one name, as the DAS files take it (printable ASCII, upper case). */
export interface NameProposal {
  value: string;
  source: ProposalSource;
  /** True when part of it comes from the rule: the user should check it. */
  guess: boolean;
}

/** The proposals for one employee; null where the name needs none (Latin already, or empty). */
export interface LatinProposal {
  nom: NameProposal | null;
  prenom: NameProposal | null;
}

/** Latin forms typed for Arabic names, by `arabicNameKey` of the Arabic text. */
export type LearnedNames = ReadonlyMap<string, string>;

/** What the proposals may draw on besides the project's table. */
export interface ProposalContext {
  /** The Latin forms typed before for this same person (the client file). */
  previous?: { nom?: string; prenom?: string } | undefined;
  /** Latin forms typed for the same Arabic names, for anyone. */
  learned?: LearnedNames | undefined;
  /** The table; the project's own when absent. */
  table?: ReadonlyMap<string, string> | undefined;
}

const RANK: Readonly<Record<ProposalSource, number>> = { person: 0, learned: 1, table: 2, rule: 3 };
const ARTICLE = '\u0627\u0644';
const ABD = '\u0639\u0628\u062f';
/** Elements written against the word after them: بن علي → BENALI. */
const JOINS_NEXT = new Set(['\u0628\u0646', '\u0627\u0628\u0646', '\u0628\u0648']);
/** The element written against the word before it: نور الدين → NOUREDDINE. */
const EDDINE = '\u0627\u0644\u062f\u064a\u0646';
/** Prefixes that may be written in one word with a known name: بوعلي, بنعيسى, بلقاسم. */
const PREFIXES: readonly [string, string][] = [
  ['\u0628\u0646', 'BEN'],
  ['\u0628\u0648', 'BOU'],
  ['\u0628\u0644', 'BEL'],
];
/** The letters that take over the article's l, and the Latin letters they begin with. */
const SUN_LETTERS = new Set('تثدذرزسصضطظلن');
const CONSONANT_LEADS = new Set('TDRZSLN');
/** How many words one table entry may hold at most. */
const MAX_SPAN = 4;

/**
 * A Latin name as the DAS files write it, or null when it is not one: folded
 * (accents dropped), upper case, blanks squeezed, made of letters A to Z,
 * spaces, hyphens and apostrophes, beginning with a letter.
 *
 * @example latinForm(' Aïcha  ') // "AICHA"
 */
export function latinForm(text: string): string | null {
  if (hasArabicLetter(text)) return null;
  const folded = dasText(text);
  if (folded === null) return null;
  const squeezed = folded.replace(/\s+/g, ' ').trim();
  return LATIN_NAME_RE.test(squeezed) ? squeezed : null;
}

const LATIN_NAME_RE = /^[A-Z][A-Z '-]*$/;

interface Part {
  latin: string;
  source: ProposalSource;
  joinNext: boolean;
  joinPrevious: boolean;
}

function lookUp(key: string, learned: LearnedNames | undefined, table: ReadonlyMap<string, string>): Part | null {
  const fromLearned = learned?.get(key);
  const learnedForm = fromLearned === undefined ? null : latinForm(fromLearned);
  if (learnedForm !== null) return { latin: learnedForm, source: 'learned', joinNext: false, joinPrevious: false };
  const fromTable = table.get(key);
  if (fromTable !== undefined) return { latin: fromTable, source: 'table', joinNext: false, joinPrevious: false };
  return null;
}

/** A word no entry holds: a known name behind عبدال, بن, بو or بل, else the rule. */
function oneWord(word: string, learned: LearnedNames | undefined, table: ReadonlyMap<string, string>): Part {
  const key = arabicNameKey(word);
  if (key.startsWith(ABD + ARTICLE) && key.length > ABD.length + ARTICLE.length) {
    const rest = word.slice(word.indexOf(ARTICLE) + ARTICLE.length);
    const known = lookUp(arabicNameKey(rest), learned, table);
    if (known !== null && /^[A-Z]+$/.test(known.latin)) {
      // Before a sun letter the article's l becomes that letter: ABDERRAOUF, ABDESSAMED.
      const sun = SUN_LETTERS.has(rest[0] ?? '') && CONSONANT_LEADS.has(known.latin[0] ?? '');
      return { ...known, latin: (sun ? `ABDE${known.latin[0]}` : 'ABDEL') + known.latin };
    }
  }
  for (const [prefix, latin] of PREFIXES) {
    if (key.startsWith(prefix) && key.length > prefix.length + 1) {
      const known = lookUp(key.slice(prefix.length), learned, table);
      if (known !== null) return { ...known, latin: latin + known.latin.replace(/ /g, '') };
    }
  }
  if (!hasArabicLetter(word)) {
    return { latin: latinForm(word) ?? '', source: 'table', joinNext: false, joinPrevious: false };
  }
  return { latin: transliterateWord(word), source: 'rule', joinNext: false, joinPrevious: false };
}

/** The words of a name, with a lone عبد joined to the article word after it. */
function wordsOf(text: string): string[] {
  const words = tidyArabic(text)
    .split(' ')
    .filter((w) => w !== '');
  const out: string[] = [];
  for (let i = 0; i < words.length; i++) {
    const w = words[i]!;
    const next = words[i + 1];
    if (arabicNameKey(w) === ABD && next !== undefined && arabicNameKey(next).startsWith(ARTICLE)) {
      out.push(w + next);
      i++;
    } else {
      out.push(w);
    }
  }
  return out;
}

/** A name made of parts: the longest known run of words first, then word by word. */
function composed(
  text: string,
  learned: LearnedNames | undefined,
  table: ReadonlyMap<string, string>,
): NameProposal | null {
  const words = wordsOf(text);
  const parts: Part[] = [];
  for (let i = 0; i < words.length; ) {
    let found: Part | null = null;
    let span = Math.min(MAX_SPAN, words.length - i);
    for (; span >= 1 && found === null; span--) {
      found = lookUp(arabicNameKey(words.slice(i, i + span).join(' ')), learned, table);
    }
    span++;
    const part = found ?? oneWord(words[i]!, learned, table);
    if (span === 1) {
      const key = arabicNameKey(words[i]!);
      part.joinNext = JOINS_NEXT.has(key) && i + 1 < words.length;
      part.joinPrevious = key === EDDINE && i > 0;
    }
    parts.push(part);
    i += found === null ? 1 : span;
  }
  let latin = '';
  // The whole is as trusted as its least trusted part.
  const source = parts.reduce<ProposalSource>(
    (worst, p) => (RANK[p.source] > RANK[worst] ? p.source : worst),
    'learned',
  );
  parts.forEach((p, i) => {
    if (p.latin === '') return;
    const glued = i > 0 && (parts[i - 1]!.joinNext || p.joinPrevious);
    latin += latin === '' || glued ? p.latin : ` ${p.latin}`;
  });
  const value = latinForm(latin);
  return value === null ? null : { value, source, guess: source === 'rule' };
}

/**
 * The proposal for one name: null when it holds no Arabic letter (it needs
 * none) or nothing Latin can be made of it (a lone hamza); else, in this order, the form typed before for the same
 * person, the form typed for the same Arabic name (whole), the table (whole),
 * and otherwise a composition of known runs of words (learned before table),
 * known names behind a joined prefix, and the rule for what is left.
 *
 * | name | context | proposal |
 * |---|---|---|
 * | "MOHAMED" | | null |
 * | "مُحَمَّد" | previous "Mohammed" | MOHAMMED, person |
 * | "محمد" | learned محمد → MOHAMMED | MOHAMMED, learned |
 * | "محمد" | | MOHAMED, table |
 * | "بن قرينة" | | BENGARINA… rule, guess |
 */
export function proposeName(
  text: string,
  previous: string | undefined,
  learned: LearnedNames | undefined,
  table: ReadonlyMap<string, string> = NAME_TABLE,
): NameProposal | null {
  if (!hasArabicLetter(text)) return null;
  const before = previous === undefined ? null : latinForm(previous);
  if (before !== null) return { value: before, source: 'person', guess: false };
  const whole = lookUp(arabicNameKey(text), learned, table);
  if (whole !== null) return { value: whole.latin, source: whole.source, guess: false };
  return composed(text, learned, table);
}

/**
 * The proposals for one employee's family name and first name.
 *
 * @example proposeLatinNames({ nom: 'بن علي', prenom: 'عائشة' }, {}) // BENALI / AICHA, both from the table
 */
export function proposeLatinNames(
  person: { nom: string; prenom: string },
  context: ProposalContext = {},
): LatinProposal {
  const table = context.table ?? NAME_TABLE;
  return {
    nom: proposeName(person.nom, context.previous?.nom, context.learned, table),
    prenom: proposeName(person.prenom, context.previous?.prenom, context.learned, table),
  };
}

/**
 * The learned map with one accepted form added: the Arabic name's key to its
 * Latin form, and, when both have as many words, each word to its own (so
 * "محمد أمين" → MOHAMED AMINE also teaches أمين → AMINE). A lone element (بن,
 * عبد…) is not learned alone: it is spelt with what follows it. Names that are
 * Latin already, or forms the DAS files cannot write, teach nothing.
 *
 * @example learnName(new Map(), 'بن قرينة', 'Benguerina').get(arabicNameKey('بن قرينة')) // "BENGUERINA"
 */
export function learnName(learned: LearnedNames, arabic: string, latin: string): Map<string, string> {
  const out = new Map(learned);
  const key = arabicNameKey(arabic);
  const form = latinForm(latin);
  if (!hasArabicLetter(arabic) || key === '' || form === null) return out;
  out.set(key, form);
  const words = wordsOf(arabic);
  const latinWords = form.split(' ');
  if (words.length > 1 && words.length === latinWords.length) {
    words.forEach((word, i) => {
      const wordKey = arabicNameKey(word);
      if (hasArabicLetter(word) && !JOINS_NEXT.has(wordKey) && wordKey !== ABD) out.set(wordKey, latinWords[i]!);
    });
  }
  return out;
}
