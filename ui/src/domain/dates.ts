// Dates as the payroll folder and the user write them. The rules, the typed
// corrections and the DAS writer all read them here, one way.
import { trimText } from './format';
import type { ReadDateResult } from './types';

/** Years below this are never read as real dates (two-digit years typed short). */
export const MIN_DATE_YEAR = 100;

/** The value of `count` ASCII digits of `t` from `at`, or -1 when one is not a digit. */
export function digitsAt(t: string, at: number, count: number): number {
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
export function readDate(text: string | undefined): ReadDateResult {
  const code = readDateCode(text ?? '');
  if (code === DATE_EMPTY) return READ_EMPTY;
  if (code === DATE_FORMAT) return READ_FORMAT;
  const kind = code % DATE_KINDS;
  return {
    st: kind === KIND_OK ? 'ok' : kind === KIND_INVALID ? 'invalid' : 'partial',
    ymd: (code - kind) / DATE_KINDS,
  };
}

// The rules read three dates per line on every change; they take a date as
// one number so that reading it allocates nothing: a negative code for an
// empty or unreadable text, else ymd × DATE_KINDS + the kind.
export const DATE_EMPTY = -1;
export const DATE_FORMAT = -2;
export const DATE_KINDS = 4;
export const KIND_OK = 0;
export const KIND_INVALID = 1;
export const KIND_PARTIAL = 2;

/** The ymd of a date code that is not negative. */
export function ymdOf(code: number): number {
  return (code - (code % DATE_KINDS)) / DATE_KINDS;
}

/** readDate as one number: DATE_EMPTY, DATE_FORMAT or ymd × DATE_KINDS + kind. */
export function readDateCode(text: string): number {
  const t = trimText(text);
  if (t === '') return DATE_EMPTY;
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
  if (day < 0 || month < 0 || year < 0) return DATE_FORMAT;
  if (day === 0 && month === 0) return year * 10000 * DATE_KINDS + KIND_PARTIAL;
  const ymd = year * 10000 + month * 100 + day;
  const real = year >= MIN_DATE_YEAR && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
  return ymd * DATE_KINDS + (real ? KIND_OK : KIND_INVALID);
}
