// The four quarters of a declaration year, as every part of the page names
// them: labels, line fields, the fields issues point at, the unit of their
// durations and how an amount becomes whole centimes.
import type { DeclarationLine, EmployeeRecord, QuarterTotals } from './types';

/** The quarters as shown: "T1" to "T4". */
export const QUARTER_LABELS = ['T1', 'T2', 'T3', 'T4'] as const;

/** A line's duration fields, quarter 1 first. */
export const DURATION_FIELDS = [
  't1Jours',
  't2Jours',
  't3Jours',
  't4Jours',
] as const satisfies readonly (keyof DeclarationLine)[];

/** A line's salary fields, in centimes, quarter 1 first. */
export const SALARY_FIELDS = [
  't1SalaireCent',
  't2SalaireCent',
  't3SalaireCent',
  't4SalaireCent',
] as const satisfies readonly (keyof DeclarationLine)[];

/** The field an issue about a quarter's salary points at. */
export const SALARY_ISSUE_FIELDS = ['t1Salaire', 't2Salaire', 't3Salaire', 't4Salaire'] as const;

/** The unit of every duration: months. */
export const UNIT_MONTHS = 'M';

/**
 * An amount as whole centimes: a fractional value goes to the nearest
 * integer, halves towards positive infinity, which is what Math.round does.
 * Adding 0 turns the -0 that Math.round gives for -0.5 into a plain 0.
 *
 * @example wholeCentimes(-100.5) // -100
 */
export function wholeCentimes(centimes: number): number {
  return Math.round(centimes) + 0;
}

/** The quarters of `employee` in `annee` as the scan holds them, or undefined when it has none that year. */
export function yearQuarters(employee: EmployeeRecord, annee: number): readonly QuarterTotals[] | undefined {
  const key = String(annee);
  return Object.hasOwn(employee.years, key) ? employee.years[key] : undefined;
}
