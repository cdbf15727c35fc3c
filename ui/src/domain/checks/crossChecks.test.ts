import { describe, expect, it } from 'vitest';
import { crossCheckIssues, NO_DAC, type PreviousDeclaration } from './crossChecks';
import { lineOf } from './testLines';

const S = 6_000_000;
const FULL: [number, number, number, number] = [S, S, S, S];

const lastYear = (fromFolder: boolean, year = 2023): PreviousDeclaration => ({
  year,
  fromFolder,
  // Line 7 was declared then, with no leaving date, and sits at position 12 of the folder.
  lines: [lineOf(0, FULL), { ...lineOf(7, [S, S, 0, 0]), empIndex: 11 }],
});

describe('crossCheckIssues', () => {
  const current = [lineOf(0, FULL), lineOf(1, [S, S, 0, 0], { dateEntree: undefined })];

  it.each<[string, PreviousDeclaration | null, readonly (number | null)[], [string, number | undefined][]]>([
    [
      'the lines alone',
      null,
      NO_DAC,
      [
        ['PAY_STOPPED', 2],
        ['ENTREE_MISSING', 2],
      ],
    ],
    [
      'last year from the folder: the absent employee shown where the folder has them',
      lastYear(true),
      NO_DAC,
      [
        ['PAY_STOPPED', 2],
        ['ENTREE_MISSING', 2],
        ['YEAR_EMPLOYEE_ABSENT', 12],
      ],
    ],
    [
      'last year as saved: the absent employee named, pointing at no row',
      lastYear(false),
      NO_DAC,
      [
        ['PAY_STOPPED', 2],
        ['ENTREE_MISSING', 2],
        ['YEAR_EMPLOYEE_ABSENT', undefined],
      ],
    ],
    [
      'a declaration two years back is not compared',
      lastYear(true, 2022),
      NO_DAC,
      [
        ['PAY_STOPPED', 2],
        ['ENTREE_MISSING', 2],
      ],
    ],
    [
      'the returns: only the quarters typed, last',
      null,
      [2 * S, null, S + 1, null],
      [
        ['PAY_STOPPED', 2],
        ['ENTREE_MISSING', 2],
        ['DAC_DIFFERENCE', undefined],
      ],
    ],
  ])('%s', (_, previous, dac, expected) => {
    const issues = crossCheckIssues(current, 2024, previous, dac as typeof NO_DAC);
    expect(issues.map((i) => [i.code, i.rowHint])).toEqual(expected);
    expect(issues.every((i) => i.severity === 'warning')).toBe(true);
  });

  it('points a difference with the returns at the field of its quarter', () => {
    const issues = crossCheckIssues(current, 2024, null, [null, 2 * S, null, 0]);
    const dac = issues.filter((i) => i.code === 'DAC_DIFFERENCE');
    expect(dac.map((i) => [i.field, i.message])).toEqual([
      ['dacT4', 'T4 : masse déclarée 60000.00 DA, masse des DAC 0.00 DA — écart de 60000.00 DA.'],
    ]);
  });
});
