// Employees that the year's declaration leaves out without the user asking:
// those whose quarters hold months or a negative amount but no positive salary.
// The lines drop them (no positive quarter, no line), so the rules never see
// them; this says so, with the amounts.
import { asNumber, asText, formatCentimes } from './format';
import { makeIssue } from './messages';
import type { ScanResult, ValidationIssue } from './types';

const QUARTER_LABELS = ['T1', 'T2', 'T3', 'T4'] as const;

/** One quarter as the notice shows it: "T2 : 2m · -2000.00 DA". */
function quarterText(q: number, months: number, centimes: number): string {
  return `${QUARTER_LABELS[q] ?? ''} : ${months}m · ${formatCentimes(centimes)} DA`;
}

/**
 * A SALARY_NON_POSITIVE warning for each employee that the selection keeps
 * (not excluded, not an uninvited NO_CNAS) whose year has no quarter with a
 * salary above 0 but at least one quarter with months or a negative amount.
 * The warning names the quarters that hold anything and points at the
 * employee (`rowHint`, from 1); it has no `lineIndex`, there being no line.
 *
 * | quarters of the year | notice |
 * |---|---|
 * | 2 months, -2000.00 | yes |
 * | 3 months, 0.00 | yes |
 * | 0 months, -50.00 | yes |
 * | nothing, or any positive quarter | no |
 *
 * @example nonPositiveNotices(scan, 2024, false, new Set()) // [SALARY_NON_POSITIVE "… (T2 : 2m · -2000.00 DA) …"]
 */
export function nonPositiveNotices(
  scan: ScanResult | null | undefined,
  annee: number,
  includeNoCnas: boolean,
  excluded: ReadonlySet<string>,
): ValidationIssue[] {
  const employees: unknown = scan?.employees;
  if (!Array.isArray(employees)) return [];
  const yearKey = asText(annee);
  const out: ValidationIssue[] = [];
  for (let empIndex = 0; empIndex < employees.length; empIndex++) {
    const emp: unknown = employees[empIndex];
    if (emp === null || typeof emp !== 'object') continue;
    const e = emp as Record<string, unknown>;
    if (e['noCnas'] === true && !includeNoCnas) continue;
    if (excluded.has(asText(e['matricule']))) continue;
    const years = e['years'];
    const quarters: unknown =
      years !== null && typeof years === 'object' && Object.hasOwn(years, yearKey)
        ? (years as Record<string, unknown>)[yearKey]
        : undefined;
    if (!Array.isArray(quarters)) continue;
    let positive = false;
    let something = false;
    const shown: string[] = [];
    for (let q = 0; q < 4; q++) {
      const quarter: unknown = quarters[q];
      if (quarter === null || typeof quarter !== 'object') continue;
      const months = asNumber((quarter as Record<string, unknown>)['months']);
      // Whole centimes, as the lines take them.
      const centimes = Math.round(asNumber((quarter as Record<string, unknown>)['centimes'])) + 0;
      if (centimes > 0) positive = true;
      if (months !== 0 || centimes < 0) {
        something = true;
        shown.push(quarterText(q, months, centimes));
      }
    }
    if (positive || !something) continue;
    out.push(makeIssue('SALARY_NON_POSITIVE', { quarters: shown.join(' ; ') }, { rowHint: empIndex + 1 }));
  }
  return out;
}
