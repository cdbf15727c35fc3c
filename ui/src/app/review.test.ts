import { describe, expect, it } from 'vitest';
import type { EmployeeRecord, ScanResult, ValidationIssue } from '../domain';
import {
  badEmployeeIndexes,
  employeeTag,
  quarterCell,
  sortedOrder,
  tableView,
  type TableChoices,
  type TableRow,
  type TableView,
} from './review';

/** Every row of a view, built. */
const rowsOf = (view: TableView): TableRow[] => view.positions.map((_, at) => view.row(at));

const q = (months: number, centimes: number) => ({ months, centimes });

function employee(matricule: string, over: Partial<EmployeeRecord> = {}): EmployeeRecord {
  return {
    matricule,
    nom: `NOM${matricule}`,
    prenom: 'Prénom',
    nas: '851234567826',
    naissance: '',
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: { '2024': [q(3, 6_000_000), q(0, 0), q(0, 0), q(0, 0)] },
    ...over,
  };
}

function scanOf(employees: EmployeeRecord[]): ScanResult {
  return {
    company: null,
    employees,
    years: [2024],
    warnings: [],
    stats: { paiesRecords: 0, periodsSkipped: 0, employeesWithSalary: 0 },
  };
}

const NONE: TableChoices = { search: '', badOnly: false, excluded: new Set(), nasOverrides: new Map(), editing: null };

const issue = (over: Partial<ValidationIssue>): ValidationIssue => ({
  severity: 'error',
  code: 'X',
  message: 'm',
  messageAr: 'a',
  ...over,
});

describe('badEmployeeIndexes', () => {
  it('keeps the positions of errors that point at an employee', () => {
    const issues = [
      issue({ rowHint: 3 }),
      issue({ severity: 'warning', rowHint: 5 }),
      issue({ field: 'raisonSociale' }),
      issue({ rowHint: 1 }),
      issue({ rowHint: 3 }),
    ];
    expect([...badEmployeeIndexes(issues)]).toEqual([2, 0]);
  });
});

describe('employeeTag', () => {
  it.each([
    ['HADJ', 'Amina', 'E2', 'HADJ Amina · E2'],
    ['HADJ', '', 'E2', 'HADJ · E2'],
    ['', ' ', 'P77', 'P77'],
  ])('%s / %s / %s gives %s', (nom, prenom, matricule, tag) => {
    expect(employeeTag(employee(matricule, { nom, prenom }))).toBe(tag);
  });

  it('names the employee as typed in the program, and writes out direction controls of the matricule', () => {
    const arabic = employee('E9', { nom: 'حداد', prenom: 'أمينة' });
    expect(employeeTag(arabic, { nom: 'HADDAD' })).toBe('HADDAD أمينة · E9');
    expect(employeeTag(arabic, { nom: 'HADDAD', prenom: 'Amina' })).toBe('HADDAD Amina · E9');
    expect(employeeTag(employee('\u202E1234', { nom: '', prenom: '' }))).toBe('[U+202E]1234');
  });
});

describe('quarterCell', () => {
  it.each([
    [q(3, 9_000_000), '3m · 90\u202f000,00', '3 أشهر · \u206690.000,00\u2069'],
    [q(2, 7), '2m · 0,07', 'شهران · \u20660,07\u2069'],
    [q(0, 150), '0m · 1,50', '0 شهر · \u20661,50\u2069'],
    [q(1, 12.5), '1m · 0,13', 'شهر · \u20660,13\u2069'],
    [q(3, 0), '—', '—'],
    [q(3, -250), '—', '—'],
  ])('%o reads %s', (quarter, text, arabic) => {
    expect(quarterCell(quarter, 'fr')).toBe(text);
    expect(quarterCell(quarter, 'ar')).toBe(arabic);
  });
});

describe('tableView', () => {
  it('asks for a number only from employees with pay in the year, and shows corrections', () => {
    const scan = scanOf([
      employee('A', { nas: '123' }),
      employee('B', { nas: '123', years: { '2023': [q(3, 6_000_000), q(0, 0), q(0, 0), q(0, 0)] } }),
      employee('C', { nas: '8512345678' }),
      employee('D', { nas: '123' }),
    ]);
    const rows = rowsOf(tableView(scan, 2024, { ...NONE, nasOverrides: new Map([['D', '851234567826']]) }, new Set()));
    expect(rows.map((r) => [r.employee.matricule, r.hasSalary, r.needsNumber, r.shownNas])).toEqual([
      ['A', true, true, '123'],
      ['B', false, false, '123'],
      ['C', true, false, '8512345678'],
      ['D', true, false, '851234567826'],
    ]);
  });

  it('keeps the editor of the number being typed open once it is whole', () => {
    const scan = scanOf([employee('A', { nas: '' })]);
    const typed = { ...NONE, nasOverrides: new Map([['A', '8512345678']]) };
    expect(tableView(scan, 2024, typed, new Set()).row(0).showEditor).toBe(false);
    expect(tableView(scan, 2024, { ...typed, editing: 'A' }, new Set()).row(0).showEditor).toBe(true);
  });

  it('lists excluded, NO_CNAS and unpaid employees too', () => {
    const scan = scanOf([employee('A', { noCnas: true }), employee('B', { years: {} }), employee('C')]);
    const rows = rowsOf(tableView(scan, 2024, { ...NONE, excluded: new Set(['C']) }, new Set()));
    expect(rows.map((r) => [r.employee.matricule, r.excluded])).toEqual([
      ['A', false],
      ['B', false],
      ['C', true],
    ]);
  });

  it('searches the trimmed text in names, matricule and scanned number, in any case', () => {
    const scan = scanOf([
      employee('AB12c', { nom: 'Djabri' }),
      employee('E2', { nom: 'Hadj', nas: '9011223344' }),
      employee('E3', { nom: 'Kaci', nas: '12345', prenom: 'Lina' }),
    ]);
    const found = (search: string, overrides = new Map<string, string>()) =>
      rowsOf(tableView(scan, 2024, { ...NONE, search, nasOverrides: overrides }, new Set())).map(
        (r) => r.employee.matricule,
      );
    expect(found('  ab12C ')).toEqual(['AB12c']);
    expect(found('DJAB')).toEqual(['AB12c']);
    expect(found('LINA')).toEqual(['E3']);
    expect(found('901122')).toEqual(['E2']);
    // Corrections are not searched: the scanned number is.
    expect(found('777', new Map([['E3', '777']]))).toEqual([]);
  });

  it('narrows to employees in error, lapsing when no error is left', () => {
    const scan = scanOf([employee('A'), employee('B'), employee('C')]);
    const badOnly = { ...NONE, badOnly: true };
    expect(tableView(scan, 2024, badOnly, new Set([1])).positions).toEqual([1]);
    expect(tableView(scan, 2024, badOnly, new Set()).positions).toEqual([0, 1, 2]);
  });

  it('lists every matching employee, and builds only the rows asked for, once', () => {
    const scan = scanOf(Array.from({ length: 500 }, (_, i) => employee(`M${i}`)));
    const all = new Set(Array.from({ length: 500 }, (_, i) => i));
    const cases: [TableChoices, number][] = [
      [NONE, 500],
      [{ ...NONE, search: '   ' }, 500],
      [{ ...NONE, search: 'm' }, 500],
      [{ ...NONE, search: 'M49' }, 11],
      [{ ...NONE, badOnly: true }, 500],
      [{ ...NONE, search: 'nobody' }, 0],
    ];
    for (const [choices, count] of cases) {
      expect(tableView(scan, 2024, choices, all).positions.length, JSON.stringify(choices.search)).toBe(count);
    }
    const view = tableView(scan, 2024, NONE, all);
    expect(view.row(499).employee.matricule).toBe('M499');
    expect(view.row(499)).toBe(view.row(499));
  });
});

describe('row marks and corrections', () => {
  it('marks warnings, hand-corrected numbers and the key a ten-digit number lacks', () => {
    const scan = scanOf([
      employee('A', { nas: '1234567890' }),
      employee('B', { nas: '9999999999' }),
      employee('C', { nas: '' }),
      employee('D'),
    ]);
    const choices = {
      ...NONE,
      nasOverrides: new Map([
        ['C', '851234567826'],
        ['D', '851234567826'],
      ]),
    };
    const rows = rowsOf(tableView(scan, 2024, choices, new Set(), undefined, new Set([1])));
    expect(rows.map((r) => [r.employee.matricule, r.warn, r.nasCorrected, r.keyToAdd])).toEqual([
      ['A', false, false, 29],
      // 9999999999 can carry no key: nothing to add in one press.
      ['B', true, false, null],
      ['C', false, true, null],
      // A correction that types the scanned number again is no correction.
      ['D', false, false, null],
    ]);
  });

  it('narrows to employees with warnings; the errors filter wins when both are asked', () => {
    const scan = scanOf([employee('A'), employee('B'), employee('C')]);
    const shown = (choices: TableChoices) =>
      tableView(scan, 2024, choices, new Set([0]), undefined, new Set([1, 2])).positions;
    expect(shown({ ...NONE, warnOnly: true })).toEqual([1, 2]);
    expect(shown({ ...NONE, warnOnly: true, badOnly: true })).toEqual([0]);
  });
});

describe('sortedOrder', () => {
  const scan = scanOf([
    employee('A', { nom: 'Zerrouki', nas: '3', years: { '2024': [q(3, 500), q(0, 0), q(0, 0), q(0, 0)] } }),
    employee('B', { nom: 'benali', nas: '', years: { '2024': [q(3, 900), q(0, 0), q(0, 0), q(0, 0)] } }),
    employee('C', { nom: 'Éric', nas: '1', years: {} }),
    employee('D', { nom: '', prenom: '', nas: '2', years: { '2024': [q(3, 500), q(0, 0), q(0, 0), q(0, 0)] } }),
  ]);
  it.each([
    ['name', false, [1, 2, 0, 3]],
    ['name', true, [0, 2, 1, 3]],
    ['nas', false, [2, 3, 0, 1]],
    ['t1', false, [2, 0, 3, 1]],
    ['t1', true, [1, 0, 3, 2]],
  ] as const)('by %s (descending %s) gives %j, blanks last and ties in scan order', (key, descending, order) => {
    expect(sortedOrder(scan, 2024, { key, descending }, new Map())).toEqual(order);
  });

  it('sorts names and numbers as shown, corrections included, and gives nothing without a sort', () => {
    expect(sortedOrder(scan, 2024, { key: 'nas', descending: false }, new Map([['B', '0']]))).toEqual([1, 2, 3, 0]);
    const corrections = new Map([['A', { nom: 'Abane' }]]);
    expect(sortedOrder(scan, 2024, { key: 'name', descending: false }, new Map(), corrections)?.[0]).toBe(0);
    expect(sortedOrder(scan, 2024, null, new Map())).toBe(null);
  });
});
