// The last resort for a name no table knows: a French-style spelling built
// letter by letter, the way Algerian civil-status offices write names
// (ج → DJ, ش → CH, و → OU, final ة → A). Short vowels are not written in
// Arabic, so the vowels put between consonants are guesses; the page marks
// every result of this rule as one for the user to check.
import { tidyArabic } from './arabicText';

type Unit = { latin: string; vowel: boolean };

const CONSONANTS: Readonly<Record<string, string>> = {
  '\u0628': 'B', // ب
  '\u062a': 'T', // ت
  '\u062b': 'T', // ث
  '\u062c': 'DJ', // ج
  '\u062d': 'H', // ح
  '\u062e': 'KH', // خ
  '\u062f': 'D', // د
  '\u0630': 'D', // ذ
  '\u0631': 'R', // ر
  '\u0632': 'Z', // ز
  '\u0633': 'S', // س
  '\u0634': 'CH', // ش
  '\u0635': 'S', // ص
  '\u0636': 'D', // ض
  '\u0637': 'T', // ط
  '\u0638': 'DH', // ظ
  '\u0639': '', // ع: written through the vowels around it
  '\u063a': 'GH', // غ
  '\u0641': 'F', // ف
  '\u0642': 'K', // ق
  '\u0643': 'K', // ك
  '\u06a9': 'K', // ک
  '\u0644': 'L', // ل
  '\u0645': 'M', // م
  '\u0646': 'N', // ن
  '\u0647': 'H', // ه
  '\u067e': 'P', // پ
  '\u0686': 'TCH', // چ
  '\u06a4': 'V', // ڤ
  '\u06a8': 'G', // ڨ, the Algerian G
  '\u06af': 'G', // گ
};

const VOWELS: Readonly<Record<string, string>> = {
  '\u0627': 'A', // ا
  '\u0623': 'A', // أ
  '\u0622': 'A', // آ
  '\u0671': 'A', // ٱ
  '\u0625': 'I', // إ
  '\u0649': 'A', // ى
  '\u0629': 'A', // ة
  '\u0648': 'OU', // و
  '\u0624': 'OU', // ؤ
  '\u064a': 'I', // ي
  '\u06cc': 'I', // ی
  '\u0626': 'I', // ئ
};

const HAMZA = '\u0621';
const ARTICLE = '\u0627\u0644';
const ABD_ARTICLE = '\u0639\u0628\u062f\u0627\u0644';
/** The letters that take over the l of the article: عبد الرحمان → ABDERRAHMANE. */
const SUN_LETTERS = new Set('تثدذرزسشصضطظلن');

function unitsOf(word: string): Unit[] {
  const units: Unit[] = [];
  const last = word.length - 1;
  for (let i = 0; i <= last; i++) {
    const c = word[i]!;
    if (c === HAMZA) continue;
    const vowel = VOWELS[c];
    const consonant = CONSONANTS[c];
    if (c === '\u0648' || c === '\u064a') {
      // و and ي are consonants at the start of a word and between two vowels.
      const prevVowel = units.length > 0 && units[units.length - 1]!.vowel;
      const nextVowel = i < last && VOWELS[word[i + 1]!] !== undefined;
      if (units.length === 0) units.push({ latin: c === '\u0648' ? 'OU' : 'Y', vowel: false });
      else if (c === '\u064a' && prevVowel && nextVowel) units.push({ latin: 'Y', vowel: false });
      else units.push({ latin: vowel!, vowel: true });
    } else if (c === '\u0647' && i === last && units.length > 0 && !units[units.length - 1]!.vowel) {
      // A final ه after a consonant is a taa marbuta typed without its dots.
      units.push({ latin: 'A', vowel: true });
    } else if (vowel !== undefined) {
      units.push({ latin: vowel, vowel: true });
    } else if (consonant !== undefined) {
      units.push({ latin: consonant, vowel: false });
    } else if (/[A-Za-z]/.test(c)) {
      units.push({ latin: c.toUpperCase(), vowel: /[AEIOUaeiou]/.test(c) });
    }
  }
  return units;
}

/** One word with no article: the letters, an A after a first consonant cluster and an E before a last one. */
function plainWord(word: string): string {
  const units = unitsOf(word);
  let out = '';
  for (let i = 0; i < units.length; i++) {
    const u = units[i]!;
    const prev = units[i - 1];
    if (prev !== undefined && !prev.vowel && !u.vowel) {
      if (i === 1) out += 'A';
      else if (i === units.length - 1) out += 'E';
    }
    // A single s between two vowels is written double, as French reads it.
    const before = out[out.length - 1];
    const nextUnit = units[i + 1];
    const nextVowel =
      nextUnit?.vowel === true || (nextUnit !== undefined && !nextUnit.vowel && i + 1 === units.length - 1);
    if (u.latin === 'S' && before !== undefined && 'AEIOU'.includes(before) && nextVowel) out += 'SS';
    else out += u.latin;
  }
  return out;
}

/** The rest of an article's word, with the l taken over by a sun letter. */
function afterArticle(rest: string, lead: string): string {
  const first = rest[0];
  const latin = plainWord(rest);
  if (first !== undefined && SUN_LETTERS.has(first) && latin.length > 0 && CONSONANTS[first]?.length === 1) {
    return `${lead}E${latin[0]}${latin}`;
  }
  return `${lead}EL${latin}`;
}

/**
 * One Arabic word in French-style Latin letters, upper case: عبدال… gives
 * ABDEL… (ABDER…, ABDES… before a sun letter), a leading article gives
 * "EL " before the rest.
 *
 * @example transliterateWord('سمير') // "SAMIR"
 */
export function transliterateWord(word: string): string {
  if (word.startsWith(ABD_ARTICLE) && word.length > ABD_ARTICLE.length) {
    return afterArticle(word.slice(ABD_ARTICLE.length), 'ABD');
  }
  if (word.startsWith(ARTICLE) && word.length > ARTICLE.length + 1) {
    return `EL ${plainWord(word.slice(ARTICLE.length))}`;
  }
  return plainWord(word);
}

/**
 * A whole name by the rule, word by word.
 *
 * @example transliterateName('حسن بوشلاغم') // "HASSEN BOUCHELAGHEM"
 */
export function transliterateName(text: string): string {
  return tidyArabic(text)
    .split(' ')
    .filter((w) => w !== '')
    .map(transliterateWord)
    .filter((w) => w !== '')
    .join(' ');
}
