import { plainDecimal } from './format';
import { makeIssue } from './messages';
import type { ScanResult, ValidationIssue } from './types';

/** The earliest declaration year accepted. */
export const MIN_DECLARATION_YEAR = 2000;
/** How many years past the current calendar year a declaration may be made for. */
export const MAX_YEARS_AHEAD = 2;

/**
 * Checks the declaration year against the local clock's calendar year.
 *
 * | annee | result |
 * |---|---|
 * | absent (undefined or null) | nothing |
 * | not a whole number (2024.5, NaN) | ANNEE_INVALID |
 * | below 2000 | ANNEE_INVALID |
 * | above the current year + 2 | ANNEE_INVALID |
 * | otherwise | nothing |
 *
 * @param now the moment whose local year counts; the clock by default.
 * @example checkDeclarationYear(1999) // [ANNEE_INVALID "… (1999) — attendu entre 2000 et …"]
 */
export function checkDeclarationYear(annee: number | null | undefined, now: Date = new Date()): ValidationIssue[] {
  if (annee === undefined || annee === null) return [];
  const maxYear = now.getFullYear() + MAX_YEARS_AHEAD;
  if (Number.isInteger(annee) && annee >= MIN_DECLARATION_YEAR && annee <= maxYear) return [];
  return [makeIssue('ANNEE_INVALID', { year: plainDecimal(annee), maxYear: String(maxYear) }, { field: 'annee' })];
}

/**
 * The year to select after a scan: among the years with pay (newest first),
 * the newest one before the calendar year, since a declaration is made for a
 * year that has ended; when every year with pay is the calendar year or later
 * (a folder started this year, a stray period far ahead), the newest one.
 * Without years with pay, the payroll file's closing year, else the year
 * already selected. A result of 0 (or below) keeps the year already selected.
 *
 * | years | calendar year | chosen |
 * |---|---|---|
 * | 2026, 2025, 2024 | 2026 | 2025 |
 * | 2100, 2025 | 2026 | 2025 |
 * | 2026 | 2026 | 2026 |
 * | none | any | anneeCloture, else currentYear |
 *
 * @param currentYear the year already selected, kept when the scan offers none.
 * @param calendarYear the local clock's year.
 * @example yearAfterScan({ ...scan, years: [], company: { ...c, anneeCloture: 0 } }, 2025) // 2025
 */
export function yearAfterScan(
  scan: ScanResult | null | undefined,
  currentYear: number,
  calendarYear: number = new Date().getFullYear(),
): number {
  if (!scan) return currentYear;
  let chosen: number | undefined;
  if (scan.years.length > 0) {
    const usable = scan.years.filter((year) => year > 0);
    chosen = usable.find((year) => year < calendarYear) ?? usable[0];
  } else {
    chosen = scan.company?.anneeCloture;
  }
  return chosen !== undefined && chosen > 0 ? chosen : currentYear;
}
