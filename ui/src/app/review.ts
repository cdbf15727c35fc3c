// What the review step shows, computed from the workflow state without any DOM,
// so that it can be checked in plain tests and recomputed cheaply on each keystroke.
import {
  cnasKey,
  formatAmount,
  isolateLtr,
  monthsText,
  wholeCentimes,
  type Lang,
  yearQuarters,
  type CorrectionsByMatricule,
  type EmployeeCorrections,
  type EmployeeRecord,
  type QuarterTotals,
  type ScanResult,
  type ValidationIssue,
} from '../domain';
import { visibleControls } from './visibleText';

const NAS_OK = /^(?:\d{10}|\d{12})$/;

/** The review choices that shape the table. */
export interface TableChoices {
  readonly search: string;
  readonly badOnly: boolean;
  readonly excluded: ReadonlySet<string>;
  readonly nasOverrides: ReadonlyMap<string, string>;
  /** Matricule whose number editor has the focus; it stays open and listed while typed in. */
  readonly editing: string | null;
  /** The with-warnings filter: only employees in `warnEmpIdx`. */
  readonly warnOnly?: boolean;
  /** Typed names and birth dates, by matricule. */
  readonly corrections?: CorrectionsByMatricule;
}

/** The columns the table sorts by. */
export type SortKey = 'name' | 'nas' | 't1' | 't2' | 't3' | 't4';

/** A sort of the table: a column and a direction. */
export interface TableSort {
  readonly key: SortKey;
  readonly descending: boolean;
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
  /** The employee carries at least one warning. */
  readonly warn: boolean;
  /** The shown number is a hand correction that differs from the scanned one. */
  readonly nasCorrected: boolean;
  /** The key to append in one press when the shown number is ten digits with a possible key, else null. */
  readonly keyToAdd: number | null;
  /** Typed names and birth date, when the user gave any. */
  readonly corrections: EmployeeCorrections | undefined;
  /** The four quarters of the year, as the scan holds them (shared objects, so rows compare by identity). */
  readonly quarters: readonly QuarterTotals[];
}

/** Every matching employee; a row is built only when asked for, as only the rows in view are drawn. */
export interface TableView {
  /** Positions in the scan of the matching employees, in the order shown. */
  readonly positions: readonly number[];
  /** The row at `at` (from 0) of the view; the same object on each call. */
  row(at: number): TableRow;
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
export function employeeTag(employee: EmployeeRecord, typed?: EmployeeCorrections): string {
  const { name, matricule } = employeeTagParts(employee, typed);
  return name ? `${name} · ${matricule}` : matricule;
}

/**
 * The two parts of an employee's tag, for views that isolate the name from
 * the number: the name as typed in the program when it was, and the
 * matricule with its direction controls written out.
 */
export function employeeTagParts(
  employee: EmployeeRecord,
  typed?: EmployeeCorrections,
): { name: string; matricule: string } {
  const nom = typed?.nom ?? employee.nom;
  const prenom = typed?.prenom ?? employee.prenom;
  return { name: `${nom} ${prenom}`.trim(), matricule: visibleControls(employee.matricule) };
}

const EMPTY_QUARTER: QuarterTotals = { months: 0, centimes: 0 };

/** The four quarters of `employee` in `annee`, empty ones filled in. */
export function quartersOf(employee: EmployeeRecord, annee: number): readonly QuarterTotals[] {
  const year = yearQuarters(employee, annee);
  return [0, 1, 2, 3].map((q) => year?.[q] ?? EMPTY_QUARTER);
}

/** The two parts of a quarter cell, months and amount, or null without positive salary. */
export function quarterCellParts(quarter: QuarterTotals, lang: Lang = 'fr'): { months: string; amount: string } | null {
  if (!(quarter.centimes > 0)) return null;
  return { months: monthsText(quarter.months, lang), amount: formatAmount(wholeCentimes(quarter.centimes), lang) };
}

/**
 * The text of a quarter cell, or "—" without positive salary: "3m · 45 000,00"
 * in French, "3 أشهر · 45.000,00" in Arabic (the amount isolated, to read as one).
 */
export function quarterCell(quarter: QuarterTotals, lang: Lang = 'fr'): string {
  const parts = quarterCellParts(quarter, lang);
  if (parts === null) return '—';
  return `${parts.months} · ${lang === 'ar' ? isolateLtr(parts.amount) : parts.amount}`;
}

/** Lower-cased texts the search looks into, one entry per employee, in scan order. */
export function searchIndex(scan: ScanResult | null): readonly string[][] {
  return (scan?.employees ?? []).map((e) => [e.nom, e.prenom, e.matricule, e.nas].map((field) => field.toLowerCase()));
}

/** The rows of the employee table for `annee` under the given choices. */
export function tableView(
  scan: ScanResult | null,
  annee: number,
  choices: TableChoices,
  badEmpIdx: ReadonlySet<number>,
  index: readonly string[][] = searchIndex(scan),
  warnEmpIdx: ReadonlySet<number> = NO_POSITIONS,
  order?: readonly number[],
): TableView {
  if (!scan) return EMPTY_VIEW;
  const needle = choices.search.trim().toLowerCase();
  // With no error left the filter would hide everybody and its toggle is gone, so it lapses.
  const badOnly = choices.badOnly && badEmpIdx.size > 0;
  const warnOnly = !badOnly && (choices.warnOnly ?? false) && warnEmpIdx.size > 0;
  const positions: number[] = [];
  const count = order ? order.length : scan.employees.length;
  for (let at = 0; at < count; at++) {
    const i = order ? order[at]! : at;
    const employee = scan.employees[i];
    if (employee === undefined) continue;
    const editing = choices.editing === employee.matricule;
    if (badOnly && !badEmpIdx.has(i) && !editing) continue;
    if (warnOnly && !warnEmpIdx.has(i) && !editing) continue;
    if (needle && !(index[i] ?? []).some((field) => field.includes(needle))) continue;
    positions.push(i);
  }
  const built: (TableRow | undefined)[] = [];
  return {
    positions,
    row(at) {
      let row = built[at];
      if (row === undefined) {
        row = tableRow(scan, annee, choices, badEmpIdx, warnEmpIdx, positions[at]!);
        built[at] = row;
      }
      return row;
    },
  };
}

const EMPTY_VIEW: TableView = {
  positions: [],
  row() {
    throw new RangeError('empty table');
  },
};

/** The row of the employee at position `i` of the scan. */
function tableRow(
  scan: ScanResult,
  annee: number,
  choices: TableChoices,
  badEmpIdx: ReadonlySet<number>,
  warnEmpIdx: ReadonlySet<number>,
  i: number,
): TableRow {
  const employee = scan.employees[i]!;
  const editing = choices.editing === employee.matricule;
  const quarters = quartersOf(employee, annee);
  const hasSalary = quarters.some((q) => q.centimes > 0);
  const override = choices.nasOverrides.get(employee.matricule);
  const shownNas = override ?? employee.nas;
  const needsNumber = hasSalary && !NAS_OK.test(shownNas);
  return {
    index: i,
    employee,
    shownNas,
    hasSalary,
    needsNumber,
    showEditor: needsNumber || (editing && hasSalary),
    excluded: choices.excluded.has(employee.matricule),
    bad: badEmpIdx.has(i),
    warn: warnEmpIdx.has(i),
    nasCorrected: override !== undefined && override !== employee.nas,
    keyToAdd: NAS_BASE.test(shownNas) ? cnasKey(shownNas) : null,
    corrections: choices.corrections?.get(employee.matricule),
    quarters,
  };
}

const NO_POSITIONS: ReadonlySet<number> = new Set();
const NAS_BASE = /^\d{10}$/;

/** The employee positions (from 0) that carry at least one warning. */
export function warnedEmployeeIndexes(warnings: readonly ValidationIssue[]): ReadonlySet<number> {
  const warned = new Set<number>();
  for (const issue of warnings) {
    if (issue.severity === 'warning' && issue.rowHint !== undefined) warned.add(issue.rowHint - 1);
  }
  return warned;
}

const NAME_ORDER = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/**
 * The positions of the scan's employees in the order of a sort, or null
 * without one. Names sort as shown (typed corrections first), numbers as
 * shown (corrections first), quarters by their amount in `annee`; equal keys
 * keep the scan's order, and an empty name or number goes last either way.
 */
export function sortedOrder(
  scan: ScanResult | null,
  annee: number,
  sort: TableSort | null,
  nasOverrides: ReadonlyMap<string, string>,
  corrections?: CorrectionsByMatricule,
): readonly number[] | null {
  if (!scan || !sort) return null;
  const employees = scan.employees;
  const positions = employees.map((_, i) => i);
  const sign = sort.descending ? -1 : 1;
  if (sort.key === 'name' || sort.key === 'nas') {
    const keys = employees.map((e) => {
      if (sort.key === 'nas') return nasOverrides.get(e.matricule) ?? e.nas;
      const fixed = corrections?.get(e.matricule);
      return `${fixed?.nom ?? e.nom} ${fixed?.prenom ?? e.prenom}`.trim();
    });
    positions.sort((a, b) => {
      const x = keys[a]!;
      const y = keys[b]!;
      if (x === '' || y === '') return x === y ? a - b : x === '' ? 1 : -1;
      return sign * NAME_ORDER.compare(x, y) || a - b;
    });
    return positions;
  }
  const q = Number(sort.key.slice(1)) - 1;
  const amounts = employees.map((e) => e.years[String(annee)]?.[q]?.centimes ?? 0);
  positions.sort((a, b) => sign * (amounts[a]! - amounts[b]!) || a - b);
  return positions;
}
