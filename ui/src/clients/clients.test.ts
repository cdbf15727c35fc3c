import { describe, expect, it } from 'vitest';
import { emptyEmployerForm, type EmployeeRecord, type ScanResult } from '../domain';
import { campaignYear, clientYearState, daysLeft } from './campaign';
import { changesBetween, dacOfWork, keptFromPage, keptFromWork, type PageChoices } from './changes';
import { personOf, samePerson } from './identity';
import { carriedOffers, restoreCorrections, restoredForm } from './restore';
import { emptyWork, type ClientEntry, type KeptCorrection, type YearWork } from './types';

function employee(matricule: string, over: Partial<EmployeeRecord> = {}): EmployeeRecord {
  return {
    matricule,
    nom: 'بن علي',
    prenom: 'محمد',
    nas: '851234567826',
    naissance: '1985-03-15',
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: {},
    ...over,
  };
}

function scanOf(...employees: EmployeeRecord[]): ScanResult {
  return {
    company: null,
    employees,
    years: [2025],
    warnings: [],
    stats: { paiesRecords: 0, periodsSkipped: 0, employeesWithSalary: 0 },
  };
}

function kept(matricule: string, field: string, value: string, scanned: string, person = ''): KeptCorrection {
  return { matricule, field, value, scanned, at: 1_000, person };
}

describe('restoreCorrections', () => {
  it('applies what still fits, forgets what the payroll now holds, and asks about a third value', () => {
    const scan = scanOf(
      employee('A', { nom: 'بن علي' }),
      employee('B', { nom: 'SAIDI' }),
      employee('C', { nom: 'KACI' }),
      employee('D', { nas: '12' }),
      employee('E', { naissance: '1990-11-02' }),
    );
    const back = restoreCorrections(scan, [
      kept('A', 'nom', 'BENALI', 'بن علي'), // unchanged payroll: applies
      kept('B', 'nom', 'SAIDI', 'سعيدي'), // payroll fixed since: done
      kept('C', 'nom', 'KACEM', 'قاسم'), // a third value: asked
      kept('D', 'nas', '851234567826', '12'), // a number: applies to the overrides
      kept('E', 'naissance', '02/11/1990', ''), // typed the way the payroll now says it: done
      kept('Z', 'prenom', 'ALI', ''), // no longer in the folder: applies, shows nothing
      kept('A', 'unknown', 'x', ''), // a field this page does not know: left alone
    ]);
    expect(back.applied).toBe(3);
    expect(back.corrections.get('A')).toEqual({ nom: 'BENALI' });
    expect(back.corrections.get('Z')).toEqual({ prenom: 'ALI' });
    expect([...back.nas]).toEqual([['D', '851234567826']]);
    expect(back.done.map((c) => c.matricule)).toEqual(['B', 'E']);
    expect(back.conflicts).toEqual([
      { matricule: 'C', field: 'nom', value: 'KACEM', scannedThen: 'قاسم', scannedNow: 'KACI', person: '' },
    ]);
    expect(back.corrections.has('C')).toBe(false);
  });
});

describe('carriedOffers', () => {
  const lastYear = (corrections: KeptCorrection[]): YearWork => ({ ...emptyWork(2024), corrections });

  it('offers last year’s Latin names only to the same person, never to a reused matricule', () => {
    const same = employee('M1');
    const sameByBirthOnly = employee('M2', { nas: '' });
    const someoneElse = employee('M3', { nas: '990000000011', naissance: '2001-01-01' });
    const scan = scanOf(same, sameByBirthOnly, someoneElse);
    const previous = lastYear([
      kept('M1', 'nom', 'BENALI', 'بن علي', '8512345678|1985-03-15'),
      kept('M1', 'prenom', 'MOHAMED', 'محمد', '8512345678|1985-03-15'),
      kept('M2', 'nom', 'BENALI', 'بن علي', '|1985-03-15'),
      kept('M3', 'nom', 'BENALI', 'بن علي', '8512345678|1985-03-15'),
      kept('M1', 'naissance', '15/03/1985', '', '8512345678|1985-03-15'), // dates are not carried
    ]);
    const { offers, otherPerson } = carriedOffers(scan, previous, { corrections: new Map(), nas: new Map() });
    expect(offers).toEqual([
      { matricule: 'M1', field: 'nom', value: 'BENALI' },
      { matricule: 'M1', field: 'prenom', value: 'MOHAMED' },
      { matricule: 'M2', field: 'nom', value: 'BENALI' },
    ]);
    expect(otherPerson).toBe(1);

    // Already typed this year, or a correction kept without who it was for: nothing offered.
    const typed = carriedOffers(scan, lastYear([kept('M1', 'nom', 'BENALI', '', '8512345678|')]), {
      corrections: new Map([['M1', { nom: 'BEN ALI' }]]),
      nas: new Map(),
    });
    expect(typed.offers).toEqual([]);
    expect(
      carriedOffers(scan, lastYear([kept('M1', 'nom', 'BENALI', '', '')]), { corrections: new Map(), nas: new Map() }),
    ).toEqual({
      offers: [],
      otherPerson: 1,
    });
  });

  it('knows a person by number base or birth date', () => {
    expect(personOf(employee('X'))).toBe('8512345678|1985-03-15');
    expect(personOf(employee('X', { nas: '123', naissance: '0000-00-00' }))).toBe('|');
    expect(personOf(employee('X'), '990000000011', { naissance: '02/11/1990' })).toBe('9900000000|1990-11-02');
    const cases: [string, string, boolean][] = [
      ['8512345678|1985-03-15', '8512345678|', true],
      ['|1985-03-15', '9999999999|1985-03-15', true],
      ['8512345678|1985-03-15', '9999999999|1990-01-01', false],
      ['|', '|', false],
    ];
    for (const [a, b, same] of cases) expect(samePerson(a, b), `${a} ~ ${b}`).toBe(same);
  });
});

describe('changesBetween', () => {
  const page = (over: Partial<PageChoices> = {}): PageChoices => ({
    corrections: new Map(),
    nas: new Map(),
    excluded: new Set(),
    includeNoCnas: false,
    form: emptyEmployerForm(),
    scannedForm: emptyEmployerForm(),
    status: null,
    ...over,
  });

  it('sends only what changed, with the scanned value and the person, and nothing when nothing did', () => {
    const scan = scanOf(employee('A'), employee('B'));
    const start = keptFromPage(page());
    expect(changesBetween(start, page(), scan)).toBeNull();
    const now = page({
      corrections: new Map([['A', { nom: 'BENALI' }]]),
      nas: new Map([['B', '851234567826']]),
      excluded: new Set(['B']),
    });
    expect(changesBetween(start, now, scan)).toEqual({
      corrections: [
        {
          matricule: 'B',
          field: 'nas',
          value: '851234567826',
          scanned: '851234567826',
          person: '8512345678|1985-03-15',
        },
        { matricule: 'A', field: 'nom', value: 'BENALI', scanned: 'بن علي', person: '8512345678|1985-03-15' },
      ],
      excluded: [{ matricule: 'B', excluded: true }],
    });
    // Once kept, the same page sends nothing; removing sends the removal.
    const after = keptFromPage(now);
    expect(changesBetween(after, now, scan)).toBeNull();
    expect(changesBetween(after, page({ nas: now.nas, excluded: now.excluded }), scan)).toEqual({
      corrections: [{ matricule: 'A', field: 'nom', value: null, scanned: '', person: '' }],
    });
  });

  it('sends the quarters of the returns that changed, a cleared one as null, and reads them back', () => {
    const scan = scanOf(employee('A'));
    const work: YearWork = { ...emptyWork(2024), dac: [{ quarter: 2, centimes: 500, at: 1 }] };
    const kept = keptFromWork(work);
    expect(dacOfWork(work)).toEqual([null, 500, null, null]);
    expect(changesBetween(kept, page({ dac: [null, 500, null, null] }), scan)?.dac).toBeUndefined();
    expect(changesBetween(kept, page({ dac: [9, null, null, null] }), scan)?.dac).toEqual([
      { quarter: 1, centimes: 9 },
      { quarter: 2, centimes: null },
    ]);
    // A client file older than the returns sends none: nothing typed.
    expect(dacOfWork({})).toEqual([null, null, null, null]);
  });

  it('compares the kept work as the client file sends it with the page that restored it', () => {
    const work: YearWork = {
      ...emptyWork(2025),
      corrections: [kept('A', 'nom', 'BENALI', 'بن علي')],
      excluded: [{ matricule: 'C', at: 1 }],
    };
    const restoredPage = page({ corrections: new Map([['A', { nom: 'BENALI' }]]), excluded: new Set(['C']) });
    const diff = changesBetween(keptFromWork(work), restoredPage, scanOf(employee('A')));
    // Only the form, which this work never held, is new.
    expect(Object.keys(diff ?? {})).toEqual(['form']);
  });

  it('keeps the edited form fields and lets the untouched ones follow the folder', () => {
    const then = { ...emptyEmployerForm(), raisonSociale: 'SARL A', adresse: 'Alger' };
    const edited = { ...then, raisonSociale: 'SARL A ET FILS' };
    const now = { ...then, adresse: 'Oran' };
    expect(restoredForm({ edited, scanned: then }, now)).toEqual({ ...now, raisonSociale: 'SARL A ET FILS' });
    expect(restoredForm(null, now)).toBe(now);
  });
});

describe('campaign', () => {
  const entry = (years: ClientEntry['years']): ClientEntry => ({
    id: 1,
    employer: '1',
    folder: '/A',
    name: 'A',
    addedAt: 0,
    readAt: 0,
    folderFound: true,
    years,
  });
  const status = (errors: number, warnings: number) => ({ readAt: 5, errors, warnings, lines: 3 });

  it('says where each client stands for the year', () => {
    expect(clientYearState(entry([]), 2025).kind).toBe('unread');
    expect(
      clientYearState(entry([{ year: 2025, status: status(2, 4), correctionCount: 0, history: [] }]), 2025),
    ).toMatchObject({ kind: 'errors', count: 2 });
    expect(
      clientYearState(entry([{ year: 2025, status: status(0, 4), correctionCount: 0, history: [] }]), 2025),
    ).toMatchObject({ kind: 'warnings', count: 4 });
    const history = [
      { kind: 'pack' as const, at: 10, files: [], lines: 3, mass: 1 },
      { kind: 'pack' as const, at: 20, files: [], lines: 3, mass: 1 },
      { kind: 'print' as const, at: 15, files: [], lines: 3, mass: 1 },
    ];
    const ready = clientYearState(entry([{ year: 2025, status: status(0, 0), correctionCount: 0, history }]), 2025);
    expect(ready).toMatchObject({ kind: 'ready', das: null });
    expect(ready.pack?.at).toBe(20);
    expect(ready.print?.at).toBe(15);
    // Another year's work says nothing of this one.
    expect(clientYearState(entry([{ year: 2024, status: status(0, 0), correctionCount: 0, history }]), 2025).kind).toBe(
      'unread',
    );
  });

  it('counts the days to 31 January of the next year', () => {
    expect(daysLeft(2025, new Date(2026, 0, 14))).toBe(17);
    expect(daysLeft(2025, new Date(2026, 0, 31, 23, 59))).toBe(0);
    expect(daysLeft(2025, new Date(2026, 1, 2))).toBe(-2);
    expect(daysLeft(2025, new Date(2025, 11, 31))).toBe(31);
  });

  it('takes the year whose deadline comes next', () => {
    expect(campaignYear(new Date(2026, 0, 31))).toBe(2025);
    expect(campaignYear(new Date(2026, 1, 1))).toBe(2026);
    expect(campaignYear(new Date(2026, 11, 16))).toBe(2026);
  });
});
