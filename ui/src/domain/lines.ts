import { birthDateForLine, type CorrectionsByMatricule } from './corrections';
import { UNIT_MONTHS, wholeCentimes, yearQuarters } from './quarters';
import type { DeclarationLine, QuarterTotals, ScanResult } from './types';

const NO_QUARTER: QuarterTotals = { months: 0, centimes: 0 };

/**
 * The declaration lines of one year, in the order of the scan's employees.
 *
 * | employee | line |
 * |---|---|
 * | noCnas and not includeNoCnas | none, takes no lineIndex |
 * | matricule in excluded | none, takes no lineIndex |
 * | no quarter with a salary above 0 | none, but keeps its lineIndex (gaps stay) |
 * | otherwise | one line; nas from nasOverrides when the matricule has an entry |
 *
 * `corrections` (by matricule) replace the scanned family name, first name
 * and birth date; a typed birth date that reads is written year-month-day.
 * Without them the lines are exactly those of the scan.
 *
 * Empty birth, entry, leaving and function texts give absent properties.
 * With no scan, there are no lines. Amounts with a fraction are rounded to
 * whole centimes, halves upward.
 *
 * @example deriveDeclarationLines(scan, 2024, false, new Set(['A']), new Map())
 */
export function deriveDeclarationLines(
  scan: ScanResult | null | undefined,
  annee: number,
  includeNoCnas: boolean,
  excluded: ReadonlySet<string>,
  nasOverrides: ReadonlyMap<string, string>,
  corrections?: CorrectionsByMatricule,
): DeclarationLine[] {
  if (!scan) return [];
  const employees = scan.employees;
  const lines: DeclarationLine[] = [];
  let lineIndex = 0;
  for (let empIndex = 0; empIndex < employees.length; empIndex++) {
    const emp = employees[empIndex]!;
    if (emp.noCnas && !includeNoCnas) continue;
    const matricule = emp.matricule;
    if (excluded.has(matricule)) continue;
    const index = lineIndex++;

    const quarters = yearQuarters(emp, annee);
    const q1 = quarters?.[0] ?? NO_QUARTER;
    const q2 = quarters?.[1] ?? NO_QUARTER;
    const q3 = quarters?.[2] ?? NO_QUARTER;
    const q4 = quarters?.[3] ?? NO_QUARTER;
    const a1 = wholeCentimes(q1.centimes);
    const a2 = wholeCentimes(q2.centimes);
    const a3 = wholeCentimes(q3.centimes);
    const a4 = wholeCentimes(q4.centimes);
    if (!(a1 > 0 || a2 > 0 || a3 > 0 || a4 > 0)) continue;

    const override = nasOverrides.get(matricule);
    const fixed = corrections?.get(matricule);
    const line: DeclarationLine = {
      lineIndex: index,
      empIndex,
      nas: override !== undefined ? override : emp.nas,
      nom: fixed?.nom ?? emp.nom,
      prenom: fixed?.prenom ?? emp.prenom,
      unite: UNIT_MONTHS,
      t1Jours: q1.months,
      t2Jours: q2.months,
      t3Jours: q3.months,
      t4Jours: q4.months,
      t1SalaireCent: a1,
      t2SalaireCent: a2,
      t3SalaireCent: a3,
      t4SalaireCent: a4,
    };
    const naissance = fixed?.naissance !== undefined ? birthDateForLine(fixed.naissance) : emp.naissance;
    if (naissance !== '') line.dateNaissance = naissance;
    if (emp.entree !== '') line.dateEntree = emp.entree;
    if (emp.sortie !== '') line.dateSortie = emp.sortie;
    if (emp.fonction !== '') line.observation = emp.fonction;
    lines.push(line);
  }
  return lines;
}

/**
 * The salary mass: the sum of the four salaries of every line, in centimes
 * (0 for no lines). Exact while the total stays within 2^53 centimes.
 */
export function salaryMass(lines: readonly DeclarationLine[]): number {
  let total = 0;
  for (const line of lines) {
    total += line.t1SalaireCent + line.t2SalaireCent + line.t3SalaireCent + line.t4SalaireCent;
  }
  return total;
}
