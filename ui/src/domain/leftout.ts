// Employees that the year's declaration leaves out without the user asking:
// those whose quarters hold months or a negative amount but no positive salary.
// The lines drop them (no positive quarter, no line), so the rules never see
// them; this says so, with the amounts.
import { amountText, monthsText } from './format';
import type { Bilingual } from './languages';
import { makeIssue } from './messages';
import { QUARTER_LABELS, wholeCentimes, yearQuarters } from './quarters';
import type { ScanResult, ValidationIssue } from './types';

/** One quarter as the notice shows it: "T2 : 2m · -2 000,00 DA", and its Arabic form. */
function quarterText(q: number, months: number, centimes: number): Bilingual {
  const label = QUARTER_LABELS[q] ?? '';
  return {
    fr: `${label} : ${monthsText(months, 'fr')} · ${amountText(centimes, 'fr')}`,
    ar: `${label}: ${monthsText(months, 'ar')} · ${amountText(centimes, 'ar')}`,
  };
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
  if (!scan) return [];
  const out: ValidationIssue[] = [];
  scan.employees.forEach((e, empIndex) => {
    if (e.noCnas && !includeNoCnas) return;
    if (excluded.has(e.matricule)) return;
    const quarters = yearQuarters(e, annee);
    if (quarters === undefined) return;
    let positive = false;
    let something = false;
    const shown: Bilingual[] = [];
    quarters.forEach((quarter, q) => {
      // Whole centimes, as the lines take them.
      const centimes = wholeCentimes(quarter.centimes);
      if (centimes > 0) positive = true;
      if (quarter.months !== 0 || centimes < 0) {
        something = true;
        shown.push(quarterText(q, quarter.months, centimes));
      }
    });
    if (positive || !something) return;
    const quartersText = {
      fr: shown.map((s) => s.fr).join(' ; '),
      ar: shown.map((s) => s.ar).join('؛ '),
    };
    out.push(makeIssue('SALARY_NON_POSITIVE', { quarters: quartersText }, { rowHint: empIndex + 1 }));
  });
  return out;
}
