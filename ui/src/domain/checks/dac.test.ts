import { describe, expect, it } from 'vitest';
import { importDacCsv, readDinars, reconcileDac } from './dac';
import { lineOf } from './testLines';

const lines = [
  lineOf(0, [6_000_000, 6_000_000, 6_000_000, 0]),
  lineOf(1, [3_000_000, 3_000_000, 3_000_050, 3_000_000]),
];

describe('reconcileDac', () => {
  it('shows each quarter and warns of a difference, naming the quarter and the amounts', () => {
    const { quarters, issues } = reconcileDac(lines, [9_000_000, 9_100_000, 9_000_000, null]);
    expect(quarters.map((q) => [q.declared, q.dac, q.difference])).toEqual([
      [9_000_000, 9_000_000, 0],
      [9_000_000, 9_100_000, -100_000],
      [9_000_050, 9_000_000, 50],
      [3_000_000, null, null],
    ]);
    expect(issues.map((i) => [i.code, i.severity, i.message])).toEqual([
      [
        'DAC_DIFFERENCE',
        'warning',
        'T2 : masse déclarée 90000.00 DA, masse des DAC 91000.00 DA — écart de -1000.00 DA.',
      ],
      ['DAC_DIFFERENCE', 'warning', 'T3 : masse déclarée 90000.50 DA, masse des DAC 90000.00 DA — écart de 0.50 DA.'],
    ]);
    expect(issues[0]!.messageAr).toContain('T2');
    expect(issues[0]!.messageAr).toContain('\u2068-1000.00\u2069');
  });

  it('warns of nothing when no quarter is typed', () => {
    expect(reconcileDac(lines, [null, null, null, null]).issues).toEqual([]);
  });
});

describe('readDinars', () => {
  it.each<[string, number | null]>([
    ['1 234 567,89', 123_456_789],
    ['1\u00a0234\u202f567,89 DA', 123_456_789],
    ['1.234.567,8', 123_456_780],
    ['1234567.89', 123_456_789],
    ['90000', 9_000_000],
    ['-12,5', -1250],
    ['12,345', null],
    ['', null],
    ['abc', null],
  ])('%s', (text, centimes) => {
    expect(readDinars(text)).toBe(centimes);
  });
});

describe('importDacCsv', () => {
  it('adds monthly returns into their quarter, takes quarterly ones, and refuses the rest by line', () => {
    const text = [
      '\ufeffPériode;Masse salariale',
      '01/2024;30 000,00',
      '02/2024;30 000,00',
      '2024-03;30 000,00',
      'T2;"91 000,00"',
      '13/2024;1',
      '04/2023;1',
      'T3;beaucoup',
      'T4',
      ';',
    ].join('\r\n');
    const { masses, refused } = importDacCsv(text, 2024);
    expect(masses).toEqual([9_000_000, 9_100_000, null, null]);
    expect(refused.map((r) => r.line)).toEqual([6, 7, 8, 9]);
    expect(refused[0]!.message).toBe(
      'Ligne 6 : période « 13/2024 » illisible — T1 à T4, ou un mois 1 à 12 (01/2024, 2024-01).',
    );
    expect(refused[1]!.message).toBe('Ligne 7 : la période « 04/2023 » n’est pas de 2024.');
  });
});
