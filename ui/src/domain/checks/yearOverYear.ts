// This year's declaration against the previous one: the fund fines each
// worker left out, and a quarter that moves a lot is usually a folder read
// short or twice.
import { QUARTER_LABELS, SALARY_FIELDS } from '../quarters';
import type { DeclarationLine, ValidationIssue } from '../types';
import { amountText, changeText, checkIssue, isolated } from './checkMessages';
import { noLeavingDate, personKey, shownName } from './person';

/** A quarter's headcount or mass moves "a lot" beyond this share of the previous year's. */
export const MOVE_SHARE = 0.25;

/** The lines paid in each quarter, and the mass of each quarter. */
function quarterFigures(lines: readonly DeclarationLine[]): { heads: number[]; masses: number[] } {
  const heads = [0, 0, 0, 0];
  const masses = [0, 0, 0, 0];
  for (const line of lines) {
    for (let q = 0; q < 4; q++) {
      const s = line[SALARY_FIELDS[q]!];
      if (s > 0) heads[q]!++;
      masses[q]! += s;
    }
  }
  return { heads, masses };
}

function movedTooMuch(previous: number, current: number): boolean {
  return previous > 0 && Math.abs(current - previous) > previous * MOVE_SHARE;
}

/**
 * The warnings of the year against the previous one:
 *
 * | finding | code |
 * |---|---|
 * | declared last year with no leaving date, absent this year (by NAS, else names and birth date) | YEAR_EMPLOYEE_ABSENT, one per employee |
 * | a quarter's paid headcount moved by more than a quarter of last year's | YEAR_HEADCOUNT_MOVED |
 * | a quarter's mass moved by more than a quarter of last year's | YEAR_MASS_MOVED |
 *
 * A quarter empty last year has nothing to move from and warns of nothing.
 * With no previous lines there is nothing to compare. `rowOf` gives the
 * position (from 1) in this year's folder of an absent employee, when the
 * previous lines come from it, so that the warning can show who it is.
 */
export function yearOverYearIssues(
  current: readonly DeclarationLine[],
  previous: readonly DeclarationLine[],
  year: number,
  previousYear: number = year - 1,
  rowOf?: (line: DeclarationLine) => number | undefined,
): ValidationIssue[] {
  if (previous.length === 0) return [];
  const issues: ValidationIssue[] = [];
  const present = new Set(current.map(personKey));
  for (const line of previous) {
    if (!noLeavingDate(line) || present.has(personKey(line))) continue;
    const name = shownName(line);
    const nas = line.nas.trim() === '' ? '—' : line.nas.trim();
    const rowHint = rowOf?.(line);
    issues.push(
      checkIssue(
        'YEAR_EMPLOYEE_ABSENT',
        {
          name: { fr: name, ar: isolated(name) },
          nas: { fr: nas, ar: isolated(nas) },
          previousYear,
          year,
        },
        rowHint === undefined ? {} : { rowHint, field: 'dateSortie' },
      ),
    );
  }
  const now = quarterFigures(current);
  const before = quarterFigures(previous);
  for (let q = 0; q < 4; q++) {
    const common = { quarter: QUARTER_LABELS[q]!, year, previousYear };
    const [h0, h1] = [before.heads[q]!, now.heads[q]!];
    if (movedTooMuch(h0, h1)) {
      issues.push(
        checkIssue('YEAR_HEADCOUNT_MOVED', {
          ...common,
          previous: h0,
          current: h1,
          change: { fr: changeText(h0, h1), ar: isolated(changeText(h0, h1)) },
        }),
      );
    }
    const [m0, m1] = [before.masses[q]!, now.masses[q]!];
    if (movedTooMuch(m0, m1)) {
      issues.push(
        checkIssue('YEAR_MASS_MOVED', {
          ...common,
          previous: { fr: amountText(m0), ar: isolated(amountText(m0)) },
          current: { fr: amountText(m1), ar: isolated(amountText(m1)) },
          change: { fr: changeText(m0, m1), ar: isolated(changeText(m0, m1)) },
        }),
      );
    }
  }
  return issues;
}
