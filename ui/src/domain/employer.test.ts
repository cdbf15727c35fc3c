import { describe, expect, it } from 'vitest';
import { emptyEmployerForm, employerFormFromScan, validateEmployer, type EmployerInput } from './employer';
import type { EmployerForm, ScanResult } from './types';

const MESSAGES: Record<string, [string, string]> = {
  MATRICULE_FORMAT: [
    'Le N° employeur (cotisant) doit contenir exactement 10 chiffres.',
    'رقم المستخدم (المساهم) يجب أن يتكوّن من 10 أرقام بالضبط.',
  ],
  RAISON_SOCIALE_MISSING: ['La raison sociale est obligatoire.', 'التسمية القانونية إلزامية.'],
  CENTRE_PAYEUR_INVALID: [
    'Le code du centre payeur CNAS est obligatoire (≤ 5 chiffres).',
    'رمز مركز الدفع التابع لـCNAS إلزامي (5 أرقام كحدّ أقصى).',
  ],
  TYPE_DECLARATION_INVALID: [
    "Type de déclaration invalide : 'N' (normale) ou 'C' (complémentaire).",
    "نوع التصريح غير صالح: 'N' (عادي) أو 'C' (تكميلي).",
  ],
};

const GOOD: EmployerForm = {
  matriculeEmployeur: '0123456789',
  raisonSociale: 'SARL Atlas',
  adresse: '12 rue Didouche, Alger',
  centrePayeur: '16001',
  typeDeclaration: 'N',
};

function codes(form: EmployerInput): string[] {
  return validateEmployer(form).map((i) => i.code);
}

describe('validateEmployer', () => {
  it('accepts a sound form', () => {
    expect(validateEmployer(GOOD)).toEqual([]);
  });

  it('reports all four rules, in order, with their messages and fields', () => {
    const issues = validateEmployer({
      matriculeEmployeur: '',
      raisonSociale: ' ',
      adresse: '',
      centrePayeur: '',
      typeDeclaration: 'X',
    });
    expect(issues).toStrictEqual(
      (
        [
          ['MATRICULE_FORMAT', 'matriculeEmployeur'],
          ['RAISON_SOCIALE_MISSING', 'raisonSociale'],
          ['CENTRE_PAYEUR_INVALID', 'centrePayeur'],
          ['TYPE_DECLARATION_INVALID', 'typeDeclaration'],
        ] as const
      ).map(([code, field]) => ({
        severity: 'error',
        code,
        message: MESSAGES[code]![0],
        messageAr: MESSAGES[code]![1],
        field,
      })),
    );
  });

  describe('MATRICULE_FORMAT', () => {
    it.each([
      ['0123456789', false],
      ['012345678', true],
      ['01234567890', true],
      [' 0123456789', true],
      ['0123456789 ', true],
      ['０１２３４５６７８９', true],
      ['012345678a', true],
    ])('%j raises: %s', (matriculeEmployeur, raised) => {
      expect(codes({ ...GOOD, matriculeEmployeur }).includes('MATRICULE_FORMAT')).toBe(raised);
    });
  });

  describe('RAISON_SOCIALE_MISSING', () => {
    it.each([
      ['SARL Atlas', false],
      ['x', false],
      ['', true],
      [' \t\u00a0\u3000', true],
    ])('%j raises: %s', (raisonSociale, raised) => {
      expect(codes({ ...GOOD, raisonSociale }).includes('RAISON_SOCIALE_MISSING')).toBe(raised);
    });
  });

  describe('CENTRE_PAYEUR_INVALID', () => {
    it.each([
      ['00001', false],
      ['1', false],
      [' 42 ', false],
      ['', true],
      ['123456', true],
      ['12 34', true],
      ['-42', true],
      ['4.2', true],
    ])('%j raises: %s', (centrePayeur, raised) => {
      expect(codes({ ...GOOD, centrePayeur }).includes('CENTRE_PAYEUR_INVALID')).toBe(raised);
    });
  });

  describe('TYPE_DECLARATION_INVALID', () => {
    it.each([
      ['N', false],
      ['C', false],
      ['n', false],
      ['c', false],
      ['', true],
      ['X', true],
      [' N', true],
      ['NC', true],
    ])('%j raises: %s', (typeDeclaration, raised) => {
      expect(codes({ ...GOOD, typeDeclaration }).includes('TYPE_DECLARATION_INVALID')).toBe(raised);
    });
  });

  // Records from elsewhere than the form: a numeric centre, missing members.
  it.each<[string, EmployerInput, string[]]>([
    ['a numeric centre', { ...GOOD, centrePayeur: 42 }, []],
    ['a numeric centre of six digits', { ...GOOD, centrePayeur: 123456 }, ['CENTRE_PAYEUR_INVALID']],
    ['a fractional numeric centre', { ...GOOD, centrePayeur: 4.2 }, ['CENTRE_PAYEUR_INVALID']],
    [
      'no centre',
      { matriculeEmployeur: GOOD.matriculeEmployeur, raisonSociale: 'X', typeDeclaration: 'C' },
      ['CENTRE_PAYEUR_INVALID'],
    ],
    [
      'no type, counted as N',
      { matriculeEmployeur: GOOD.matriculeEmployeur, raisonSociale: 'X', centrePayeur: '1' },
      [],
    ],
    ['no company name', { matriculeEmployeur: GOOD.matriculeEmployeur, centrePayeur: 7 }, ['RAISON_SOCIALE_MISSING']],
  ])('takes %s without throwing', (_, form, expected) => {
    expect(codes(form)).toEqual(expected);
  });
});

describe('employer form', () => {
  it('starts with empty texts and a normal declaration', () => {
    expect(emptyEmployerForm()).toStrictEqual({
      matriculeEmployeur: '',
      raisonSociale: '',
      adresse: '',
      centrePayeur: '',
      typeDeclaration: 'N',
    });
  });

  it('is filled from the scanned company, replacing whatever was typed', () => {
    const scan = {
      company: {
        matricule: '0123456789',
        raisonSociale: 'Atlas',
        adresse: 'Alger',
        centrePayeur: '16001',
        anneeCloture: 2024,
      },
    } as ScanResult;
    expect(employerFormFromScan(scan)).toStrictEqual({
      matriculeEmployeur: '0123456789',
      raisonSociale: 'Atlas',
      adresse: 'Alger',
      centrePayeur: '16001',
      typeDeclaration: 'N',
    });
  });

  it.each([
    ['no scan', null],
    ['no company', { company: null }],
  ])('gives the defaults for %s', (_name, scan) => {
    expect(employerFormFromScan(scan as ScanResult | null)).toStrictEqual(emptyEmployerForm());
  });
});
