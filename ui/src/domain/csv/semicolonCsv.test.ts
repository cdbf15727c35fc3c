import { describe, expect, it } from 'vitest';
import { BOM, csvCell, readCsv, writeCsv } from './semicolonCsv';

describe('semicolon CSV', () => {
  it.each([
    ['plain', 'BENALI', 'BENALI'],
    ['Arabic', 'بن علي', 'بن علي'],
    ['a semicolon', 'A;B', '"A;B"'],
    ['a quote', 'dit "Ali"', '"dit ""Ali"""'],
    ['a line break', 'A\nB', '"A\nB"'],
    ['a blank at an end', ' A', '" A"'],
    ['a formula', '=1+1', "'=1+1"],
    ['a minus', '-5', "'-5"],
    ['an apostrophe before a formula', "'=1", "''=1"],
  ])('writes %s', (_case, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });

  it('reads back what it writes, cell for cell', () => {
    const rows = [
      ['matricule', 'nom'],
      ['0012', 'بن علي'],
      ['A;1', 'dit "Ali"\r\nsuite'],
      ['=SUM(A1)', "'=x"],
      ['', ''],
    ];
    const text = writeCsv(rows);
    expect(text.startsWith(BOM)).toBe(true);
    expect(text.endsWith('\r\n')).toBe(true);
    expect(readCsv(text)).toEqual({
      records: [
        { line: 1, cells: rows[0] },
        { line: 2, cells: rows[1] },
        { line: 3, cells: rows[2] },
        { line: 5, cells: rows[3] },
        { line: 6, cells: rows[4] },
      ],
      unclosedQuoteLine: null,
    });
  });

  it.each([
    [
      'LF, no BOM, no final line end',
      'a;b\nc;d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    [
      'CR alone',
      'a;b\rc;d\r',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['an empty line kept as one empty cell', 'a\n\nb\n', [['a'], [''], ['b']]],
    ['a trailing semicolon', 'a;\n', [['a', '']]],
  ])('reads %s', (_case, text, cells) => {
    expect(readCsv(text).records.map((r) => r.cells)).toEqual(cells);
  });

  it('reports a quote left open with the line it opened on', () => {
    const read = readCsv('a;b\nc;"d\ne;f\n');
    expect(read.unclosedQuoteLine).toBe(2);
    expect(read.records.map((r) => r.line)).toEqual([1, 2]);
  });
});
