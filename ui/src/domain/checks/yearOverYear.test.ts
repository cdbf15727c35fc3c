import { describe, expect, it } from 'vitest';
import { yearOverYearIssues } from './yearOverYear';
import { lineOf } from './testLines';

const FULL: [number, number, number, number] = [6_000_000, 6_000_000, 6_000_000, 6_000_000];

describe('yearOverYearIssues', () => {
  it('names each employee of last year absent this year with no leaving date, and only those', () => {
    const previous = [
      lineOf(0, FULL),
      lineOf(1, FULL, { nom: 'BENALI', prenom: 'AICHA', nas: '198503000145' }),
      lineOf(2, FULL, { dateSortie: '2023-12-31' }),
      lineOf(3, FULL, { nas: '', nom: 'SAIDI', prenom: 'OMAR' }),
      lineOf(4, FULL, { nas: '', nom: 'HADDAD', prenom: 'ALI', dateNaissance: '1970-01-01' }),
    ];
    const current = [
      lineOf(7, FULL, { nas: previous[0]!.nas }),
      // The same person with the key of the number now typed.
      lineOf(8, FULL, { nas: previous[3]!.nas }),
      lineOf(9, FULL, { nas: '', nom: ' saidi ', prenom: 'Omar' }),
      lineOf(10, FULL, { nas: '', nom: 'HADDAD', prenom: 'ALI', dateNaissance: '1971-01-01' }),
    ];
    const issues = yearOverYearIssues(current, previous, 2024);
    expect(issues.map((i) => [i.code, i.message])).toEqual([
      [
        'YEAR_EMPLOYEE_ABSENT',
        'BENALI AICHA (NAS 198503000145) déclaré en 2023, absent en 2024 et sans date de sortie — omission probable.',
      ],
      [
        'YEAR_EMPLOYEE_ABSENT',
        'HADDAD ALI (NAS —) déclaré en 2023, absent en 2024 et sans date de sortie — omission probable.',
      ],
    ]);
    expect(issues[0]!.messageAr).toContain('\u2068BENALI AICHA\u2069');
  });

  it('warns of a quarter whose headcount or mass moved by more than a quarter, with the figures', () => {
    const previous = [0, 1, 2, 3].map((i) => lineOf(i, [4_000_000, 4_000_000, 4_000_000, 4_000_000]));
    const current = [
      // T1 and T2 move by exactly a quarter (mass in T1, heads and mass in T2): no warning.
      ...[0, 1, 2, 3].map((i) => lineOf(i, [5_000_000, 4_000_000, 4_000_000, i < 2 ? 4_000_000 : 0])),
      lineOf(4, [0, 4_000_000, 0, 0]),
    ];
    const issues = yearOverYearIssues(current, previous, 2024);
    expect(issues.map((i) => i.message)).toEqual([
      'T4 : effectif 2 en 2024 contre 4 en 2023 (-50\u00a0%).',
      'T4 : masse salariale 80000.00 DA en 2024 contre 160000.00 DA en 2023 (-50\u00a0%).',
    ]);
    const grown = yearOverYearIssues([...current, lineOf(5, [1, 0, 0, 0])], previous, 2024);
    expect(grown.map((i) => i.message)).toContain(
      'T1 : masse salariale 200000.01 DA en 2024 contre 160000.00 DA en 2023 (+25\u00a0%).',
    );
  });

  it('compares nothing without last year, and nothing from an empty quarter', () => {
    expect(yearOverYearIssues([lineOf(0, FULL)], [], 2024)).toEqual([]);
    expect(yearOverYearIssues([lineOf(0, FULL)], [lineOf(0, [0, 0, 0, 6_000_000])], 2024)).toEqual([]);
  });
});
