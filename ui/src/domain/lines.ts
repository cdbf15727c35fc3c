import { asNumber, asText } from './format';
import type { DeclarationLine, ScanResult } from './types';

/** The unit of every derived line's durations: months. */
export const UNIT_MONTHS = 'M';

const QUARTERS = 4;

interface Quarter {
  months: number;
  centimes: number;
}

const EMPTY_QUARTER: Quarter = { months: 0, centimes: 0 };

/**
 * One quarter of a scanned year. A missing year, a missing or empty element,
 * or a value that is not a number counts as 0. Amounts are rounded to whole
 * centimes, halves towards positive infinity, which is what Math.round does.
 */
function quarterOf(yearEntry: unknown, q: number): Quarter {
  if (!Array.isArray(yearEntry)) return EMPTY_QUARTER;
  const element: unknown = yearEntry[q];
  if (element === null || typeof element !== 'object') return EMPTY_QUARTER;
  const e = element as Record<string, unknown>;
  // Adding 0 turns the -0 that Math.round gives for -0.5 into a plain 0.
  return { months: asNumber(e['months']), centimes: Math.round(asNumber(e['centimes'])) + 0 };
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
 * With no scan, there are no lines.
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
      years !== null && typeof years === 'object' && Object.prototype.hasOwnProperty.call(years, yearKey)
        ? (years as Record<string, unknown>)[yearKey]
        : undefined;
    const q: Quarter[] = [];
    let anyPositive = false;
    for (let i = 0; i < QUARTERS; i++) {
      const quarter = quarterOf(entry, i);
      if (quarter.centimes > 0) anyPositive = true;
      q.push(quarter);
    }
    if (!anyPositive) continue;

    const override = nasOverrides.get(matricule);
    const naissance = asText(emp['naissance']);
    const entree = asText(emp['entree']);
    const sortie = asText(emp['sortie']);
    const fonction = asText(emp['fonction']);
    const [q1, q2, q3, q4] = q as [Quarter, Quarter, Quarter, Quarter];
    const line: DeclarationLine = {
      lineIndex: index,
      empIndex,
      nas: override !== undefined ? override : asText(emp['nas']),
      nom: asText(emp['nom']),
      prenom: asText(emp['prenom']),
      ...(naissance !== '' && { dateNaissance: naissance }),
      ...(entree !== '' && { dateEntree: entree }),
      ...(sortie !== '' && { dateSortie: sortie }),
      ...(fonction !== '' && { observation: fonction }),
      unite: UNIT_MONTHS,
      t1Jours: q1.months,
      t2Jours: q2.months,
      t3Jours: q3.months,
      t4Jours: q4.months,
      t1SalaireCent: q1.centimes,
      t2SalaireCent: q2.centimes,
      t3SalaireCent: q3.centimes,
      t4SalaireCent: q4.centimes,
    };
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
