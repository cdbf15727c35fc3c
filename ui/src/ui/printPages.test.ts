import { describe, expect, it } from 'vitest';
import { paginate, type FlowItem, type Piece } from './printPages';

const block = (id: string, height: number): FlowItem => ({ kind: 'block', id, height });
const table = (id: string, rows: number[], parts = { title: 10, head: 5, foot: 5 }): FlowItem => ({
  kind: 'table',
  id,
  rows,
  ...parts,
});
const slice = (id: string, from: number, to: number, title: boolean, foot: boolean): Piece => ({
  kind: 'table',
  id,
  from,
  to,
  title,
  foot,
});

describe('paginate', () => {
  it('starts the table under the employer block and repeats its headings on every page', () => {
    const pages = paginate([block('employer', 40), table('employees', Array(20).fill(5)), block('closing', 30)], 100);
    // Page 2: headings 5, eleven rows 55, totals 5, closing 30.
    expect(pages).toEqual([
      [{ kind: 'block', id: 'employer' }, slice('employees', 0, 9, true, false)],
      [slice('employees', 9, 20, false, true), { kind: 'block', id: 'closing' }],
    ]);
  });

  it('keeps the totals row with the last row, and a table with its first row', () => {
    // 10 + 5 + 17 × 5 = 100: the last row fits, its totals row does not.
    expect(paginate([table('t', Array(18).fill(5))], 100)).toEqual([
      [slice('t', 0, 17, true, false)],
      [slice('t', 17, 18, false, true)],
    ]);
    // Heading, column headings and one row do not fit after 90: the table starts on page 2.
    expect(paginate([block('a', 90), table('t', [5, 5])], 100)).toEqual([
      [{ kind: 'block', id: 'a' }],
      [slice('t', 0, 2, true, true)],
    ]);
  });

  it('gives an empty table one slice, and an oversized block a page of its own', () => {
    expect(paginate([table('t', [])], 100)).toEqual([[slice('t', 0, 0, true, true)]]);
    expect(paginate([block('a', 10), block('huge', 250), block('b', 10)], 100)).toEqual([
      [{ kind: 'block', id: 'a' }],
      [{ kind: 'block', id: 'huge' }],
      [{ kind: 'block', id: 'b' }],
    ]);
  });
});
