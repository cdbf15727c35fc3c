// Hand corrections of what the payroll folder says about an employee: the
// names, the birth date and the entry date. They are kept by matricule with the folder's other
// review choices and replace the scanned values on the declaration lines.
import { readDate } from './dates';
import { pad2 } from './format';

/** What the user typed for one employee; an absent member leaves the scanned value. */
export interface EmployeeCorrections {
  readonly nom?: string;
  readonly prenom?: string;
  /** As typed, jj/mm/aaaa. */
  readonly naissance?: string;
  /** The entry date the payroll lacks, as typed, jj/mm/aaaa. */
  readonly entree?: string;
}

/** The corrections of a folder, by matricule. */
export type CorrectionsByMatricule = ReadonlyMap<string, EmployeeCorrections>;

/** The fields a correction may carry. */
export type CorrectionField = keyof EmployeeCorrections;

/**
 * The birth date (or entry date) a typed correction puts on the line. A date that reads (a
 * real date, or one with day and month 00) is written year-month-day, the way
 * the folder's own dates come, so the declaration holds one form; anything
 * else stays as typed, so that the rules report what the user sees.
 *
 * | typed | on the line |
 * |---|---|
 * | 15/03/1985, 15.03.1985, 15031985 | 1985-03-15 |
 * | 00/00/1985 | 1985-00-00 |
 * | 31/02/1985, 15/3/1985 | as typed |
 *
 * @example birthDateForLine('02/11/1990') // "1990-11-02"
 */
export function birthDateForLine(typed: string): string {
  const read = readDate(typed);
  if (read.st !== 'ok' && read.st !== 'partial') return typed;
  const year = Math.floor(read.ymd / 10000);
  const month = Math.floor(read.ymd / 100) % 100;
  const day = read.ymd % 100;
  return `${String(year).padStart(4, '0')}-${pad2(month)}-${pad2(day)}`;
}

/**
 * A set of corrections with one field changed: an empty text removes the
 * field, and corrections left empty are dropped from the map.
 */
export function withCorrection(
  all: CorrectionsByMatricule,
  matricule: string,
  field: CorrectionField,
  value: string,
): CorrectionsByMatricule {
  const next = new Map(all);
  const current: Record<string, string | undefined> = { ...all.get(matricule) };
  if (value === '') delete current[field];
  else current[field] = value;
  if (Object.keys(current).length === 0) next.delete(matricule);
  else next.set(matricule, current as EmployeeCorrections);
  return next;
}
