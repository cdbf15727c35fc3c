import { describe, expect, it } from 'vitest';
import { dasFilePair, dasText, quarterTotals } from './das';
import { foldName, readDate } from './rules';
import type { DeclarationLine, EmployerForm } from './types';

const FORM: EmployerForm = {
  matriculeEmployeur: '1612345678',
  raisonSociale: 'SARL Atlas Démo',
  adresse: '12 rue Didouche, Alger',
  centrePayeur: '16001',
  typeDeclaration: 'N',
};

const LINE: DeclarationLine = {
  lineIndex: 4,
  empIndex: 7,
  nas: '850123456738',
  nom: 'Benali',
  prenom: 'Karim',
  dateNaissance: '15/03/1985',
  dateEntree: '01/02/2020',
  observation: 'Comptable',
  unite: 'M',
  t1Jours: 3,
  t2Jours: 3,
  t3Jours: 2,
  t4Jours: 0,
  t1SalaireCent: 7_500_000,
  t2SalaireCent: 7_500_050,
  t3SalaireCent: 5_000_000,
  t4SalaireCent: 0,
};

// Where each field sits, written out from the fund's layout: [start, end).
const HEADER_AT = {
  employer: [0, 10],
  type: [10, 11],
  annee: [11, 15],
  centre: [15, 20],
  denomination: [20, 50],
  raison: [50, 80],
  adresse: [80, 130],
  t1: [130, 146],
  t2: [146, 162],
  t3: [162, 178],
  t4: [178, 194],
  year: [194, 210],
  count: [210, 216],
} as const;

const DETAIL_AT = {
  employer: [0, 10],
  annee: [10, 14],
  number: [14, 20],
  nas: [20, 32],
  nom: [32, 57],
  prenom: [57, 82],
  naissance: [82, 90],
  j1: [90, 93],
  u1: [93, 94],
  s1: [94, 104],
  j2: [104, 107],
  s2: [108, 118],
  j3: [118, 121],
  s3: [122, 132],
  j4: [132, 135],
  u4: [135, 136],
  s4: [136, 146],
  yearSalary: [146, 158],
  entree: [158, 166],
  sortie: [166, 174],
  observation: [174, 194],
} as const;

const slice = (text: string, [from, to]: readonly [number, number]) => text.slice(from, to);
const codes = (pair: ReturnType<typeof dasFilePair>) =>
  pair.issues.map((i) => `${i.severity}:${i.code}:${i.field ?? ''}`);

describe('dasFilePair: one sound line', () => {
  const pair = dasFilePair(FORM, 2025, [LINE]);
  const header = pair.files!.header.text;
  const detail = pair.files!.detail.text;

  it('names the pair after the year and the employer and writes records of the layout widths', () => {
    expect(pair.issues).toEqual([]);
    expect(pair.files!.header.name).toBe('D25E1612345678.TXT');
    expect(pair.files!.detail.name).toBe('D25S1612345678.TXT');
    expect(header).toHaveLength(216);
    expect(detail).toHaveLength(194);
  });

  it.each([
    ['employer', '1612345678'],
    ['type', 'N'],
    ['annee', '2025'],
    ['centre', '16001'],
    ['denomination', 'SARL ATLAS DEMO'.padEnd(30)],
    ['raison', 'SARL ATLAS DEMO'.padEnd(30)],
    ['adresse', '12 RUE DIDOUCHE, ALGER'.padEnd(50)],
    ['t1', '7500000'.padEnd(16)],
    ['t2', '7500050'.padEnd(16)],
    ['t4', '0'.padEnd(16)],
    ['year', '20000050'.padEnd(16)],
    ['count', '1     '],
  ] as const)('header %s reads %j', (field, text) => {
    expect(slice(header, HEADER_AT[field])).toBe(text);
  });

  it.each([
    ['employer', '1612345678'],
    ['annee', '2025'],
    ['number', '1     '],
    ['nas', '850123456738'],
    ['nom', 'BENALI'.padEnd(25)],
    ['naissance', '15031985'],
    ['j1', '3  '],
    ['u1', 'M'],
    ['s1', '7500000   '],
    ['j4', '0  '],
    ['u4', 'M'],
    ['s4', '0         '],
    ['yearSalary', '20000050    '],
    ['entree', '01022020'],
    ['sortie', '        '],
    ['observation', 'COMPTABLE'.padEnd(20)],
  ] as const)('detail %s reads %j', (field, text) => {
    expect(slice(detail, DETAIL_AT[field])).toBe(text);
  });
});

describe('dasFilePair: field cases', () => {
  type Case = [
    name: string,
    change: { form?: Partial<EmployerForm>; line?: Partial<DeclarationLine>; annee?: number },
    expected: {
      codes?: string[];
      header?: [keyof typeof HEADER_AT, string];
      detail?: [keyof typeof DETAIL_AT, string];
    },
  ];
  const cases: Case[] = [
    // Employer number, type, year, centre payeur.
    [
      'employer number with blanks around',
      { form: { matriculeEmployeur: ' 1612345678 ' } },
      { header: ['employer', '1612345678'] },
    ],
    [
      'nine-digit employer number',
      { form: { matriculeEmployeur: '161234567' } },
      { codes: ['error:DAS_MATRICULE:matriculeEmployeur'] },
    ],
    [
      'eleven-digit employer number',
      { form: { matriculeEmployeur: '16123456789' } },
      { codes: ['error:DAS_MATRICULE:matriculeEmployeur'] },
    ],
    [
      'full-width employer digits',
      { form: { matriculeEmployeur: '１６１２３４５６７８' } },
      { codes: ['error:DAS_MATRICULE:matriculeEmployeur'] },
    ],
    ['complementary declaration', { form: { typeDeclaration: 'C' } }, { header: ['type', 'C'] }],
    ['lower-case type', { form: { typeDeclaration: 'c' } }, { codes: ['error:DAS_TYPE:typeDeclaration'] }],
    ['empty type', { form: { typeDeclaration: '' } }, { codes: ['error:DAS_TYPE:typeDeclaration'] }],
    ['year 2000', { annee: 2000 }, { header: ['annee', '2000'] }],
    ['year 9999', { annee: 9999 }, { detail: ['annee', '9999'] }],
    ['year 1999', { annee: 1999 }, { codes: ['error:DAS_ANNEE:annee'] }],
    ['year 10000', { annee: 10000 }, { codes: ['error:DAS_ANNEE:annee'] }],
    ['fractional year', { annee: 2024.5 }, { codes: ['error:DAS_ANNEE:annee'] }],
    ['one-digit centre', { form: { centrePayeur: '7' } }, { header: ['centre', '7    '] }],
    ['centre with blanks around', { form: { centrePayeur: ' 00042 ' } }, { header: ['centre', '00042'] }],
    ['six-digit centre', { form: { centrePayeur: '123456' } }, { codes: ['error:DAS_CENTRE:centrePayeur'] }],
    ['empty centre', { form: { centrePayeur: '' } }, { codes: ['error:DAS_CENTRE:centrePayeur'] }],
    // Raison sociale and address.
    [
      'raison sociale of 30 characters',
      { form: { raisonSociale: 'A'.repeat(30) } },
      { header: ['raison', 'A'.repeat(30)] },
    ],
    [
      'raison sociale of 31 characters',
      { form: { raisonSociale: `${'A'.repeat(29)}BC` } },
      { codes: ['warning:DAS_TEXT_CUT:raisonSociale'], header: ['denomination', `${'A'.repeat(29)}B`] },
    ],
    ['blank raison sociale', { form: { raisonSociale: '   ' } }, { codes: ['error:DAS_TEXT_MISSING:raisonSociale'] }],
    [
      'raison sociale of control characters only',
      { form: { raisonSociale: '\u0001\u0002' } },
      { codes: ['error:DAS_TEXT_MISSING:raisonSociale'] },
    ],
    [
      'raison sociale in Arabic',
      { form: { raisonSociale: 'شركة الأطلس' } },
      { codes: ['error:DAS_TEXT_NOT_ASCII:raisonSociale'] },
    ],
    [
      'ligatures in the raison sociale',
      { form: { raisonSociale: 'Œuvre Cæsar' } },
      { header: ['raison', 'OEUVRE CAESAR'.padEnd(30)] },
    ],
    ['empty address', { form: { adresse: '' } }, { header: ['adresse', ' '.repeat(50)] }],
    [
      'tabs and a line break in the address',
      { form: { adresse: '\t12\true des Oliviers\nOran ' } },
      { header: ['adresse', '12 RUE DES OLIVIERS ORAN'.padEnd(50)] },
    ],
    ['address of 50 characters', { form: { adresse: 'x'.repeat(50) } }, { header: ['adresse', 'X'.repeat(50)] }],
    [
      'address of 51 characters',
      { form: { adresse: 'x'.repeat(51) } },
      { codes: ['warning:DAS_TEXT_CUT:adresse'], header: ['adresse', 'X'.repeat(50)] },
    ],
    [
      'degree sign in the address',
      { form: { adresse: 'Cité 5, N° 12' } },
      { codes: ['error:DAS_TEXT_NOT_ASCII:adresse'] },
    ],
    [
      'non-breaking space in the address',
      { form: { adresse: '12\u00a0rue' } },
      { codes: ['error:DAS_TEXT_NOT_ASCII:adresse'] },
    ],
    // Social-security number.
    ['ten-digit NAS', { line: { nas: '8501234567' } }, { codes: ['error:DAS_NAS:nas'] }],
    ['thirteen-digit NAS', { line: { nas: '8501234567380' } }, { codes: ['error:DAS_NAS:nas'] }],
    ['NAS with blanks between groups', { line: { nas: '85 0123 4567 38' } }, { detail: ['nas', '850123456738'] }],
    ['empty NAS', { line: { nas: '' } }, { codes: ['error:DAS_NAS:nas'] }],
    // Names.
    [
      'accents folded and raised',
      { line: { nom: 'Hénin-Beaumont', prenom: 'Éloïse' } },
      { detail: ['prenom', 'ELOISE'.padEnd(25)] },
    ],
    ['œ in a name', { line: { nom: 'Cœurdevey' } }, { detail: ['nom', 'COEURDEVEY'.padEnd(25)] }],
    ['name of 25 characters', { line: { nom: 'b'.repeat(25) } }, { detail: ['nom', 'B'.repeat(25)] }],
    [
      'name of 26 characters',
      { line: { nom: `${'b'.repeat(24)}cd` } },
      { codes: ['warning:DAS_TEXT_CUT:nom'], detail: ['nom', `${'B'.repeat(24)}C`] },
    ],
    ['name in Arabic letters', { line: { nom: 'بن علي' } }, { codes: ['error:DAS_NAME_NOT_LATIN:nom'] }],
    ['ß in a first name', { line: { prenom: 'Strauß' } }, { codes: ['error:DAS_NAME_NOT_LATIN:prenom'] }],
    ['blank first name', { line: { prenom: ' ' } }, { codes: ['error:DAS_TEXT_MISSING:prenom'] }],
    // Dates.
    ['birth date written 1985-03-15', { line: { dateNaissance: '1985-03-15' } }, { detail: ['naissance', '15031985'] }],
    [
      'birth date with day and month unknown',
      { line: { dateNaissance: '00-00-1978' } },
      { detail: ['naissance', '00001978'] },
    ],
    ['absent birth date', { line: { dateNaissance: undefined } }, { codes: ['error:DAS_DATE_MISSING:dateNaissance'] }],
    ['unreadable birth date', { line: { dateNaissance: '15/3/1985' } }, { codes: ['error:DAS_DATE:dateNaissance'] }],
    ['impossible birth date', { line: { dateNaissance: '31/04/1985' } }, { codes: ['error:DAS_DATE:dateNaissance'] }],
    ['empty leaving date', { line: { dateSortie: undefined } }, { detail: ['sortie', '        '] }],
    ['blank entry date', { line: { dateEntree: '  ' } }, { detail: ['entree', '        '] }],
    ['partial leaving date', { line: { dateSortie: '00/00/2024' } }, { detail: ['sortie', '00002024'] }],
    ['unreadable leaving date', { line: { dateSortie: 'fin 2024' } }, { codes: ['error:DAS_DATE:dateSortie'] }],
    ['impossible entry date', { line: { dateEntree: '29/02/2023' } }, { codes: ['error:DAS_DATE:dateEntree'] }],
    // Quarters.
    [
      'zero quarters',
      { line: { t1Jours: 0, t1SalaireCent: 0, t2Jours: 0, t2SalaireCent: 0, t3Jours: 0, t3SalaireCent: 0 } },
      { detail: ['yearSalary', '0'.padEnd(12)] },
    ],
    ['duration 999', { line: { t2Jours: 999 } }, { detail: ['j2', '999'] }],
    ['duration 1000', { line: { t2Jours: 1000 } }, { codes: ['error:DAS_DURATION:t2Jours'] }],
    ['negative duration', { line: { t3Jours: -1 } }, { codes: ['error:DAS_DURATION:t3Jours'] }],
    ['fractional duration', { line: { t1Jours: 1.5 } }, { codes: ['error:DAS_DURATION:t1Jours'] }],
    ['salary of ten digits', { line: { t4Jours: 3, t4SalaireCent: 9_999_999_999 } }, { detail: ['s4', '9999999999'] }],
    ['salary of eleven digits', { line: { t4SalaireCent: 10_000_000_000 } }, { codes: ['error:DAS_SALARY:t4Salaire'] }],
    ['negative salary', { line: { t2SalaireCent: -1 } }, { codes: ['error:DAS_SALARY:t2Salaire'] }],
    // Observation.
    [
      'observation of 21 characters',
      { line: { observation: 'Ingénieur génie civil' } },
      { codes: ['warning:DAS_TEXT_CUT:observation'], detail: ['observation', 'INGENIEUR GENIE CIVI'] },
    ],
    [
      'observation in Arabic',
      { line: { observation: 'محاسب' } },
      { codes: ['warning:DAS_OBSERVATION_DROPPED:observation'], detail: ['observation', ' '.repeat(20)] },
    ],
    ['no observation', { line: { observation: undefined } }, { detail: ['observation', ' '.repeat(20)] }],
  ];

  it.each(cases)('%s', (_, change, expected) => {
    const line = { ...LINE, ...change.line };
    for (const key of Object.keys(line) as (keyof DeclarationLine)[]) if (line[key] === undefined) delete line[key];
    const pair = dasFilePair({ ...FORM, ...change.form }, change.annee ?? 2025, [line]);
    expect(codes(pair)).toEqual(expected.codes ?? []);
    const blocked = pair.issues.some((i) => i.severity === 'error');
    expect(pair.files === null).toBe(blocked);
    if (expected.header) expect(slice(pair.files!.header.text, HEADER_AT[expected.header[0]])).toBe(expected.header[1]);
    if (expected.detail) expect(slice(pair.files!.detail.text, DETAIL_AT[expected.detail[0]])).toBe(expected.detail[1]);
    if (pair.files) {
      expect(pair.files.header.text).toHaveLength(216);
      expect(pair.files.detail.text).toHaveLength(194);
    }
  });

  it('refuses a declaration without lines', () => {
    expect(codes(dasFilePair(FORM, 2025, []))).toEqual(['error:DAS_NO_LINES:']);
  });

  it('points every line issue at its employee and names the kept text of a cut', () => {
    const pair = dasFilePair(FORM, 2025, [{ ...LINE, nom: 'Abdelkader-Benmoussa Ould Sidi', nas: '12' }]);
    expect(pair.issues.map((i) => [i.code, i.lineIndex, i.rowHint])).toEqual([
      ['DAS_NAS', 4, 8],
      ['DAS_TEXT_CUT', 4, 8],
    ]);
    expect(pair.issues[1]!.message).toBe(
      'Nom : plus de 25 caractères, le fichier DAS n\'en garde que "ABDELKADER-BENMOUSSA OULD".',
    );
    expect(pair.issues[1]!.messageAr).toContain('"\u2068ABDELKADER-BENMOUSSA OULD\u2069"');
  });

  it('numbers the records 1, 2, 3 whatever the lines say, joins them by CR LF and ends on the last', () => {
    const lines = [0, 2, 9].map((lineIndex, i) => ({ ...LINE, lineIndex, empIndex: i, nom: `Nom${i}` }));
    const pair = dasFilePair(FORM, 2024, lines);
    const records = pair.files!.detail.text.split('\r\n');
    expect(records.map((r) => slice(r, DETAIL_AT.number))).toEqual(['1     ', '2     ', '3     ']);
    expect(records.every((r) => r.length === 194)).toBe(true);
    expect(pair.files!.detail.text.endsWith('\r\n')).toBe(false);
    expect(slice(pair.files!.header.text, HEADER_AT.count)).toBe('3     ');
    expect(slice(pair.files!.header.text, HEADER_AT.year)).toBe(String(3 * 20_000_050).padEnd(16));
  });

  it('adds the totals exactly beyond the integers a double holds', () => {
    const salaryCent = (first: number) => [first, 0, 0, 0] as const;
    const totals = quarterTotals([{ salaryCent: salaryCent(Number.MAX_SAFE_INTEGER) }, { salaryCent: salaryCent(2) }]);
    expect(totals).toEqual([9007199254740993n, 0n, 0n, 0n]);
  });
});

describe('dasText', () => {
  it.each([
    [' Éloïse Œdipe ', 'ELOISE OEDIPE'],
    ['æther', 'AETHER'],
    ['a\u0001b\u007fc', 'A B C'],
    ['~{}|', '~{}|'],
    ['بن علي', null],
    ['€', null],
  ])('%j is %j', (value, text) => {
    expect(dasText(value)).toBe(text);
  });
});

// ---- An independent reading of the layout ---------------------------------
// Written from the fund's tables alone, field by field at fixed offsets, so
// that a slip in the layout table or its writer shows as a difference.

function independentPair(form: EmployerForm, annee: number, lines: readonly DeclarationLine[]) {
  let error = false;
  const fileText = (v: string): string | null => {
    // biome-ignore lint/suspicious/noControlCharactersInRegex: control characters are what this replaces
    const folded = foldName(v).replace(/[\u0000-\u001f\u007f]/g, ' ');
    if (/[^\u0020-\u007e]/.test(folded)) return null;
    return folded.replace(/[a-z]/g, (c) => c.toUpperCase());
  };
  const put = (rec: string[], at: number, width: number, text: string) => {
    if (text.length > width) throw new Error(`field at ${at} overflows: ${text}`);
    for (let i = 0; i < text.length; i++) rec[at + i] = text[i]!;
  };
  const date = (v: string | undefined, required: boolean): string | null => {
    const r = readDate(v);
    if (r.st === 'empty') return required ? null : '        ';
    if (r.st !== 'ok' && r.st !== 'partial') return null;
    const y = Math.floor(r.ymd / 10000);
    const md = r.ymd % 10000;
    const dd = md % 100;
    const mm = Math.floor(md / 100);
    return `${String(dd).padStart(2, '0')}${String(mm).padStart(2, '0')}${String(y).padStart(4, '0')}`;
  };
  const text = (v: string, width: number, required: boolean): string | null => {
    const t = fileText(v);
    if (t === null || (required && t.trim() === '')) return null;
    return t.slice(0, width);
  };

  const employer = form.matriculeEmployeur.trim();
  if (!/^\d{10}$/.test(employer)) error = true;
  if (form.typeDeclaration !== 'N' && form.typeDeclaration !== 'C') error = true;
  if (!Number.isInteger(annee) || annee < 2000 || annee > 9999) error = true;
  const centre = form.centrePayeur.trim();
  if (!/^\d{1,5}$/.test(centre)) error = true;
  const raison = text(form.raisonSociale, 30, true);
  const adresse = text(form.adresse, 50, false);
  if (raison === null || adresse === null || lines.length === 0) error = true;

  const totals = [0n, 0n, 0n, 0n];
  const records: string[] = [];
  lines.forEach((line, i) => {
    const rec = new Array<string>(194).fill(' ');
    put(rec, 0, 10, employer);
    put(rec, 10, 4, String(annee).slice(0, 4));
    put(rec, 14, 6, String(i + 1));
    const nas = line.nas.replace(/\D/g, '');
    if (nas.length !== 12) error = true;
    put(rec, 20, 12, nas.slice(0, 12));
    const nom = text(line.nom, 25, true);
    const prenom = text(line.prenom, 25, true);
    const naissance = date(line.dateNaissance, true);
    const entree = date(line.dateEntree, false);
    const sortie = date(line.dateSortie, false);
    if (nom === null || prenom === null || naissance === null || entree === null || sortie === null) error = true;
    put(rec, 32, 25, nom ?? '');
    put(rec, 57, 25, prenom ?? '');
    put(rec, 82, 8, naissance ?? '');
    const days = [line.t1Jours, line.t2Jours, line.t3Jours, line.t4Jours];
    const pay = [line.t1SalaireCent, line.t2SalaireCent, line.t3SalaireCent, line.t4SalaireCent];
    let year = 0n;
    for (let q = 0; q < 4; q++) {
      const at = 90 + 14 * q;
      if (!Number.isInteger(days[q]) || days[q]! < 0 || days[q]! > 999) error = true;
      if (!Number.isInteger(pay[q]) || pay[q]! < 0 || pay[q]! > 9_999_999_999) error = true;
      if (error) continue;
      put(rec, at, 3, String(days[q]));
      put(rec, at + 3, 1, 'M');
      put(rec, at + 4, 10, String(pay[q]));
      year += BigInt(pay[q]!);
      totals[q]! += BigInt(pay[q]!);
    }
    put(rec, 146, 12, String(year));
    put(rec, 158, 8, entree ?? '');
    put(rec, 166, 8, sortie ?? '');
    put(rec, 174, 20, line.observation === undefined ? '' : (text(line.observation, 20, false) ?? ''));
    records.push(rec.join(''));
  });
  if (error) return null;

  const head = new Array<string>(216).fill(' ');
  put(head, 0, 10, employer);
  put(head, 10, 1, form.typeDeclaration);
  put(head, 11, 4, String(annee));
  put(head, 15, 5, centre);
  put(head, 20, 30, raison!);
  put(head, 50, 30, raison!);
  put(head, 80, 50, adresse!);
  totals.forEach((t, q) => put(head, 130 + 16 * q, 16, String(t)));
  put(head, 194, 16, String(totals.reduce((a, b) => a + b, 0n)));
  put(head, 210, 6, String(lines.length));
  const yy = String(annee % 100).padStart(2, '0');
  return {
    header: { name: `D${yy}E${employer}.TXT`, text: head.join('') },
    detail: { name: `D${yy}S${employer}.TXT`, text: records.join('\r\n') },
  };
}

function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function generated(seed: number): { form: EmployerForm; annee: number; lines: DeclarationLine[] } {
  const next = rng(seed);
  const pick = <T>(xs: readonly T[]): T => xs[Math.floor(next() * xs.length)]!;
  // Odd values are rarer on lines than on the employer, so that about half of
  // the declarations can be written at all.
  let oddness = 0.03;
  const rare = <T>(usual: T, odd: readonly T[]): T => (next() < oddness ? pick(odd) : usual);
  const digits = (n: number) => Array.from({ length: n }, () => Math.floor(next() * 10)).join('');
  const names = [
    'Benali',
    'Haddad',
    'Éloïse',
    'Lætitia',
    'Cœur',
    "O'Neil",
    'Ben Youcef',
    'Abdelkader-Benmoussa Ould Sidi',
    'a\tb',
    'mohamed el amine',
  ];
  const dates = ['15/03/1985', '1990-07-01', '01011970', '00/00/1978', '29/02/2000', ' 05.06.1999 '];
  const form: EmployerForm = {
    matriculeEmployeur: rare(next() < 0.5 ? digits(10) : ` ${digits(10)} `, [digits(9), `${digits(5)}x${digits(4)}`]),
    raisonSociale: rare(pick(['SARL Atlas', 'Entreprise Générale de Bâtiment et Travaux Publics', 'EURL Œnologie']), [
      '',
      'شركة',
    ]),
    adresse: rare(pick(['', '12 rue Didouche\tAlger', 'Zone industrielle, lot 44, route nationale 5, Rouiba, Alger']), [
      'N° 5',
    ]),
    centrePayeur: rare(pick(['16001', '7', ' 310 ']), ['123456', '']),
    typeDeclaration: rare(pick(['N', 'C']), ['n', '']),
  };
  const annee = rare(2020 + Math.floor(next() * 8), [1999, 10000]);
  const count = Math.floor(next() * 40);
  oddness = 0.004;
  const lines: DeclarationLine[] = [];
  let lineIndex = 0;
  for (let i = 0; i < count; i++) {
    lineIndex += 1 + Math.floor(next() * 2);
    const quarter = () => {
      const months = rare(Math.floor(next() * 4), [4, 1000, -1]);
      const centimes = rare(months === 0 ? 0 : Math.floor(next() * 40_000_000), [-5, 10_000_000_000, 9_999_999_999]);
      return [months, centimes] as const;
    };
    const [j1, s1] = quarter();
    const [j2, s2] = quarter();
    const [j3, s3] = quarter();
    const [j4, s4] = quarter();
    const line: DeclarationLine = {
      lineIndex,
      empIndex: lineIndex + 3,
      nas: rare(next() < 0.9 ? digits(12) : `${digits(2)} ${digits(10)}`, [digits(10), digits(13), '']),
      nom: rare(pick(names), ['بن علي', '  ']),
      prenom: rare(pick(names), ['Strauß', '']),
      unite: 'M',
      t1Jours: j1,
      t2Jours: j2,
      t3Jours: j3,
      t4Jours: j4,
      t1SalaireCent: s1,
      t2SalaireCent: s2,
      t3SalaireCent: s3,
      t4SalaireCent: s4,
    };
    const birth = rare<string | undefined>(pick(dates), [undefined, '31/04/1985', '1985/03/15']);
    if (birth !== undefined) line.dateNaissance = birth;
    if (next() < 0.5) line.dateEntree = rare(pick(dates), ['bientôt']);
    if (next() < 0.2) line.dateSortie = rare(pick(dates), ['32/01/2024']);
    if (next() < 0.7) line.observation = pick(['Comptable', 'Ingénieur génie civil', 'محاسب', 'Chef\tde chantier']);
    lines.push(line);
  }
  return { form, annee, lines };
}

describe('dasFilePair against an independent reading of the layout', () => {
  it('writes the same bytes, and refuses the same declarations, on 1,000 generated ones', () => {
    let written = 0;
    for (let seed = 1; seed <= 1000; seed++) {
      const { form, annee, lines } = generated(seed);
      const expected = independentPair(form, annee, lines);
      const pair = dasFilePair(form, annee, lines);
      expect(pair.files, `seed ${seed}`).toEqual(expected);
      if (expected) written++;
    }
    // Both kinds of outcome must be well represented for the comparison to mean anything.
    expect(written).toBeGreaterThan(200);
    expect(written).toBeLessThan(800);
  }, 120_000);
});
