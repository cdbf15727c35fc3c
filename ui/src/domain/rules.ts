import {
  frenchGrouped,
  groupedWhole,
  hasNonDigitNonBlank,
  isolateLtr,
  onlyDigits,
  pad2,
  plainDecimal,
  trimText,
} from './format';
import { keyHints, nonLatinNames, snmgTexts } from './caches';
import type { Bilingual } from './languages';
import { fillMessage, makeLineIssue, MESSAGE_PARTS, type IssueCode, type Params } from './messages';
import { DURATION_FIELDS, QUARTER_LABELS, SALARY_ISSUE_FIELDS, UNIT_MONTHS } from './quarters';
import type { DeclarationLine, ValidationIssue } from './types';
import { checkDeclarationYear } from './year';
import {
  DATE_EMPTY,
  DATE_FORMAT,
  DATE_KINDS,
  digitsAt,
  KIND_INVALID,
  KIND_OK,
  KIND_PARTIAL,
  readDateCode,
  ymdOf,
} from './dates';
import { foldName } from './names';

// Dates and names are read below the rules; their readers stay reachable here.
export { readDate } from './dates';
export { foldName } from './names';

const NON_LATIN_RE = /[^\u0020-\u007e\t\r\n]/;

/** Length of a NAS base, and of a base followed by its two-digit key. */
export const NAS_BASE_DIGITS = 10;
export const NAS_FULL_DIGITS = 12;
/** The weighted digit sum from which the key is taken: key = KEY_MODULUS - S. */
export const KEY_MODULUS = 99;
/** Duration cap per quarter, in the unit below. */
export const QUARTER_CAP_MONTHS = 3;
export const UNIT_WORD = 'mois';
/**
 * The SNMG (national minimum wage) in centimes by declaration year, newest
 * first: from each year on, this amount. Years before the oldest entry have
 * no SNMG the rules know of, and raise no SNMG warning.
 */
export const SNMG_BY_YEAR: readonly { readonly from: number; readonly centimes: number }[] = [
  { from: 2026, centimes: 2_400_000 },
  { from: 2020, centimes: 2_000_000 },
  { from: 2012, centimes: 1_800_000 },
  { from: 2010, centimes: 1_500_000 },
];
/** The SNMG of a declaration without a year: the latest one. */
export const SNMG_LATEST = 2_400_000;
/** What snmgFor gives for a year before any known SNMG: no check at all. */
export const NO_SNMG = 0;
/** Plausible age at the declaration year, in years, both ends included. */
export const MIN_AGE = 14;
export const MAX_AGE = 105;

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
export function cnasKey(text: string): number | null {
  const digits = onlyDigits(text);
  return digits.length === NAS_BASE_DIGITS ? keyOfBase(digits) : null;
}

/** The key of the first ten characters of `digits`, which must be ASCII digits; null when S ≥ 99. */
function keyOfBase(digits: string): number | null {
  let s = 0;
  for (let i = 0; i < NAS_BASE_DIGITS; i++) {
    const d = digits.charCodeAt(i) - 48;
    s += i % 2 === 0 ? 2 * d : d;
  }
  const key = KEY_MODULUS - s;
  return key >= 1 && key <= KEY_MODULUS ? key : null;
}

/**
 * The SNMG (national minimum wage) in centimes for a declaration year. The
 * 2020 rise came in June; a declaration year is held to one figure, so 2020
 * counts with the years after it.
 *
 * | annee | SNMG |
 * |---|---|
 * | 2026 or later, or absent | 2 400 000 (24 000 DA) |
 * | 2020 to 2025 | 2 000 000 (20 000 DA) |
 * | 2012 to 2019 | 1 800 000 (18 000 DA) |
 * | 2010 and 2011 | 1 500 000 (15 000 DA) |
 * | before 2010 | 0: no SNMG check |
 *
 * @example snmgFor(2015) // 1_800_000
 */
export function snmgFor(annee?: number | null): number {
  if (annee === undefined || annee === null || Number.isNaN(annee)) return SNMG_LATEST;
  for (const step of SNMG_BY_YEAR) if (annee >= step.from) return step.centimes;
  return NO_SNMG;
}

/** The SNMG in dinars as the messages show it, "20 000" with U+202F. */
function snmgText(snmg: number): Bilingual {
  // Isolated in Arabic: the grouped digits would otherwise be read as two numbers in reverse order.
  return snmgTexts.get(snmg, () => {
    const dinars = Math.trunc(snmg / 100);
    return { fr: frenchGrouped(dinars), ar: isolateLtr(groupedWhole(dinars, 'ar')) };
  });
}

type DateField = 'dateEntree' | 'dateSortie';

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
 * @example validateLine({ ...line, nas: '1234567890' }, 2024) // NAS_NO_CLE with hint 29, …
 */
export function validateLine(line: DeclarationLine, annee?: number | null): ValidationIssue[] {
  const out: ValidationIssue[] = [];
  checkLine(line, annee ?? undefined, out, undefined);
  return out;
}

/** Where a line's issues go, and the position each of them carries. */
interface LineTarget {
  out: ValidationIssue[];
  lineIndex: number;
  rowHint: number;
}

function report(at: LineTarget, code: IssueCode, params: Params, field?: string): void {
  at.out.push(makeLineIssue(code, params, field, at.lineIndex, at.rowHint));
}

/** True when every character is an ASCII digit (and for the empty text): most NAS are. */
function isAsciiDigits(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x30 || c > 0x39) return false;
  }
  return true;
}

/** True when `count` characters of `digits` from `at` are all "0". */
function zerosAt(digits: string, at: number, count: number): boolean {
  for (let i = at; i < at + count; i++) if (digits.charCodeAt(i) !== 0x30) return false;
  return true;
}

/** Blank as trimText sees it; a name of visible ASCII is decided without a regex. */
function isBlankName(name: string): boolean {
  for (let i = 0; i < name.length; i++) {
    const c = name.charCodeAt(i);
    if (c === 0x20) continue;
    if (c > 0x20 && c < 0x7f) return false;
    return trimText(name) === '';
  }
  return true;
}

/** Whether the folded name leaves printable ASCII; printable ASCII folds to itself, so only other names are folded. */
function isNonLatinName(name: string): boolean {
  for (let i = 0; i < name.length; i++) {
    const c = name.charCodeAt(i);
    if (c < 0x20 || c > 0x7e) return foldedNonLatin(name);
  }
  return false;
}

/** Folding a name means a Unicode normalisation: the verdict is kept per name. */
function foldedNonLatin(name: string): boolean {
  return nonLatinNames.get(name, () => NON_LATIN_RE.test(foldName(name)));
}

/** The hint of NAS_NO_CLE for a computed key. */
function keyHintFor(key: number): Bilingual {
  return keyHints.get(key, () => ({
    fr: fillMessage(MESSAGE_PARTS.keyHint.fr, { computedKey: pad2(key) }, 'fr'),
    ar: fillMessage(MESSAGE_PARTS.keyHint.ar, { computedKey: pad2(key) }, 'ar'),
  }));
}

/** Reads an entry or leaving date and reports it when it is not empty and not a real date. */
function checkOtherDate(at: LineTarget, line: DeclarationLine, field: DateField): number {
  const text = line[field] ?? '';
  const code = readDateCode(text);
  if (code === DATE_EMPTY) return code;
  const kind = code === DATE_FORMAT ? -1 : code % DATE_KINDS;
  if (kind === KIND_OK) return code;
  const which = MESSAGE_PARTS.whichDate[field];
  if (kind < 0) report(at, 'DATE_FORMAT', { which, date: text }, field);
  else if (kind === KIND_INVALID) report(at, 'DATE_INVALID', { which, date: text }, field);
  else report(at, 'DATE_PARTIAL', { which, date: text }, field);
  return code;
}

/** The quarter's own checks, in the order of the table above. */
function checkQuarter(at: LineTarget, q: number, D: number, A: number, snmg: number): void {
  const quarter = QUARTER_LABELS[q] ?? '';
  const daysField = DURATION_FIELDS[q];
  const salaryField = SALARY_ISSUE_FIELDS[q];
  if (D < 0 || D > QUARTER_CAP_MONTHS) {
    report(
      at,
      'DAYS_INVALID',
      { quarter, duration: plainDecimal(D), unitWord: UNIT_WORD, cap: String(QUARTER_CAP_MONTHS), unit: UNIT_MONTHS },
      daysField,
    );
  }
  if (A < 0) report(at, 'SALARY_NEGATIVE', { quarter }, salaryField);
  if (A === 0 && D > 0) {
    report(at, 'DAYS_WITHOUT_SALARY', { quarter, duration: plainDecimal(D), unitWord: UNIT_WORD }, salaryField);
  }
  if (A > 0 && D === 0) report(at, 'SALARY_WITHOUT_DAYS', { quarter }, daysField);
  if (snmg !== NO_SNMG && D > 0 && A > 0 && belowSnmg(A, D, snmg)) {
    report(at, 'SALARY_BELOW_SNMG', { quarter, snmg: snmgText(snmg) }, salaryField);
  }
}

/**
 * The lineIndex of the first line of each ten-digit base, filed by the base's
 * first two digits and then by its eight others. Both parts are small
 * integers, the keys a Map handles fastest; the whole base as a number or a
 * text made this the costliest step of the rules.
 */
type BaseIndex = (Map<number, number> | undefined)[];

/** The lineIndex filed for the base that starts `digits`; when there is none, files `lineIndex` and gives undefined. */
function firstLineOf(index: BaseIndex, digits: string, lineIndex: number): number | undefined {
  const prefix = digitsAt(digits, 0, 2);
  const rest = digitsAt(digits, 2, NAS_BASE_DIGITS - 2);
  let byRest = index[prefix];
  if (byRest === undefined) {
    byRest = new Map();
    index[prefix] = byRest;
  }
  const first = byRest.get(rest);
  if (first === undefined) byRest.set(rest, lineIndex);
  return first;
}

/**
 * Appends the issues of one line to `out`. With `firstByBase`, a NAS_DUPLICATE
 * for a ten-digit base seen on an earlier line comes first; the map files each
 * base under the lineIndex of its first line.
 */
function checkLine(
  line: DeclarationLine,
  year: number | undefined,
  out: ValidationIssue[],
  firstByBase: BaseIndex | undefined,
): void {
  const at: LineTarget = { out, lineIndex: line.lineIndex, rowHint: line.empIndex + 1 };

  // NAS
  const nas = line.nas;
  const plain = isAsciiDigits(nas);
  const digits = plain ? nas : onlyDigits(nas);
  if (firstByBase !== undefined && digits.length >= NAS_BASE_DIGITS) {
    const first = firstLineOf(firstByBase, digits, at.lineIndex);
    if (first !== undefined) {
      const base = digits.slice(0, NAS_BASE_DIGITS);
      report(at, 'NAS_DUPLICATE', { base, firstLine: String(first + 1), line: String(at.lineIndex + 1) }, 'nas');
    }
  }
  const nasShaped = digits.length === NAS_BASE_DIGITS || digits.length === NAS_FULL_DIGITS;
  if (!plain && hasNonDigitNonBlank(nas)) report(at, 'NAS_SANITIZED', { nas }, 'nas');
  if (nasShaped) {
    const acte = zerosAt(digits, 2, 4);
    const serie = zerosAt(digits, 6, 4);
    if (acte || serie) {
      const { structureActe: a, structureSerie: s, structureJoiner: j } = MESSAGE_PARTS;
      const problems = acte && serie ? { fr: a.fr + j.fr + s.fr, ar: a.ar + j.ar + s.ar } : acte ? a : s;
      report(at, 'NAS_BAD_STRUCTURE', { digits, problems }, 'nas');
    }
  }
  if (digits.length === NAS_FULL_DIGITS) {
    const computed = keyOfBase(digits);
    const stated = digitsAt(digits, NAS_BASE_DIGITS, 2);
    if (computed === null) report(at, 'NAS_KEY_IMPOSSIBLE', { digits }, 'nas');
    else if (stated !== computed) {
      report(at, 'NAS_KEY_MISMATCH', { digits, statedKey: pad2(stated), computedKey: pad2(computed) }, 'nas');
    }
  } else if (digits.length === NAS_BASE_DIGITS) {
    const computed = keyOfBase(digits);
    // The hint holds a placeholder of its own; it is filled beforehand so the
    // message's single pass sees plain text.
    report(at, 'NAS_NO_CLE', { digits, keyHint: computed === null ? '' : keyHintFor(computed) }, 'nas');
  } else {
    report(at, 'NAS_BAD_LENGTH', { nas }, 'nas');
  }

  // Names
  const { nom, prenom } = line;
  if (isBlankName(nom)) report(at, 'NAME_MISSING', { who: MESSAGE_PARTS.nameMissingWho.nom }, 'nom');
  if (isBlankName(prenom)) report(at, 'NAME_MISSING', { who: MESSAGE_PARTS.nameMissingWho.prenom }, 'prenom');
  if (isNonLatinName(nom)) report(at, 'NAME_NON_LATIN', { label: MESSAGE_PARTS.nameLabel.nom }, 'nom');
  if (isNonLatinName(prenom)) report(at, 'NAME_NON_LATIN', { label: MESSAGE_PARTS.nameLabel.prenom }, 'prenom');

  // Birth
  const birthText = line.dateNaissance ?? '';
  const birth = readDateCode(birthText);
  let birthYmd = 0;
  if (birth === DATE_EMPTY) report(at, 'NAISSANCE_MISSING', {}, 'dateNaissance');
  else if (birth === DATE_FORMAT) report(at, 'NAISSANCE_FORMAT', { date: birthText }, 'dateNaissance');
  else {
    const kind = birth % DATE_KINDS;
    if (kind === KIND_INVALID) report(at, 'NAISSANCE_INVALID', { date: birthText }, 'dateNaissance');
    else {
      if (kind === KIND_PARTIAL) report(at, 'NAISSANCE_PARTIAL', { date: birthText }, 'dateNaissance');
      birthYmd = ymdOf(birth);
    }
  }
  if (birthYmd !== 0) {
    const birthYear = Math.floor(birthYmd / 10000);
    if (year !== undefined && year !== 0 && (birthYear > year - MIN_AGE || birthYear < year - MAX_AGE)) {
      report(at, 'AGE_IMPLAUSIBLE', { birthYear: String(birthYear) }, 'dateNaissance');
    }
    if (nasShaped) {
      const prefix = digitsAt(digits, 0, 2);
      const birthYear2 = birthYear % 100;
      if (prefix !== birthYear2) {
        report(at, 'NAS_BIRTH_MISMATCH', { digits, prefix: pad2(prefix), birthYear2: pad2(birthYear2) }, 'nas');
      }
    }
  }

  // Entry and leaving
  const entree = checkOtherDate(at, line, 'dateEntree');
  const sortie = checkOtherDate(at, line, 'dateSortie');
  if (
    entree >= 0 &&
    sortie >= 0 &&
    entree % DATE_KINDS === KIND_OK &&
    sortie % DATE_KINDS === KIND_OK &&
    ymdOf(sortie) < ymdOf(entree)
  ) {
    report(at, 'DATES_INCOHERENT', {}, 'dateSortie');
  }

  // Quarters
  const snmg = snmgFor(year);
  const { t1Jours: d1, t2Jours: d2, t3Jours: d3, t4Jours: d4 } = line;
  const { t1SalaireCent: a1, t2SalaireCent: a2, t3SalaireCent: a3, t4SalaireCent: a4 } = line;
  checkQuarter(at, 0, d1, a1, snmg);
  checkQuarter(at, 1, d2, a2, snmg);
  checkQuarter(at, 2, d3, a3, snmg);
  checkQuarter(at, 3, d4, a4, snmg);
  if (d1 + d2 + d3 + d4 === 0 && a1 + a2 + a3 + a4 === 0) report(at, 'SALARY_ZERO', {});

  const firstActive = d1 > 0 && a1 > 0 ? 0 : d2 > 0 && a2 > 0 ? 1 : d3 > 0 && a3 > 0 ? 2 : d4 > 0 && a4 > 0 ? 3 : -1;
  const gap = firstGap(firstActive >= 0 ? firstActive + 1 : 1, d1, a1, d2, a2, d3, a3, d4, a4);
  if (gap > 0) report(at, 'PERIOD_GAP', { quarter: QUARTER_LABELS[gap] ?? '' }, DURATION_FIELDS[gap]);
}

/** The first quarter from `from` on that is filled after an empty one, or -1. */
function firstGap(
  from: number,
  d1: number,
  a1: number,
  d2: number,
  a2: number,
  d3: number,
  a3: number,
  d4: number,
  a4: number,
): number {
  if (from <= 1 && (d2 > 0 || a2 > 0) && d1 === 0 && a1 === 0) return 1;
  if (from <= 2 && (d3 > 0 || a3 > 0) && d2 === 0 && a2 === 0) return 2;
  if (from <= 3 && (d4 > 0 || a4 > 0) && d3 === 0 && a3 === 0) return 3;
  return -1;
}

/**
 * Checks every line: first the declaration year, then for each line in order
 * a NAS_DUPLICATE warning when its ten-digit base was used by an earlier line
 * (named by lineIndex + 1, as is the line itself), then the line's own issues.
 * Bases shorter than ten digits take no part.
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
  const firstByBase: BaseIndex = [];
  for (const line of lines) checkLine(line, annee ?? undefined, issues, firstByBase);
  return issues;
}
