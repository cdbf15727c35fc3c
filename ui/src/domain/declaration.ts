// The declaration of one year, decided in one place: the employer with its
// defaults, who is declared and under which line number, the exact totals,
// and who is left out and why. The review, the export step, the pack, the DAS
// pair and the printed summary all render this; none of them decides it again.
import { birthDateForLine, type CorrectionsByMatricule } from './corrections';
import { DEFAULT_TYPE_DECLARATION } from './employer';
import { UNIT_MONTHS, wholeCentimes, yearQuarters } from './quarters';
import type { DeclarationLine, EmployeeRecord, EmployerForm, QuarterTotals, ScanResult } from './types';

const NO_QUARTER: QuarterTotals = { months: 0, centimes: 0 };

/** What the user chose in the review that shapes the declaration. */
export interface DeclarationChoices {
  readonly annee: number;
  readonly includeNoCnas: boolean;
  /** Matricules the user left out by hand. */
  readonly excluded: ReadonlySet<string>;
  /** Typed social-security numbers, by matricule. */
  readonly nasOverrides: ReadonlyMap<string, string>;
  /** Typed names, birth and entry dates, by matricule. */
  readonly corrections?: CorrectionsByMatricule | undefined;
}

/** Why an employee with salary in the year has no line. */
export type LeftOutReason = 'excluded' | 'noCnas';

/** An employee the declaration leaves out, and the salary of the year that goes with it. */
export interface LeftOut {
  /** The employee's position in the scan, from 0. */
  readonly index: number;
  readonly employee: EmployeeRecord;
  /** Left out by the user ("excluded", also when NO_CNAS), or as not affiliated ("noCnas"). */
  readonly reason: LeftOutReason;
  /** The year's four quarters summed, in whole centimes. */
  readonly centimes: number;
}

/** Who is declared and who is not, with the totals, for one scan and one set of choices. */
export interface DeclaredEmployees {
  readonly annee: number;
  readonly lines: readonly DeclarationLine[];
  /** The declared salary of each quarter, in centimes. */
  readonly totalsCent: readonly [number, number, number, number];
  /** The salary mass: the four quarters of every line. */
  readonly yearTotalCent: number;
  readonly leftOut: readonly LeftOut[];
  /** The salary of every employee left out. */
  readonly leftOutCent: number;
}

/** The whole declaration: the employer as declared, and its employees. */
export interface Declaration extends DeclaredEmployees {
  readonly employer: EmployerForm;
}

/**
 * The employer as declared: the form with an empty declaration type read as
 * a normal declaration ("N"). Other texts go as typed, untrimmed.
 */
export function declaredEmployer(form: EmployerForm): EmployerForm {
  return form.typeDeclaration === '' ? { ...form, typeDeclaration: DEFAULT_TYPE_DECLARATION } : form;
}

/** The employer and the employees of a declaration, put together. */
export function declarationOf(form: EmployerForm, employees: DeclaredEmployees): Declaration {
  return { ...employees, employer: declaredEmployer(form) };
}

/**
 * The lines, totals and left-out employees of one year, in one pass over the
 * scan's employees.
 *
 * | employee | line | left out |
 * |---|---|---|
 * | no quarter with a salary above 0 | none; keeps its lineIndex unless excluded or NO_CNAS | no |
 * | excluded by the user | none, takes no lineIndex | "excluded" |
 * | NO_CNAS and not includeNoCnas | none, takes no lineIndex | "noCnas" |
 * | otherwise | one line | no |
 *
 * Totals are plain sums of whole centimes, exact while they stay within
 * 2^53 centimes (about 90 000 billion dinars).
 */
export function declareEmployees(scan: ScanResult | null | undefined, choices: DeclarationChoices): DeclaredEmployees {
  const { annee, includeNoCnas, excluded, nasOverrides, corrections } = choices;
  const lines: DeclarationLine[] = [];
  const leftOut: LeftOut[] = [];
  const totals: [number, number, number, number] = [0, 0, 0, 0];
  let leftOutCent = 0;
  let lineIndex = 0;
  const employees = scan?.employees ?? [];
  for (let empIndex = 0; empIndex < employees.length; empIndex++) {
    const emp = employees[empIndex]!;
    const matricule = emp.matricule;
    const byUser = excluded.has(matricule);
    const byMark = emp.noCnas && !includeNoCnas;

    const quarters = yearQuarters(emp, annee);
    const q1 = quarters?.[0] ?? NO_QUARTER;
    const q2 = quarters?.[1] ?? NO_QUARTER;
    const q3 = quarters?.[2] ?? NO_QUARTER;
    const q4 = quarters?.[3] ?? NO_QUARTER;
    const a1 = wholeCentimes(q1.centimes);
    const a2 = wholeCentimes(q2.centimes);
    const a3 = wholeCentimes(q3.centimes);
    const a4 = wholeCentimes(q4.centimes);
    const paid = a1 > 0 || a2 > 0 || a3 > 0 || a4 > 0;

    if (byUser || byMark) {
      if (paid) {
        const centimes = a1 + a2 + a3 + a4;
        leftOut.push({ index: empIndex, employee: emp, reason: byUser ? 'excluded' : 'noCnas', centimes });
        leftOutCent += centimes;
      }
      continue;
    }
    const index = lineIndex++;
    if (!paid) continue;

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
    const entree = fixed?.entree !== undefined ? birthDateForLine(fixed.entree) : emp.entree;
    if (entree !== '') line.dateEntree = entree;
    if (emp.sortie !== '') line.dateSortie = emp.sortie;
    if (emp.fonction !== '') line.observation = emp.fonction;
    lines.push(line);
    totals[0] += a1;
    totals[1] += a2;
    totals[2] += a3;
    totals[3] += a4;
  }
  return {
    annee,
    lines,
    totalsCent: totals,
    yearTotalCent: totals[0] + totals[1] + totals[2] + totals[3],
    leftOut,
    leftOutCent,
  };
}

/**
 * The declaration lines of one year, in the order of the scan's employees
 * (the `lines` of `declareEmployees`).
 *
 * | employee | line |
 * |---|---|
 * | noCnas and not includeNoCnas | none, takes no lineIndex |
 * | matricule in excluded | none, takes no lineIndex |
 * | no quarter with a salary above 0 | none, but keeps its lineIndex (gaps stay) |
 * | otherwise | one line; nas from nasOverrides when the matricule has an entry |
 *
 * `corrections` (by matricule) replace the scanned family name, first name,
 * birth date and entry date; a typed date that reads is written year-month-day.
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
  return declareEmployees(scan, { annee, includeNoCnas, excluded, nasOverrides, corrections })
    .lines as DeclarationLine[];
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
