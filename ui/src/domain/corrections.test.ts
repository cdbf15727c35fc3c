import { describe, expect, it } from 'vitest';
import { birthDateForLine, withCorrection } from './corrections';
import { readDate } from './rules';

describe('birthDateForLine', () => {
  it.each([
    ['15/03/1985', '1985-03-15'],
    ['15.03.1985', '1985-03-15'],
    [' 15-03-1985 ', '1985-03-15'],
    ['15031985', '1985-03-15'],
    ['1985-03-15', '1985-03-15'],
    ['00/00/1985', '1985-00-00'],
    // What does not read stays as typed, so the rules quote the user's own text.
    ['31/02/1985', '31/02/1985'],
    ['15/3/1985', '15/3/1985'],
    ['15/03', '15/03'],
  ])('%j goes on the line as %j', (typed, onLine) => {
    expect(birthDateForLine(typed)).toBe(onLine);
  });

  it('writes a date the rules read the same way as the typed one', () => {
    for (const typed of ['29/02/2000', '00/00/2011', '01/01/1919']) {
      expect(readDate(birthDateForLine(typed))).toEqual(readDate(typed));
    }
  });
});

describe('withCorrection', () => {
  it('adds, replaces and removes one field without touching the given map', () => {
    const start = new Map([['A', { nom: 'X' }]]);
    const added = withCorrection(start, 'A', 'naissance', '01/01/1980');
    expect(added.get('A')).toEqual({ nom: 'X', naissance: '01/01/1980' });
    expect(start.get('A')).toEqual({ nom: 'X' });
    const cleared = withCorrection(withCorrection(added, 'A', 'nom', ''), 'A', 'naissance', '');
    expect(cleared.has('A')).toBe(false);
    expect(withCorrection(start, 'B', 'prenom', 'Karim').get('B')).toEqual({ prenom: 'Karim' });
  });
});
