import { describe, expect, it } from 'vitest';
import type { CorrectionsByMatricule } from '../corrections';
import type { DeclarationLine, EmployeeRecord, ScanResult } from '../types';
import { arabicNameKey } from './arabicText';
import {
  acceptRow,
  fieldView,
  latinNameRows,
  learnedChanges,
  learnedFromFile,
  namesCount,
  namesLeft,
  rowProposal,
  teachAll,
  type LatinNameRow,
} from './namesList';

function employee(matricule: string, nom: string, prenom: string): EmployeeRecord {
  return {
    matricule,
    nom,
    prenom,
    nas: '',
    naissance: '',
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: {},
  };
}

const scan = (employees: EmployeeRecord[]): ScanResult => ({
  company: null,
  employees,
  years: [2024],
  warnings: [],
  stats: { paiesRecords: 0, periodsSkipped: 0, employeesWithSalary: 0 },
});

const lineOf = (empIndex: number) => ({ empIndex, lineIndex: empIndex }) as DeclarationLine;

describe('latinNameRows', () => {
  it('lists the declared employees whose names the DAS files cannot write, once per matricule', () => {
    const s = scan([
      employee('A', 'بن علي', 'محمد'),
      employee('B', 'SAIDI', 'عائشة'),
      employee('C', 'Éloïse', 'Ærø'), // folded, Éloïse is written; ø is not
      employee('D', 'KACI', 'ALI'),
      employee('A', 'بن علي', 'محمد'), // the same matricule: corrected together
      employee('E', 'حداد', 'سفيان'), // not declared this year
    ]);
    const rows = latinNameRows(s, [0, 1, 2, 3, 4].map(lineOf));
    expect(rows.map((r) => [r.matricule, r.fields])).toEqual([
      ['A', ['nom', 'prenom']],
      ['B', ['prenom']],
      ['C', ['prenom']],
    ]);
    expect(namesCount(rows)).toBe(4);
    expect(latinNameRows(null, [])).toEqual([]);
  });
});

describe('a line of the list', () => {
  const row: LatinNameRow = {
    matricule: 'A',
    empIndex: 0,
    nom: 'بن علي',
    prenom: 'سليماني',
    fields: ['nom', 'prenom'],
  };
  const proposal = rowProposal(row, new Map(), new Map());

  it.each<[string, CorrectionsByMatricule, Map<string, { nom?: string }>, string, string]>([
    ['the proposal of the table', new Map(), new Map(), 'BENALI', 'table'],
    ['the form accepted', new Map([['A', { nom: 'BEN ALI' }]]), new Map(), 'BEN ALI', 'kept'],
    [
      'the text typed, over the form accepted',
      new Map([['A', { nom: 'BEN ALI' }]]),
      new Map([['A', { nom: 'Benaly' }]]),
      'Benaly',
      'typed',
    ],
    [
      'a correction the DAS files cannot write is no accepted form',
      new Map([['A', { nom: 'بنعلي' }]]),
      new Map(),
      'BENALI',
      'table',
    ],
  ])('shows %s', (_, corrections, drafts, value, from) => {
    expect(fieldView(row, 'nom', corrections, drafts, proposal)).toMatchObject({ value, from });
  });

  it('marks a guess of the rule, and counts what is left field by field', () => {
    expect(fieldView(row, 'prenom', new Map(), new Map(), proposal)).toMatchObject({ from: 'rule', guess: true });
    expect(namesLeft([row], new Map())).toBe(2);
    expect(namesLeft([row], new Map([['A', { nom: 'BENALI' }]]))).toBe(1);
    expect(namesLeft([row], new Map([['A', { nom: 'BENALI', prenom: 'SLIMANI' }]]))).toBe(0);
  });

  it.each<[string, { nom?: string; prenom?: string }, ReturnType<typeof acceptRow>]>([
    [
      'folds what it accepts as the files write it',
      { nom: ' ben  ali ', prenom: 'Slïmani' },
      {
        ok: true,
        changes: [
          { matricule: 'A', field: 'nom', value: 'BEN ALI' },
          { matricule: 'A', field: 'prenom', value: 'SLIMANI' },
        ],
      },
    ],
    ['refuses a field left empty', { nom: 'BENALI', prenom: ' ' }, { ok: false, invalid: ['prenom'] }],
    [
      'refuses Arabic letters and symbols',
      { nom: 'بنعلي', prenom: 'SLIMANI$' },
      { ok: false, invalid: ['nom', 'prenom'] },
    ],
  ])('%s', (_, shown, expected) => {
    expect(acceptRow(row, shown)).toEqual(expected);
  });

  it('teaches each accepted form for the Arabic name it replaces, words and all', () => {
    const rows = new Map([['A', row]]);
    const learned = teachAll(new Map(), rows, [
      { matricule: 'A', field: 'nom', value: 'BEN ALI' },
      { matricule: 'A', field: 'prenom', value: 'SLIMANI' },
      { matricule: 'Z', field: 'nom', value: 'KACI' }, // not on the list: teaches nothing
    ]);
    expect(learned.get(arabicNameKey('بن علي'))).toBe('BEN ALI');
    expect(learned.get(arabicNameKey('سليماني'))).toBe('SLIMANI');
    // "بن" alone is spelt with what follows it; "علي" is learned on its own.
    expect(learned.get(arabicNameKey('علي'))).toBe('ALI');
    expect(learned.size).toBe(3);
    // Someone else of the same name is proposed the learned form, no longer a guess.
    const other = rowProposal({ ...row, matricule: 'B' }, new Map(), learned);
    expect(other.prenom).toEqual({ value: 'SLIMANI', source: 'learned', guess: false });
  });
});

describe('learned names and the client file', () => {
  it.each<[string, unknown, [string, string][]]>([
    [
      'keeps the forms the files can write',
      { بنعلي: 'BENALI', محمد: 'Mohammed' },
      [
        ['بنعلي', 'BENALI'],
        ['محمد', 'MOHAMMED'],
      ],
    ],
    ['drops what they cannot', { بنعلي: 'بن علي', '': 'ALI', كريم: 7, سعيد: 'SA$ID' }, []],
    ['reads no names from an older file', undefined, []],
    ['nor from a reply of the wrong shape', ['BENALI'], []],
  ])('%s', (_, sent, expected) => {
    expect([...learnedFromFile(sent)]).toEqual(expected);
  });

  it('writes only what changed since the file was read', () => {
    const kept = new Map([
      ['a', 'A'],
      ['b', 'B'],
    ]);
    const now = new Map([
      ['a', 'A'],
      ['b', 'BB'],
      ['c', 'C'],
    ]);
    expect(learnedChanges(kept, now)).toEqual([
      { arabic: 'b', latin: 'BB' },
      { arabic: 'c', latin: 'C' },
    ]);
    expect(learnedChanges(now, now)).toEqual([]);
  });
});
