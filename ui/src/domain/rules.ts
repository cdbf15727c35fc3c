import { asNumber, asText, frenchGrouped, hasNonDigitNonBlank, onlyDigits, pad2, plainDecimal, trimText } from './format';
import { fillMessage, makeLineIssue, MESSAGE_PARTS, type IssueCode, type Params } from './messages';
import type { DeclarationLine, ReadDateResult, ValidationIssue } from './types';
import { checkDeclarationYear } from './year';

/** Length of a NAS base, and of a base followed by its two-digit key. */
export const NAS_BASE_DIGITS = 10;
export const NAS_FULL_DIGITS = 12;
/** The weighted digit sum from which the key is taken: key = KEY_MODULUS - S. */
export const KEY_MODULUS = 99;
/** Duration cap per quarter, in the unit below. */
export const QUARTER_CAP_MONTHS = 3;
export const UNIT_WORD = 'mois';
export const UNIT = 'M';
/** The SNMG in centimes: before the change year, and from it on (or when no year is given). */
export const SNMG_BEFORE_2026 = 2_000_000;
export const SNMG_FROM_2026 = 2_400_000;
export const SNMG_CHANGE_YEAR = 2026;
/** Plausible age at the declaration year, in years, both ends included. */
export const MIN_AGE = 14;
export const MAX_AGE = 105;
/** Years below this are never read as real dates (two-digit years typed short). */
export const MIN_DATE_YEAR = 100;

/**
 * The CNAS key of a ten-digit base: with d1..d10 the digits,
 * S = 2 × (d1 + d3 + d5 + d7 + d9) + (d2 + d4 + d6 + d8 + d10), key = 99 − S.
 *
 * | input | result |
 * |---|---|
 * | not exactly ten ASCII digits once non-digits are removed | null |
 * | S ≥ 99 | null |
 * | otherwise | 99 − S, from 1 to 99 |
 *
 * @example cnasKey('1234567890') // 29
 */
export function cnasKey(text: unknown): number | null {
  const digits = onlyDigits(asText(text));
  if (digits.length !== NAS_BASE_DIGITS) return null;
  let s = 0;
  for (let i = 0; i < NAS_BASE_DIGITS; i++) {
    const d = digits.charCodeAt(i) - 48;
    s += i % 2 === 0 ? 2 * d : d;
  }
  const key = KEY_MODULUS - s;
  return key >= 1 && key <= KEY_MODULUS ? key : null;
}

/** The value of `count` ASCII digits of `t` from `at`, or -1 when one is not a digit. */
function digitsAt(t: string, at: number, count: number): number {
  let n = 0;
  for (let i = at; i < at + count; i++) {
    const c = t.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/** "/", "." or "-". */
function isDateSeparator(t: string, at: number): boolean {
  const c = t.charCodeAt(at);
  return c === 0x2f || c === 0x2e || c === 0x2d;
}

// Shared and frozen: the page reads thousands of dates per run.
const READ_EMPTY: ReadDateResult = Object.freeze({ st: 'empty' });
const READ_FORMAT: ReadDateResult = Object.freeze({ st: 'format' });

function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/**
 * Reads a date written DD/MM/YYYY (separators "/", "." or "-", mixed allowed),
 * YYYY-MM-DD or DDMMYYYY, blanks around ignored.
 *
 * | text | st | ymd |
 * |---|---|---|
 * | absent or blank | empty | |
 * | none of the three forms | format | |
 * | day and month both 00 | partial | year × 10000 |
 * | a real Gregorian date, year ≥ 100 | ok | yyyymmdd |
 * | anything else (00/03/1985, 31/04/1985, 01/01/0085) | invalid | yyyymmdd |
 *
 * @example readDate(' 15.03.1985 ') // { st: 'ok', ymd: 19850315 }
 */
export function readDate(text?: unknown): ReadDateResult {
  const t = trimText(asText(text));
  if (t === '') return READ_EMPTY;
  // Read by hand rather than by pattern: the page reads three dates per line
  // on every change, and these forms are fixed-width.
  let day = -1;
  let month = -1;
  let year = -1;
  if (t.length === 10 && isDateSeparator(t, 2) && isDateSeparator(t, 5)) {
    day = digitsAt(t, 0, 2);
    month = digitsAt(t, 3, 2);
    year = digitsAt(t, 6, 4);
  }
  if ((day < 0 || month < 0 || year < 0) && t.length === 10 && t[4] === '-' && t[7] === '-') {
    year = digitsAt(t, 0, 4);
    month = digitsAt(t, 5, 2);
    day = digitsAt(t, 8, 2);
  }
  if ((day < 0 || month < 0 || year < 0) && t.length === 8) {
    day = digitsAt(t, 0, 2);
    month = digitsAt(t, 2, 2);
    year = digitsAt(t, 4, 4);
  }
  if (day < 0 || month < 0 || year < 0) return READ_FORMAT;
  if (day === 0 && month === 0) return { st: 'partial', ymd: year * 10000 };
  const ymd = year * 10000 + month * 100 + day;
  const real = year >= MIN_DATE_YEAR && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
  return { st: real ? 'ok' : 'invalid', ymd };
}

const COMBINING_MARKS_RE = /[\u0300-\u036f]/g;
const LIGATURE_OE_RE = /[œŒ]/g;
const LIGATURE_AE_RE = /[æÆ]/g;
const NON_LATIN_RE = /[^\u0020-\u007e\t\r\n]/;
const PRINTABLE_ASCII_RE = /^[\u0020-\u007e]*$/;

/**
 * A name with its French accents and ligatures folded to plain Latin letters:
 * NFD, combining marks removed, œ/Œ → "oe", æ/Æ → "ae", trimmed.
 *
 * @example foldName(' Œdipe Éloïse ') // "oedipe Eloise"
 */
export function foldName(text: unknown): string {
  const raw = asText(text);
  // Plain ASCII has nothing to decompose or replace; most names are.
  if (PRINTABLE_ASCII_RE.test(raw)) return trimText(raw);
  const folded = raw
    .normalize('NFD')
    .replace(COMBINING_MARKS_RE, '')
    .replace(LIGATURE_OE_RE, 'oe')
    .replace(LIGATURE_AE_RE, 'ae');
  return trimText(folded);
}

/**
 * The SNMG (national minimum wage) in centimes for a declaration year.
 *
 * | annee | SNMG |
 * |---|---|
 * | a number below 2026 | 2 000 000 (20 000 DA) |
 * | 2026 or later, or absent | 2 400 000 (24 000 DA) |
 */
export function snmgFor(annee?: number | null): number {
  return typeof annee === 'number' && annee < SNMG_CHANGE_YEAR ? SNMG_BEFORE_2026 : SNMG_FROM_2026;
}

const SNMG_TEXTS = new Map<number, string>();

/** The SNMG in dinars as the messages show it, "20 000" with U+202F; there are only two. */
function snmgText(snmg: number): string {
  let text = SNMG_TEXTS.get(snmg);
  if (text === undefined) {
    text = frenchGrouped(Math.trunc(snmg / 100));
    SNMG_TEXTS.set(snmg, text);
  }
  return text;
}

type DateField = 'dateEntree' | 'dateSortie';
type AddIssue = (code: IssueCode, params: Params, field?: string) => void;

/** A line as the rules see it: every field may be missing or of the wrong type. */
type LooseLine = Partial<Record<keyof DeclarationLine, unknown>>;

function lineOf(line: unknown): LooseLine {
  return line !== null && typeof line === 'object' ? (line as LooseLine) : {};
}

function yearOf(annee: unknown): number | undefined {
  return typeof annee === 'number' ? annee : undefined;
}

const DURATION_FIELDS = ['t1Jours', 't2Jours', 't3Jours', 't4Jours'] as const;
const SALARY_FIELDS = ['t1SalaireCent', 't2SalaireCent', 't3SalaireCent', 't4SalaireCent'] as const;
const SALARY_ISSUE_FIELDS = ['t1Salaire', 't2Salaire', 't3Salaire', 't4Salaire'] as const;
const QUARTER_LABELS = ['T1', 'T2', 'T3', 'T4'] as const;

/**
 * Whether a quarter's salary is below the SNMG for its duration: A < SNMG × D,
 * exactly as comparing the truncated monthly average (A × 1000 / D) with
 * SNMG × 1000. A fractional duration (never derived from a scan, only possible
 * in a hand-made line) prorates the SNMG by that fraction of a month: 1.5
 * months are held to 1.5 × SNMG.
 */
export function belowSnmg(centimes: number, months: number, snmg: number): boolean {
  return centimes < snmg * months;
}

/** Reads an entry or leaving date and reports it when it is not empty and not a real date. */
function checkOtherDate(l: LooseLine, field: DateField, add: AddIssue): ReadDateResult {
  const text = asText(l[field]);
  const r = readDate(text);
  if (r.st === 'format') add('DATE_FORMAT', { which: MESSAGE_PARTS.whichDate[field], date: text }, field);
  else if (r.st === 'invalid') add('DATE_INVALID', { which: MESSAGE_PARTS.whichDate[field], date: text }, field);
  else if (r.st === 'partial') add('DATE_PARTIAL', { which: MESSAGE_PARTS.whichDate[field], date: text }, field);
  return r;
}

/**
 * Checks one declaration line, in this order (each issue carries the line's
 * lineIndex and rowHint = empIndex + 1):
 *
 * | step | codes | when |
 * |---|---|---|
 * | 1 | NAS_SANITIZED | nas holds a character that is neither an ASCII digit nor a blank |
 * | 2 | NAS_BAD_STRUCTURE | 10 or 12 digits and digits 3-6 or 7-10 all zero |
 * | 3 | NAS_KEY_IMPOSSIBLE / NAS_KEY_MISMATCH / NAS_NO_CLE / NAS_BAD_LENGTH | 12 digits without a possible key or with a wrong key / 10 digits / any other length |
 * | 4 | NAME_MISSING | nom, then prenom, blank |
 * | 5 | NAME_NON_LATIN | nom, then prenom, folded, outside printable ASCII |
 * | 6 | NAISSANCE_MISSING / _FORMAT / _INVALID / _PARTIAL | by readDate |
 * | 7 | AGE_IMPLAUSIBLE | birth year outside annee − 105 … annee − 14 |
 * | 8 | NAS_BIRTH_MISMATCH | first two NAS digits ≠ birth year mod 100 |
 * | 9 | DATE_FORMAT / DATE_INVALID / DATE_PARTIAL | entry, then leaving date |
 * | 10 | DATES_INCOHERENT | leaving before entry |
 * | 11 | DAYS_INVALID, SALARY_NEGATIVE, DAYS_WITHOUT_SALARY, SALARY_WITHOUT_DAYS, SALARY_BELOW_SNMG | per quarter, T1 to T4 |
 * | 12 | SALARY_ZERO | durations and salaries both sum to 0 |
 * | 13 | PERIOD_GAP | first filled quarter after an empty one, past the first active quarter |
 *
 * Never throws: a missing field or a value of the wrong type is read as an
 * empty text or 0 and reported like any other.
 *
 * @example validateLine({ ...line, nas: '1234567890' }, 2024) // NAS_NO_CLE with hint 29, …
 */
export function validateLine(line: DeclarationLine, annee?: number | null): ValidationIssue[] {
  return checkLine(line, annee).slice();
}

/** No issues, shared by every clean line so that they cost nothing to keep. */
const NO_ISSUES: readonly ValidationIssue[] = Object.freeze([]);

/** The issues of one line, as validateLine, but possibly the shared empty list. */
function checkLine(line: unknown, annee: unknown): readonly ValidationIssue[] {
  const l = lineOf(line);
  const year = yearOf(annee);
  const lineIndex = asNumber(l.lineIndex);
  const rowHint = asNumber(l.empIndex) + 1;
  let issues: ValidationIssue[] | undefined;
  const add: AddIssue = (code, params, field) => {
    (issues ??= []).push(makeLineIssue(code, params, field, lineIndex, rowHint));
  };

  // NAS
  const nas = asText(l.nas);
  const digits = onlyDigits(nas);
  const nasShaped = digits.length === NAS_BASE_DIGITS || digits.length === NAS_FULL_DIGITS;
  if (hasNonDigitNonBlank(nas)) add('NAS_SANITIZED', { nas }, 'nas');
  if (nasShaped) {
    const problems: string[] = [];
    if (digits.slice(2, 6) === '0000') problems.push(MESSAGE_PARTS.structureActe);
    if (digits.slice(6, 10) === '0000') problems.push(MESSAGE_PARTS.structureSerie);
    if (problems.length > 0) add('NAS_BAD_STRUCTURE', { digits, problems: problems.join(MESSAGE_PARTS.structureJoiner) }, 'nas');
  }
  if (digits.length === NAS_FULL_DIGITS) {
    const computed = cnasKey(digits.slice(0, NAS_BASE_DIGITS));
    const stated = Number(digits.slice(NAS_BASE_DIGITS));
    if (computed === null) add('NAS_KEY_IMPOSSIBLE', { digits }, 'nas');
    else if (stated !== computed) {
      add('NAS_KEY_MISMATCH', { digits, statedKey: pad2(stated), computedKey: pad2(computed) }, 'nas');
    }
  } else if (digits.length === NAS_BASE_DIGITS) {
    const computed = cnasKey(digits);
    // The hint holds a placeholder of its own; fill it here so the message's
    // single pass sees plain text.
    const keyHint =
      computed === null
        ? ''
        : {
            fr: fillMessage(MESSAGE_PARTS.keyHint.fr, { computedKey: pad2(computed) }, 'fr'),
            ar: fillMessage(MESSAGE_PARTS.keyHint.ar, { computedKey: pad2(computed) }, 'ar'),
          };
    add('NAS_NO_CLE', { digits, keyHint }, 'nas');
  } else {
    add('NAS_BAD_LENGTH', { nas }, 'nas');
  }

  // Names
  const nom = asText(l.nom);
  const prenom = asText(l.prenom);
  if (trimText(nom) === '') add('NAME_MISSING', { who: MESSAGE_PARTS.nameMissingWho.nom }, 'nom');
  if (trimText(prenom) === '') add('NAME_MISSING', { who: MESSAGE_PARTS.nameMissingWho.prenom }, 'prenom');
  if (NON_LATIN_RE.test(foldName(nom))) add('NAME_NON_LATIN', { label: MESSAGE_PARTS.nameLabel.nom }, 'nom');
  if (NON_LATIN_RE.test(foldName(prenom))) add('NAME_NON_LATIN', { label: MESSAGE_PARTS.nameLabel.prenom }, 'prenom');

  // Birth
  const birthText = asText(l.dateNaissance);
  const birth = readDate(birthText);
  switch (birth.st) {
    case 'empty':
      add('NAISSANCE_MISSING', {}, 'dateNaissance');
      break;
    case 'format':
      add('NAISSANCE_FORMAT', { date: birthText }, 'dateNaissance');
      break;
    case 'invalid':
      add('NAISSANCE_INVALID', { date: birthText }, 'dateNaissance');
      break;
    case 'partial':
      add('NAISSANCE_PARTIAL', { date: birthText }, 'dateNaissance');
      break;
    case 'ok':
      break;
  }
  const birthYmd = (birth.st === 'ok' || birth.st === 'partial') && birth.ymd !== 0 ? birth.ymd : 0;
  if (birthYmd !== 0) {
    const birthYear = Math.floor(birthYmd / 10000);
    if (year !== undefined && year !== 0 && (birthYear > year - MIN_AGE || birthYear < year - MAX_AGE)) {
      add('AGE_IMPLAUSIBLE', { birthYear: String(birthYear) }, 'dateNaissance');
    }
    if (nasShaped) {
      const prefix = Number(digits.slice(0, 2));
      const birthYear2 = birthYear % 100;
      if (prefix !== birthYear2) {
        add('NAS_BIRTH_MISMATCH', { digits, prefix: pad2(prefix), birthYear2: pad2(birthYear2) }, 'nas');
      }
    }
  }

  // Entry and leaving
  const entree = checkOtherDate(l, 'dateEntree', add);
  const sortie = checkOtherDate(l, 'dateSortie', add);
  if (entree.st === 'ok' && sortie.st === 'ok' && sortie.ymd < entree.ymd) {
    add('DATES_INCOHERENT', {}, 'dateSortie');
  }

  // Quarters
  const snmg = snmgFor(year);
  const d = [asNumber(l.t1Jours), asNumber(l.t2Jours), asNumber(l.t3Jours), asNumber(l.t4Jours)];
  const a = [asNumber(l.t1SalaireCent), asNumber(l.t2SalaireCent), asNumber(l.t3SalaireCent), asNumber(l.t4SalaireCent)];
  let firstActive = -1;
  for (let q = 0; q < 4; q++) {
    const D = d[q] ?? 0;
    const A = a[q] ?? 0;
    const quarter = QUARTER_LABELS[q] ?? '';
    const daysField = DURATION_FIELDS[q];
    const salaryField = SALARY_ISSUE_FIELDS[q];
    if (D < 0 || D > QUARTER_CAP_MONTHS) {
      add(
        'DAYS_INVALID',
        { quarter, duration: plainDecimal(D), unitWord: UNIT_WORD, cap: String(QUARTER_CAP_MONTHS), unit: UNIT },
        daysField,
      );
    }
    if (A < 0) add('SALARY_NEGATIVE', { quarter }, salaryField);
    if (D > 0 && A > 0 && firstActive < 0) firstActive = q;
    if (A === 0 && D > 0) {
      add('DAYS_WITHOUT_SALARY', { quarter, duration: plainDecimal(D), unitWord: UNIT_WORD }, salaryField);
    }
    if (A > 0 && D === 0) add('SALARY_WITHOUT_DAYS', { quarter }, daysField);
    if (D > 0 && A > 0 && belowSnmg(A, D, snmg)) {
      add('SALARY_BELOW_SNMG', { quarter, snmg: snmgText(snmg) }, salaryField);
    }
  }
  const [d1 = 0, d2 = 0, d3 = 0, d4 = 0] = d;
  const [a1 = 0, a2 = 0, a3 = 0, a4 = 0] = a;
  if (d1 + d2 + d3 + d4 === 0 && a1 + a2 + a3 + a4 === 0) add('SALARY_ZERO', {});

  for (let q = firstActive >= 0 ? firstActive + 1 : 1; q < 4; q++) {
    const filled = (d[q] ?? 0) > 0 || (a[q] ?? 0) > 0;
    const previousEmpty = d[q - 1] === 0 && a[q - 1] === 0;
    if (filled && previousEmpty) {
      add('PERIOD_GAP', { quarter: QUARTER_LABELS[q] ?? '' }, DURATION_FIELDS[q]);
      break;
    }
  }
  return issues ?? NO_ISSUES;
}

// The page runs every rule again whenever a choice changes, while most lines
// stay the same. The issues of each line of the last run are kept with a copy
// of every field the rules read, filed under the line's NAS text, and reused
// for a line of the next run (same year) whose fields are all equal; only its
// position is stamped anew. Only the last run is kept, so memory stays that of
// one issue list, and a line changed in place is never mistaken for its old self.
const MEMO_FIELDS = [
  'nas',
  'nom',
  'prenom',
  'dateNaissance',
  'dateEntree',
  'dateSortie',
  ...DURATION_FIELDS,
  ...SALARY_FIELDS,
] as const;
type MemoFields = Pick<LooseLine, (typeof MEMO_FIELDS)[number]>;

interface LineMemo {
  fields: MemoFields;
  lineIndex: number;
  rowHint: number;
  issues: readonly ValidationIssue[];
}
/** One line per NAS text nearly always; a list only when several lines share it. */
type MemoSlot = LineMemo | LineMemo[];
let memoYear: unknown;
let memo = new Map<string, MemoSlot>();
// Lines sharing one NAS text (all empty, in a payroll without numbers) are
// kept only this many times, so looking them up never grows with the payroll.
const MEMO_PER_NAS = 8;

function snapshot(l: LooseLine): MemoFields {
  return {
    nas: l.nas,
    nom: l.nom,
    prenom: l.prenom,
    dateNaissance: l.dateNaissance,
    dateEntree: l.dateEntree,
    dateSortie: l.dateSortie,
    t1Jours: l.t1Jours,
    t2Jours: l.t2Jours,
    t3Jours: l.t3Jours,
    t4Jours: l.t4Jours,
    t1SalaireCent: l.t1SalaireCent,
    t2SalaireCent: l.t2SalaireCent,
    t3SalaireCent: l.t3SalaireCent,
    t4SalaireCent: l.t4SalaireCent,
  };
}

/** Equal for the rules: the same primitive in every field (NaN equals NaN; objects never match). */
function sameFields(kept: MemoFields, l: LooseLine): boolean {
  for (const f of MEMO_FIELDS) {
    const v = l[f];
    if (v !== null && typeof v === 'object') return false;
    if (!Object.is(kept[f], v)) return false;
  }
  return true;
}

function findKept(slot: MemoSlot | undefined, l: LooseLine): LineMemo | undefined {
  if (slot === undefined) return undefined;
  if (!Array.isArray(slot)) return sameFields(slot.fields, l) ? slot : undefined;
  for (const entry of slot) if (sameFields(entry.fields, l)) return entry;
  return undefined;
}

function keep(memoNext: Map<string, MemoSlot>, key: string, entry: LineMemo): void {
  const slot = memoNext.get(key);
  if (slot === undefined) memoNext.set(key, entry);
  else if (!Array.isArray(slot)) memoNext.set(key, [slot, entry]);
  else if (slot.length < MEMO_PER_NAS) slot.push(entry);
}

function restamp(issues: readonly ValidationIssue[], lineIndex: number, rowHint: number): readonly ValidationIssue[] {
  if (issues.length === 0) return NO_ISSUES;
  return issues.map(({ severity, code, message, messageAr, field }) =>
    field === undefined
      ? { severity, code, message, messageAr, lineIndex, rowHint }
      : { severity, code, message, messageAr, field, lineIndex, rowHint },
  );
}

/**
 * Checks every line: first the declaration year, then for each line in order
 * a NAS_DUPLICATE warning when its ten-digit base was used by an earlier line
 * (named by lineIndex + 1, as is the line itself), then the line's own issues.
 * Bases shorter than ten digits take no part.
 *
 * The issues returned are shared with later runs and must not be changed.
 *
 * @param now the moment whose local year bounds the declaration year; the clock by default.
 * @example validateLines(lines, 1999) // ANNEE_INVALID first, then the line issues
 */
export function validateLines(
  lines: readonly DeclarationLine[],
  annee?: number | null,
  now: Date = new Date(),
): ValidationIssue[] {
  const issues = checkDeclarationYear(annee, now);
  if (!Array.isArray(lines)) return issues;
  const previous = Object.is(memoYear, annee) ? memo : new Map<string, MemoSlot>();
  const next = new Map<string, MemoSlot>();
  const firstByBase = new Map<string, number>();
  for (const line of lines) {
    const l = lineOf(line);
    const lineIndex = asNumber(l.lineIndex);
    const rowHint = asNumber(l.empIndex) + 1;
    const base = onlyDigits(asText(l.nas)).slice(0, NAS_BASE_DIGITS);
    if (base.length === NAS_BASE_DIGITS) {
      const first = firstByBase.get(base);
      if (first === undefined) {
        firstByBase.set(base, lineIndex);
      } else {
        issues.push(
          makeLineIssue(
            'NAS_DUPLICATE',
            { base, firstLine: String(first + 1), line: String(lineIndex + 1) },
            'nas',
            lineIndex,
            rowHint,
          ),
        );
      }
    }

    const nasKey = typeof l.nas === 'string' ? l.nas : undefined;
    let own: readonly ValidationIssue[];
    if (nasKey === undefined) {
      own = checkLine(line, annee);
    } else {
      const kept = findKept(next.get(nasKey), l) ?? findKept(previous.get(nasKey), l);
      if (kept === undefined) own = checkLine(line, annee);
      else if (kept.lineIndex === lineIndex && kept.rowHint === rowHint) own = kept.issues;
      else own = restamp(kept.issues, lineIndex, rowHint);
      keep(next, nasKey, { fields: kept?.fields ?? snapshot(l), lineIndex, rowHint, issues: own });
    }
    for (const issue of own) issues.push(issue);
  }
  memo = next;
  memoYear = annee;
  return issues;
}
