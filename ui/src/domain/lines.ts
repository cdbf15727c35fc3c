import { birthDateForLine, type CorrectionsByMatricule } from './corrections';
import { asNumber, asText } from './format';
import type { DeclarationLine, ScanResult } from './types';

/** The unit of every derived line's durations: months. */
export const UNIT_MONTHS = 'M';

const hasOwn = Object.prototype.hasOwnProperty;

/** A quarter of a scanned year as the record it should be, or undefined when it is not one. */
function quarterAt(quarters: readonly unknown[] | undefined, q: number): Record<string, unknown> | undefined {
  if (quarters === undefined) return undefined;
  const element: unknown = quarters[q];
  return element !== null && typeof element === 'object' ? (element as Record<string, unknown>) : undefined;
}

/** A quarter's duration; a missing year, quarter or field counts as 0. */
function quarterMonths(quarter: Record<string, unknown> | undefined): number {
  return quarter === undefined ? 0 : asNumber(quarter['months']);
}

/**
 * A quarter's amount in whole centimes: a fractional value goes to the nearest
 * integer, halves towards positive infinity, which is what Math.round does.
 * Adding 0 turns the -0 that Math.round gives for -0.5 into a plain 0.
 */
function quarterCentimes(quarter: Record<string, unknown> | undefined): number {
  return quarter === undefined ? 0 : Math.round(asNumber(quarter['centimes'])) + 0;
}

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
 * With no scan, there are no lines. A hand-edited scan never makes it throw:
 * what is not an employee is skipped, what is not a number counts as 0.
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
  const employees: unknown = scan?.employees;
  if (!Array.isArray(employees)) return [];
  const yearKey = asText(annee);
  const lines: DeclarationLine[] = [];
  let lineIndex = 0;
  for (let empIndex = 0; empIndex < employees.length; empIndex++) {
    const raw: unknown = employees[empIndex];
    if (raw === null || typeof raw !== 'object') continue;
    const emp = raw as Record<string, unknown>;
    if (emp['noCnas'] === true && !includeNoCnas) continue;
    const matricule = asText(emp['matricule']);
    if (excluded.has(matricule)) continue;
    const index = lineIndex++;

    const years: unknown = emp['years'];
    const entry: unknown =
      years !== null && typeof years === 'object' && hasOwn.call(years, yearKey)
        ? (years as Record<string, unknown>)[yearKey]
        : undefined;
    const quarters: readonly unknown[] | undefined = Array.isArray(entry) ? entry : undefined;
    const q1 = quarterAt(quarters, 0);
    const q2 = quarterAt(quarters, 1);
    const q3 = quarterAt(quarters, 2);
    const q4 = quarterAt(quarters, 3);
    const a1 = quarterCentimes(q1);
    const a2 = quarterCentimes(q2);
    const a3 = quarterCentimes(q3);
    const a4 = quarterCentimes(q4);
    if (!(a1 > 0 || a2 > 0 || a3 > 0 || a4 > 0)) continue;

    const override = nasOverrides.get(matricule);
    const fixed = corrections?.get(matricule);
    const line: DeclarationLine = {
      lineIndex: index,
      empIndex,
      nas: override !== undefined ? override : asText(emp['nas']),
      nom: fixed?.nom ?? asText(emp['nom']),
      prenom: fixed?.prenom ?? asText(emp['prenom']),
      unite: UNIT_MONTHS,
      t1Jours: quarterMonths(q1),
      t2Jours: quarterMonths(q2),
      t3Jours: quarterMonths(q3),
      t4Jours: quarterMonths(q4),
      t1SalaireCent: a1,
      t2SalaireCent: a2,
      t3SalaireCent: a3,
      t4SalaireCent: a4,
    };
    const naissance = fixed?.naissance !== undefined ? birthDateForLine(fixed.naissance) : asText(emp['naissance']);
    if (naissance !== '') line.dateNaissance = naissance;
    const entree = asText(emp['entree']);
    if (entree !== '') line.dateEntree = entree;
    const sortie = asText(emp['sortie']);
    if (sortie !== '') line.dateSortie = sortie;
    const fonction = asText(emp['fonction']);
    if (fonction !== '') line.observation = fonction;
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
