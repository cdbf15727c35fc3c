import { describe, expect, it } from 'vitest';
import { groupIssues, groupTitle } from './groups';
import { makeIssue } from './messages';

const nonLatin = (row: number, field: string) =>
  makeIssue(
    'NAME_NON_LATIN',
    { label: field === 'nom' ? 'Nom' : 'Prénom' },
    { field, lineIndex: row - 1, rowHint: row },
  );
const noKey = (row: number) =>
  makeIssue('NAS_NO_CLE', { digits: '1234567890', keyHint: '' }, { field: 'nas', lineIndex: row - 1, rowHint: row });

describe('groupIssues', () => {
  it('gathers by code in order of first appearance and counts employees, not issues', () => {
    const issues = [noKey(1), nonLatin(2, 'nom'), nonLatin(2, 'prenom'), noKey(3), nonLatin(5, 'nom')];
    const groups = groupIssues(issues);
    expect(groups.map((g) => [g.code, g.issues.length, g.employees])).toEqual([
      ['NAS_NO_CLE', 2, 2],
      ['NAME_NON_LATIN', 3, 2],
    ]);
    // Every issue is kept, in its own order.
    expect(groups.flatMap((g) => g.issues)).toEqual([issues[0], issues[3], issues[1], issues[2], issues[4]]);
  });

  it('gives no group for no issues', () => {
    expect(groupIssues([])).toEqual([]);
  });
});

describe('groupTitle', () => {
  const groups = groupIssues([nonLatin(1, 'nom'), nonLatin(1, 'prenom'), nonLatin(2, 'nom'), noKey(4)]);
  it.each([
    ['fr', 0, 'Nom/Prénom contient des caractères hors latin — 2 salariés'],
    ['ar', 0, 'اللقب/الاسم يحوي أحرفًا غير لاتينية — أجيران'],
    ['fr', 1, 'NAS sans clé (10 chiffres) — 1 salarié'],
  ] as const)('%s: group %i reads %j', (lang, at, title) => {
    expect(groupTitle(lang, groups[at]!)).toBe(title);
  });

  it('counts no employee where none is pointed at, and shows an unknown code as it is', () => {
    const year = makeIssue('ANNEE_INVALID', { year: '1999', maxYear: '2028' }, { field: 'annee' });
    expect(groupTitle('fr', groupIssues([year])[0]!)).toBe('Année de déclaration invalide');
    expect(groupTitle('fr', { code: 'ODD', issues: [year, year], employees: 0 })).toBe('ODD');
  });
});
