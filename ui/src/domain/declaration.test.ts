import { describe, expect, it } from 'vitest';
import { declarationOf, declareEmployees, deriveDeclarationLines, salaryMass } from './declaration';
import { emptyEmployerForm } from './employer';
import { declarationSummary, NO_FILES, summaryDocumentName } from './summary';
import type { DeclarationLine, EmployeeRecord, QuarterTotals, ScanResult } from './types';

const NONE = new Set<string>();
const NO_OVERRIDES = new Map<string, string>();

function q(months: number, centimes: number): QuarterTotals {
  return { months, centimes };
}

function employee(
  matricule: string,
  years: EmployeeRecord['years'],
  patch: Partial<EmployeeRecord> = {},
): EmployeeRecord {
  return {
    matricule,
    nom: `Nom ${matricule}`,
    prenom: `Prenom ${matricule}`,
    nas: `85012345${matricule.padStart(2, '0')}`,
    naissance: '15/03/1985',
    entree: '01/01/2020',
    sortie: '',
    fonction: 'Agent',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years,
    ...patch,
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

const PAID = { '2024': [q(3, 100), q(0, 0), q(0, 0), q(0, 0)] };
const UNPAID = { '2024': [q(3, 0), q(2, 0), q(0, 0), q(0, 0)] };

function indexes(lines: DeclarationLine[]): [number, number][] {
  return lines.map((l) => [l.lineIndex, l.empIndex]);
}

describe('deriveDeclarationLines', () => {
  it('gives no lines without a scan', () => {
    expect(deriveDeclarationLines(null, 2024, false, NONE, NO_OVERRIDES)).toEqual([]);
  });

  it('builds a line with every field in place', () => {
    const scan = scanOf([
      employee('7', {
        '2023': [q(3, 999), q(3, 999), q(3, 999), q(3, 999)],
        '2024': [q(3, 6_000_000), q(2, -50), q(0, 0), q(1, 12)],
      }),
    ]);
    expect(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES)).toStrictEqual([
      {
        lineIndex: 0,
        empIndex: 0,
        nas: '8501234507',
        nom: 'Nom 7',
        prenom: 'Prenom 7',
        dateNaissance: '15/03/1985',
        dateEntree: '01/01/2020',
        observation: 'Agent',
        unite: 'M',
        t1Jours: 3,
        t2Jours: 2,
        t3Jours: 0,
        t4Jours: 1,
        t1SalaireCent: 6_000_000,
        t2SalaireCent: -50,
        t3SalaireCent: 0,
        t4SalaireCent: 12,
      },
    ]);
  });

  it('leaves empty dates and function out as absent properties', () => {
    const scan = scanOf([employee('1', PAID, { naissance: '', entree: '', sortie: '', fonction: '' })]);
    const [line] = deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES);
    for (const key of ['dateNaissance', 'dateEntree', 'dateSortie', 'observation']) {
      expect(line).not.toHaveProperty(key);
    }
  });

  it('keeps blank texts as they are', () => {
    const scan = scanOf([employee('1', PAID, { sortie: ' ' })]);
    expect(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES)[0]?.dateSortie).toBe(' ');
  });

  it.each([
    ['no entry for the year', { '2023': PAID['2024'] }],
    ['months but no salary', UNPAID],
    ['only negative amounts', { '2024': [q(3, -1), q(0, -200), q(0, 0), q(0, 0)] }],
    ['no years at all', {}],
    ['a year with missing quarters', { '2024': [q(3, 0)] }],
  ])('drops an employee with %s', (_name, years) => {
    expect(deriveDeclarationLines(scanOf([employee('1', years)]), 2024, false, NONE, NO_OVERRIDES)).toEqual([]);
  });

  it('numbers the selected employees before dropping the unpaid ones', () => {
    const scan = scanOf([employee('A', PAID), employee('B', UNPAID), employee('C', PAID)]);
    expect(indexes(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES))).toEqual([
      [0, 0],
      [2, 2],
    ]);
    expect(indexes(deriveDeclarationLines(scan, 2024, false, new Set(['A']), NO_OVERRIDES))).toEqual([[1, 2]]);
  });

  it('declares NO_CNAS employees only when asked to, numbering them like any other', () => {
    const scan = scanOf([employee('A', PAID, { noCnas: true }), employee('B', PAID)]);
    expect(indexes(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES))).toEqual([[0, 1]]);
    expect(indexes(deriveDeclarationLines(scan, 2024, true, NONE, NO_OVERRIDES))).toEqual([
      [0, 0],
      [1, 1],
    ]);
  });

  it('applies exclusions and corrections by matricule, to every employee sharing it', () => {
    const scan = scanOf([employee('A', PAID, { nas: '1' }), employee('B', PAID), employee('A', PAID, { nas: '2' })]);
    const corrected = deriveDeclarationLines(scan, 2024, false, NONE, new Map([['A', '123456789029']]));
    expect(corrected.map((l) => l.nas)).toEqual(['123456789029', '850123450B', '123456789029']);
    expect(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES).map((l) => l.nas)).toEqual([
      '1',
      '850123450B',
      '2',
    ]);
    expect(indexes(deriveDeclarationLines(scan, 2024, false, new Set(['A']), NO_OVERRIDES))).toEqual([[0, 1]]);
  });

  it('puts typed names and birth dates in place of the scanned ones, by matricule', () => {
    const scan = scanOf([
      employee('A', PAID, { nom: 'بن علي', prenom: '', naissance: '' }),
      employee('B', PAID),
      employee('A', PAID, { nom: 'X', naissance: '01/01/1970' }),
    ]);
    const corrections = new Map([['A', { nom: 'BENALI', prenom: 'Karim', naissance: '02/11/1990' }]]);
    const lines = deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES, corrections);
    expect(lines.map((l) => [l.nom, l.prenom, l.dateNaissance])).toEqual([
      ['BENALI', 'Karim', '1990-11-02'],
      ['Nom B', 'Prenom B', '15/03/1985'],
      ['BENALI', 'Karim', '1990-11-02'],
    ]);
    // A field the user did not touch keeps the scanned value.
    const nameOnly = deriveDeclarationLines(
      scan,
      2024,
      false,
      NONE,
      NO_OVERRIDES,
      new Map([['A', { prenom: 'Karim' }]]),
    );
    expect(nameOnly.map((l) => [l.nom, l.prenom, l.dateNaissance])[2]).toEqual(['X', 'Karim', '01/01/1970']);
  });

  it('gives the same lines with no corrections as with an empty set of them', () => {
    const scan = scanOf([employee('A', PAID), employee('B', UNPAID), employee('C', PAID, { naissance: '' })]);
    expect(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES, new Map())).toStrictEqual(
      deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES),
    );
  });

  it.each([
    [100.5, 101],
    [-100.5, -100],
    [100.4, 100],
    [-0.5, 0],
  ])('rounds %d centimes to %d, halves upward', (centimes, rounded) => {
    const scan = scanOf([employee('1', { '2024': [q(3, 500), q(1, centimes), q(0, 0), q(0, 0)] })]);
    expect(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES)[0]?.t2SalaireCent).toBe(rounded);
  });
});

describe('salaryMass', () => {
  it('is 0 for no lines', () => {
    expect(salaryMass([])).toBe(0);
  });

  it('adds the four quarters of every line, negative ones included', () => {
    const scan = scanOf([
      employee('A', { '2024': [q(3, 100), q(3, -30), q(3, 7), q(3, 1)] }),
      employee('B', { '2024': [q(3, 0), q(0, 0), q(0, 0), q(3, 1_000_000_000_000)] }),
    ]);
    expect(salaryMass(deriveDeclarationLines(scan, 2024, false, NONE, NO_OVERRIDES))).toBe(1_000_000_000_078);
  });
});

describe('declareEmployees', () => {
  // One of each: declared, excluded by hand, not affiliated, both, unpaid and
  // excluded, unpaid, rounded down to nothing, declared with fractions.
  const scan = scanOf([
    employee('A', { '2024': [q(3, 150_000), q(3, 150_000), q(0, 0), q(0, 0)] }),
    employee('B', { '2024': [q(3, 200_000), q(0, 0), q(0, 0), q(1, 5_000)] }),
    employee('C', { '2024': [q(3, 300_000), q(0, 0), q(0, 0), q(0, 0)] }, { noCnas: true }),
    employee('D', { '2024': [q(3, 400_000), q(0, 0), q(0, 0), q(0, 0)] }, { noCnas: true }),
    employee('E', UNPAID),
    employee('F', { '2024': [q(3, 0.4), q(0, 0), q(0, 0), q(0, 0)] }),
    employee('G', { '2024': [q(3, 0.5), q(3, 99.5), q(0, 0), q(0, 0)] }),
  ]);
  const choices = { annee: 2024, includeNoCnas: false, excluded: new Set(['B', 'D', 'E']), nasOverrides: NO_OVERRIDES };

  it('lists who is left out and why, with the whole centimes of their year', () => {
    const declared = declareEmployees(scan, choices);
    expect(declared.leftOut.map((l) => [l.employee.matricule, l.reason, l.centimes, l.index])).toEqual([
      ['B', 'excluded', 205_000, 1],
      ['C', 'noCnas', 300_000, 2],
      ['D', 'excluded', 400_000, 3],
    ]);
    expect(declared.leftOutCent).toBe(905_000);
  });

  it('numbers the lines and totals them exactly as the lines say', () => {
    const declared = declareEmployees(scan, choices);
    expect(declared.lines.map((l) => [l.lineIndex, l.empIndex])).toEqual([
      [0, 0],
      [2, 6],
    ]);
    expect(declared.totalsCent).toEqual([150_001, 150_100, 0, 0]);
    expect(declared.yearTotalCent).toBe(salaryMass(declared.lines));
    expect(declared.lines).toEqual(deriveDeclarationLines(scan, 2024, false, choices.excluded, NO_OVERRIDES));
  });

  it('declares the not affiliated once asked to, and leaves nobody out without a scan', () => {
    const declared = declareEmployees(scan, { ...choices, includeNoCnas: true });
    expect(declared.leftOut.map((l) => l.employee.matricule)).toEqual(['B', 'D']);
    expect(declared.lines.map((l) => l.empIndex)).toEqual([0, 2, 6]);
    const none = declareEmployees(null, choices);
    expect([none.lines, none.leftOut, none.totalsCent, none.yearTotalCent]).toEqual([[], [], [0, 0, 0, 0], 0]);
  });

  it('gives the printed summary the same left-out employees as the screen, by the same reasons', () => {
    const declared = declareEmployees(scan, choices);
    const summary = declarationSummary(declarationOf(emptyEmployerForm(), declared), [], NO_FILES);
    expect(summary.excluded.map((e) => [e.matricule, e.reason, e.salaireCent])).toEqual(
      declared.leftOut.map((l) => [l.employee.matricule, l.reason, l.centimes]),
    );
    expect(summary.excludedCent).toBe(declared.leftOutCent);
    expect([summary.totalsCent, summary.yearTotalCent, summary.count]).toEqual([
      declared.totalsCent,
      declared.yearTotalCent,
      2,
    ]);
  });

  it('applies the default declaration type once, for every rendering', () => {
    const declared = declareEmployees(scan, choices);
    expect(declarationOf({ ...emptyEmployerForm(), typeDeclaration: '' }, declared).employer.typeDeclaration).toBe('N');
    expect(declarationOf({ ...emptyEmployerForm(), typeDeclaration: 'c' }, declared).employer.typeDeclaration).toBe(
      'c',
    );
  });
});

describe('summaryDocumentName', () => {
  it.each([
    ['SARL ENNOUR', '1612345678', 2025, 'DAS-2025-SARL-ENNOUR-recapitulatif'],
    ['  Sarl  Ennour & Fils ', '1612345678', 2024, 'DAS-2024-SARL-ENNOUR-FILS-recapitulatif'],
    ['Société Générale d’Études', '1', 2024, 'DAS-2024-SOCIETE-GENERALE-D-ETUDES-recapitulatif'],
    ['شركة النور', '1612345678', 2025, 'DAS-2025-1612345678-recapitulatif'],
    ['', '', 2025, 'DAS-2025-EMPLOYEUR-recapitulatif'],
  ])('names %j of %s in %s', (raison, matricule, annee, expected) => {
    expect(summaryDocumentName(raison, matricule, annee)).toBe(expected);
  });
});
