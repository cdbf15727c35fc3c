import { describe, expect, it } from 'vitest';
import type { ScanResult } from './types';
import { checkDeclarationYear, yearAfterScan } from './year';

describe('checkDeclarationYear', () => {
  const now = new Date(2025, 6, 14);

  it.each([
    [2000, false],
    [1999, true],
    [2027, false],
    [2028, true],
    [2024.5, true],
    [NaN, true],
    [Infinity, true],
    [-2024, true],
    [undefined, false],
    [null, false],
  ])('%j raises: %s', (annee, raised) => {
    expect(checkDeclarationYear(annee, now).length).toBe(raised ? 1 : 0);
  });

  it('writes a fractional year as it stands and the bound as the current year plus 2', () => {
    expect(checkDeclarationYear(2024.5, now)).toStrictEqual([
      {
        severity: 'error',
        code: 'ANNEE_INVALID',
        message: 'Année de déclaration invalide (2024.5) — attendu entre 2000 et 2027.',
        messageAr: 'سنة التصريح غير صالحة (2024.5) — يُنتظَر بين 2000 و2027.',
        field: 'annee',
      },
    ]);
  });

  it('reads the current year from the clock when none is given', () => {
    const max = new Date().getFullYear() + 2;
    expect(checkDeclarationYear(max)).toEqual([]);
    expect(checkDeclarationYear(max + 1)[0]?.message).toContain(`attendu entre 2000 et ${max}.`);
  });

  it('writes an odd year without exponent or crash', () => {
    expect(checkDeclarationYear(1e21, now)[0]?.message).toContain('(1000000000000000000000)');
  });
});

describe('yearAfterScan', () => {
  const company = { matricule: '', raisonSociale: '', adresse: '', centrePayeur: '', anneeCloture: 2023 };
  it.each([
    ['the newest year with pay', { years: [2024, 2022], company }, 2024],
    ['the closing year when nothing was paid', { years: [], company }, 2023],
    ['the current year when the closing year is 0', { years: [], company: { ...company, anneeCloture: 0 } }, 2026],
    ['the current year without employer', { years: [], company: null }, 2026],
    ['the current year on a year of 0', { years: [0], company }, 2026],
  ])('chooses %s', (_name, scan, year) => {
    expect(yearAfterScan(scan as unknown as ScanResult, 2026)).toBe(year);
  });

  it.each([
    ['the year before the calendar year over one already paid', [2027, 2026, 2025, 2024], 2026, 2025],
    ['the newest past year over a stray far one', [2100, 2025, 2024], 2026, 2025],
    ['the newest when only the calendar year has pay', [2026], 2026, 2026],
    ['the newest when every year is ahead', [2028, 2027], 2026, 2028],
    ['the newest when all are past', [2024, 2023], 2026, 2024],
  ])('prefers %s', (_name, years, calendarYear, year) => {
    const company = { matricule: '', raisonSociale: '', adresse: '', centrePayeur: '', anneeCloture: 2023 };
    expect(yearAfterScan({ years, company } as unknown as ScanResult, 1999, calendarYear)).toBe(year);
  });

  it('keeps the year without a scan', () => {
    expect(yearAfterScan(null, 2026)).toBe(2026);
  });
});
