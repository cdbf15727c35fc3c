// What the review step shows, computed from the workflow state without any DOM,
// so that it can be checked in plain tests and recomputed cheaply on each keystroke.
import { formatCentimes, type EmployeeRecord, type QuarterTotals, type ScanResult, type ValidationIssue } from '../domain';

/** Rows shown at most while the table is neither filtered nor searched. */
export const ROW_LIMIT = 80;
/** Rows shown at most while a search text or the errors-only filter narrows the table. */
export const ROW_LIMIT_NARROWED = 400;
/** Warnings listed at most on the review step. */
export const WARNINGS_SHOWN = 12;

const NAS_OK = /^(?:\d{10}|\d{12})$/;

/** The review choices that shape the table. */
export interface TableChoices {
  readonly search: string;
  readonly badOnly: boolean;
  readonly excluded: ReadonlySet<string>;
  readonly nasOverrides: ReadonlyMap<string, string>;
  /** Matricule whose number editor has the focus; it stays open and listed while typed in. */
  readonly editing: string | null;
}

/** One row of the employee table. */
export interface TableRow {
  readonly index: number;
  readonly employee: EmployeeRecord;
  readonly shownNas: string;
  readonly hasSalary: boolean;
  readonly needsNumber: boolean;
  readonly showEditor: boolean;
  readonly excluded: boolean;
  readonly bad: boolean;
  /** The four quarters of the year, as the scan holds them (shared objects, so rows compare by identity). */
  readonly quarters: readonly QuarterTotals[];
}

/** The rows to draw and how many more matched than the limit lets through. */
export interface TableView {
  readonly rows: readonly TableRow[];
  readonly more: number;
}

/** The employee positions (from 0) that carry at least one error. */
export function badEmployeeIndexes(issues: readonly ValidationIssue[]): ReadonlySet<number> {
  const bad = new Set<number>();
  for (const issue of issues) {
    if (issue.severity === 'error' && issue.rowHint !== undefined) bad.add(issue.rowHint - 1);
  }
  return bad;
}

/** The employee an issue points at, if any. */
export function employeeOf(scan: ScanResult | null, issue: ValidationIssue): EmployeeRecord | null {
  if (!scan || issue.rowHint === undefined) return null;
  return scan.employees[issue.rowHint - 1] ?? null;
}

/** "Nom Prénom · matricule", or the matricule alone when the name is empty. */
export function employeeTag(employee: EmployeeRecord): string {
  const { name, matricule } = employeeTagParts(employee);
  return name ? `${name} · ${matricule}` : matricule;
}

/** The two parts of an employee's tag, for views that isolate the name from the number. */
export function employeeTagParts(employee: EmployeeRecord): { name: string; matricule: string } {
  return { name: `${employee.nom} ${employee.prenom}`.trim(), matricule: employee.matricule };
}

/** Keeps only the ASCII digits of a typed number. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** An amount in centimes as a whole number: nearest, halves towards positive infinity. */
export function wholeCentimes(value: number): number {
  return Math.floor(value + 0.5);
}

const EMPTY_QUARTER: QuarterTotals = { months: 0, centimes: 0 };

/** The four quarters of `employee` in `annee`, empty ones filled in. */
export function quartersOf(employee: EmployeeRecord, annee: number): readonly QuarterTotals[] {
  const year = employee.years[String(annee)];
  return [0, 1, 2, 3].map((q) => year?.[q] ?? EMPTY_QUARTER);
}

/** The text of a quarter cell: "{months}m · {amount}", or "—" without positive salary. */
export function quarterCell(quarter: QuarterTotals): string {
  return quarter.centimes > 0 ? `${quarter.months}m · ${formatCentimes(wholeCentimes(quarter.centimes))}` : '—';
}

/** Lower-cased texts the search looks into, one entry per employee, in scan order. */
export function searchIndex(scan: ScanResult | null): readonly string[][] {
  return (scan?.employees ?? []).map((e) =>
    [e.nom, e.prenom, e.matricule, e.nas].map((field) => field.toLowerCase()),
  );
}

/** The rows of the employee table for `annee` under the given choices. */
export function tableView(
  scan: ScanResult | null,
  annee: number,
  choices: TableChoices,
  badEmpIdx: ReadonlySet<number>,
  index: readonly string[][] = searchIndex(scan),
): TableView {
  if (!scan) return { rows: [], more: 0 };
  const needle = choices.search.trim().toLowerCase();
  // With no error left the filter would hide everybody and its toggle is gone, so it lapses.
  const badOnly = choices.badOnly && badEmpIdx.size > 0;
  const limit = badOnly || needle ? ROW_LIMIT_NARROWED : ROW_LIMIT;
  // Only the rows in view are drawn, so cell texts are left to the drawing.
  const rows: TableRow[] = [];
  let matched = 0;
  scan.employees.forEach((employee, i) => {
    const editing = choices.editing === employee.matricule;
    if (badOnly && !badEmpIdx.has(i) && !editing) return;
    if (needle && !(index[i] ?? []).some((field) => field.includes(needle))) return;
    matched += 1;
    if (rows.length >= limit) return;
    const quarters = quartersOf(employee, annee);
    const hasSalary = quarters.some((q) => q.centimes > 0);
    const shownNas = choices.nasOverrides.get(employee.matricule) ?? employee.nas;
    const needsNumber = hasSalary && !NAS_OK.test(shownNas);
    rows.push({
      index: i,
      employee,
      shownNas,
      hasSalary,
      needsNumber,
      showEditor: needsNumber || (editing && hasSalary),
      excluded: choices.excluded.has(employee.matricule),
      bad: badEmpIdx.has(i),
      quarters,
    });
  });
  return { rows, more: matched - rows.length };
}
