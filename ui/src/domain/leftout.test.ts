import { describe, expect, it } from 'vitest';
import { nonPositiveNotices } from './leftout';
import type { EmployeeRecord, QuarterTotals, ScanResult } from './types';

const q = (months: number, centimes: number): QuarterTotals => ({ months, centimes });

function scanOf(years: Record<string, QuarterTotals[]>[], patch: Partial<EmployeeRecord> = {}): ScanResult {
  return {
    company: null,
    employees: years.map((y, i) => ({
      matricule: `M${i}`,
      nom: 'N',
      prenom: 'P',
      nas: '',
      naissance: '',
      entree: '',
      sortie: '',
      fonction: '',
      noCnas: false,
      nasFixed: false,
      fromPaiesOnly: false,
      years: y,
      ...patch,
    })),
    years: [2024],
    warnings: [],
    stats: { paiesRecords: 0, periodsSkipped: 0, employeesWithSalary: 0 },
  };
}

describe('nonPositiveNotices', () => {
  // Amounts read as amounts in both languages; in Arabic the number is
  // isolated so that it keeps its order before "دج".
  const LRI = '\u2066';
  const PDI = '\u2069';
  it.each([
    [
      '2 months and a negative quarter',
      [q(0, 0), q(2, -200000), q(0, 0), q(0, 0)],
      'T2 : 2m · -2\u202f000,00\u00a0DA',
      `T2: شهران · ${LRI}-2.000,00${PDI}\u00a0دج`,
    ],
    [
      'months without pay',
      [q(3, 0), q(1, 0), q(0, 0), q(0, 0)],
      'T1 : 3m · 0,00\u00a0DA ; T2 : 1m · 0,00\u00a0DA',
      `T1: 3 أشهر · ${LRI}0,00${PDI}\u00a0دج؛ T2: شهر · ${LRI}0,00${PDI}\u00a0دج`,
    ],
    [
      'a negative amount alone',
      [q(0, -50), q(0, 0), q(0, 0), q(0, 0)],
      'T1 : 0m · -0,50\u00a0DA',
      `T1: 0 شهر · ${LRI}-0,50${PDI}\u00a0دج`,
    ],
  ])('names the employee and the amounts for %s', (_name, quarters, shown, shownAr) => {
    const [notice, ...rest] = nonPositiveNotices(
      scanOf([{ '2023': [q(3, 1)] }, { '2024': quarters }]),
      2024,
      false,
      new Set(),
    );
    expect(rest).toEqual([]);
    expect(notice).toEqual({
      severity: 'warning',
      code: 'SALARY_NON_POSITIVE',
      message: `Non déclaré : salaire de l'année nul ou négatif (${shown}) — corriger la paie puis relire le dossier.`,
      messageAr: `غير مصرَّح به: أجر السنة معدوم أو سالب (${shownAr}) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.`,
      rowHint: 2,
    });
  });

  it.each([
    ['a positive quarter beside a negative one', { '2024': [q(3, 100), q(3, -500), q(0, 0), q(0, 0)] }],
    ['nothing in the year', { '2024': [q(0, 0), q(0, 0), q(0, 0), q(0, 0)] }],
    ['no entry for the year', { '2023': [q(3, -5)] }],
  ])('stays silent on %s', (_name, years) => {
    expect(nonPositiveNotices(scanOf([years]), 2024, false, new Set())).toEqual([]);
  });

  it('leaves out what the user left out: excluded and uninvited NO_CNAS employees', () => {
    const years = { '2024': [q(2, -1000)] };
    expect(nonPositiveNotices(scanOf([years]), 2024, false, new Set(['M0']))).toEqual([]);
    const noCnas = scanOf([years], { noCnas: true });
    expect(nonPositiveNotices(noCnas, 2024, false, new Set())).toEqual([]);
    expect(nonPositiveNotices(noCnas, 2024, true, new Set())).toHaveLength(1);
  });
});
