import { describe, expect, it } from 'vitest';
import { completenessIssues } from './completeness';
import { lineOf } from './testLines';

const S = 6_000_000;

describe('completenessIssues', () => {
  it.each<[string, [number, number, number, number], Record<string, string | undefined>, [string, string][]]>([
    ['paid all year', [S, S, S, S], {}, []],
    [
      'pay stops after T2',
      [S, S, 0, 0],
      {},
      [
        [
          'PAY_STOPPED',
          'Payé en T1, T2, rien en T3, T4, sans date de sortie — saisir la date de sortie ou vérifier la paie.',
        ],
      ],
    ],
    ['pay stops, leaving date given', [S, 0, 0, 0], { dateSortie: '2024-03-31' }, []],
    ['a hole, then paid to the end (the line rules report it)', [S, 0, S, S], {}, []],
    ['hired in T3', [0, 0, S, S], {}, []],
    [
      'no entry date',
      [S, S, S, S],
      { dateEntree: undefined },
      [['ENTREE_MISSING', "Date d'entrée manquante — écrite vide dans le fichier DAS."]],
    ],
    [
      'blank entry date and pay stops in T1',
      [S, 0, 0, 0],
      { dateEntree: '  ' },
      [
        [
          'PAY_STOPPED',
          'Payé en T1, rien en T2, T3, T4, sans date de sortie — saisir la date de sortie ou vérifier la paie.',
        ],
        ['ENTREE_MISSING', "Date d'entrée manquante — écrite vide dans le fichier DAS."],
      ],
    ],
  ])('%s', (_case, salaries, patch, expected) => {
    const line = lineOf(4, salaries, { empIndex: 9 });
    for (const [k, v] of Object.entries(patch)) {
      if (v === undefined) delete (line as unknown as Record<string, unknown>)[k];
      else (line as unknown as Record<string, unknown>)[k] = v;
    }
    const issues = completenessIssues([line]);
    expect(issues.map((i) => [i.code, i.message])).toEqual(expected);
    for (const issue of issues) {
      expect(issue).toMatchObject({ severity: 'warning', lineIndex: 4, rowHint: 10 });
      expect(issue.messageAr).not.toBe('');
    }
  });
});
