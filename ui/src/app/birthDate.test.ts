import { describe, expect, it } from 'vitest';
import { birthDateShown, birthDateTyped } from './birthDate';

describe('birth dates on screen', () => {
  it('shows every stored form as jj/mm/aaaa', () => {
    const cases: [string, string][] = [
      ['1980-03-01', '01/03/1980'],
      ['01031980', '01/03/1980'],
      ['01/03/1980', '01/03/1980'],
      ['', ''],
      ['vers 1980', 'vers 1980'],
    ];
    for (const [stored, shown] of cases) expect(birthDateShown(stored), stored).toBe(shown);
  });

  it('reads a day or a month typed with one digit, and leaves anything else as typed', () => {
    const cases: [string, string][] = [
      ['1/3/1980', '01/03/1980'],
      [' 1.3.1980 ', '01/03/1980'],
      ['12-11-1980', '12/11/1980'],
      ['01/03/1980', '01/03/1980'],
      ['1/3/80', '1/3/80'],
      ['123/3/1980', '123/3/1980'],
      ['', ''],
    ];
    for (const [typed, read] of cases) expect(birthDateTyped(typed), typed).toBe(read);
  });
});
