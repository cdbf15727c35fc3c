import { describe, expect, it } from 'vitest';
import { importNamesCsv, namesCsvText, type NamesCsvRow } from './namesCsv';

const rows: NamesCsvRow[] = [
  { matricule: '0012', nom: 'بن علي', prenom: 'عائشة', nomLatin: 'BENALI', prenomLatin: 'AICHA' },
  { matricule: '0013', nom: 'حداد; "الكبير"', prenom: 'محمد\nأمين', nomLatin: '', prenomLatin: '' },
];

describe('the names CSV', () => {
  it('writes the header, BOM, semicolons, doubled quotes and Arabic text', () => {
    expect(namesCsvText(rows)).toBe(
      '\ufeffmatricule;nom;prénom;nom latin;prénom latin\r\n' +
        '0012;بن علي;عائشة;BENALI;AICHA\r\n' +
        '0013;"حداد; ""الكبير""";"محمد\nأمين";;\r\n',
    );
  });

  it('reads its own file back, lines once filled in a spreadsheet', () => {
    const filled = namesCsvText(
      rows.map((r) => ({ ...r, nomLatin: r.nomLatin || 'Haddad', prenomLatin: r.prenomLatin || 'Mohamed Amine' })),
    );
    expect(importNamesCsv(filled, new Set(['0012', '0013']))).toEqual({
      taken: [
        { matricule: '0012', nom: 'BENALI', prenom: 'AICHA' },
        { matricule: '0013', nom: 'HADDAD', prenom: 'MOHAMED AMINE' },
      ],
      refused: [],
    });
  });

  it('takes the good lines and says, per line, why it refused the rest', () => {
    const text = [
      'matricule;nom;prénom;nom latin;prénom latin',
      '0012;x;y;Benaïssa;',
      '9999;x;y;ALI;OMAR',
      '0013;x;y;BEN ALI',
      '0014;x;y;;',
      '0015;x;y;بن علي;ALI',
      '0016;x;y;SAID;€',
      '0012;x;y;OTHER;NAME',
      ';x;y;A;B',
      '',
      "0017;x;y;O'HARA;JEAN-PAUL;;",
    ].join('\n');
    const known = new Set(['0012', '0013', '0014', '0015', '0016', '0017']);
    const result = importNamesCsv(text, known);
    expect(result.taken).toEqual([
      { matricule: '0012', nom: 'BENAISSA' },
      { matricule: '0017', nom: "O'HARA", prenom: 'JEAN-PAUL' },
    ]);
    expect(result.refused.map((r) => [r.line, r.reason])).toEqual([
      [3, 'unknownMatricule'],
      [4, 'columns'],
      [5, 'empty'],
      [6, 'invalidNom'],
      [7, 'invalidPrenom'],
      [8, 'duplicate'],
      [9, 'matricule'],
    ]);
    expect(result.refused[0]).toMatchObject({
      message: 'Ligne 3 : matricule « 9999 » inconnu dans ce dossier.',
      messageAr: 'السطر 3: رقم التسجيل «\u20689999\u2069» غير موجود في هذا الملف.',
    });
    expect(result.refused[5]!.message).toBe('Ligne 8 : matricule « 0012 » déjà lu ligne 2.');
  });

  it('reads a file without BOM, with CRLF, and a quoted field over two lines', () => {
    const text = '0012;"بن\r\nعلي";x;"BEN;ALI";AICHA\r\n0013;x;y;"HADDAD";"SALIM"\r\n';
    const result = importNamesCsv(text, new Set(['0012', '0013']));
    expect(result.taken).toEqual([{ matricule: '0013', nom: 'HADDAD', prenom: 'SALIM' }]);
    expect(result.refused.map((r) => [r.line, r.reason])).toEqual([[1, 'invalidNom']]);
  });

  it('refuses the line whose quote never closes, and nothing after it', () => {
    const text = '0012;x;y;ALI;OMAR\n0013;x;y;"HADDAD;SALIM\n0014;x;y;A;B\n';
    const result = importNamesCsv(text, new Set(['0012', '0013', '0014']));
    expect(result.taken).toEqual([{ matricule: '0012', nom: 'ALI', prenom: 'OMAR' }]);
    expect(result.refused.map((r) => [r.line, r.reason])).toEqual([[2, 'quote']]);
  });
});
