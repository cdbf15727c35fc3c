import { asNumber, asText } from './format';
import type { DeclarationLine, ScanResult } from './types';

/** The unit of every derived line's durations: months. */
export const UNIT_MONTHS = 'M';

const hasOwn = Object.prototype.hasOwnProperty;

/** A quarter's field of a scanned year; a missing year, element or field counts as 0. */
function quarterField(yearEntry: unknown, q: number, key: 'months' | 'centimes'): number {
  if (!Array.isArray(yearEntry)) return 0;
  const element: unknown = yearEntry[q];
  if (element === null || typeof element !== 'object') return 0;
  return asNumber((element as Record<string, unknown>)[key]);
}

/**
 * A quarter's amount in whole centimes: a fractional value goes to the nearest
 * integer, halves towards positive infinity, which is what Math.round does.
 * Adding 0 turns the -0 that Math.round gives for -0.5 into a plain 0.
 */
function quarterCentimes(yearEntry: unknown, q: number): number {
  return Math.round(quarterField(yearEntry, q, 'centimes')) + 0;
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
    const a1 = quarterCentimes(entry, 0);
    const a2 = quarterCentimes(entry, 1);
    const a3 = quarterCentimes(entry, 2);
    const a4 = quarterCentimes(entry, 3);
    if (!(a1 > 0 || a2 > 0 || a3 > 0 || a4 > 0)) continue;

    const override = nasOverrides.get(matricule);
    const line: DeclarationLine = {
      lineIndex: index,
      empIndex,
      nas: override !== undefined ? override : asText(emp['nas']),
      nom: asText(emp['nom']),
      prenom: asText(emp['prenom']),
      unite: UNIT_MONTHS,
      t1Jours: quarterField(entry, 0, 'months'),
      t2Jours: quarterField(entry, 1, 'months'),
      t3Jours: quarterField(entry, 2, 'months'),
      t4Jours: quarterField(entry, 3, 'months'),
      t1SalaireCent: a1,
      t2SalaireCent: a2,
      t3SalaireCent: a3,
      t4SalaireCent: a4,
    };
    const naissance = asText(emp['naissance']);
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
