import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { buildPack, compactPackText, packFile } from './pack';
import type { DeclarationLine, DeclarationPack, EmployerForm } from './types';

const FORM: EmployerForm = {
  matriculeEmployeur: '0123456789',
  raisonSociale: 'SARL "Atlas" \\ Fils',
  adresse: '12 rue Didouche\nAlger',
  centrePayeur: ' 16001 ',
  typeDeclaration: '',
};

const ZERO_QUARTERS = {
  t1Jours: 0,
  t2Jours: 0,
  t3Jours: 0,
  t4Jours: 0,
  t1SalaireCent: 0,
  t2SalaireCent: 0,
  t3SalaireCent: 0,
  t4SalaireCent: 0,
};

const LINES: DeclarationLine[] = [
  {
    lineIndex: 0,
    empIndex: 0,
    nas: '12 3456 7890 29',
    nom: 'Benali',
    prenom: 'Éloïse',
    dateNaissance: '15/03/1985',
    observation: 'Comptable',
    unite: 'M',
    ...ZERO_QUARTERS,
    t1Jours: 3,
    t1SalaireCent: 6_000_000,
    t2Jours: 2,
    t3SalaireCent: 150_000,
  },
  {
    lineIndex: 2,
    empIndex: 5,
    nas: '850123456738',
    nom: 'بن علي',
    prenom: 'Ctrl\u0001\u001f\u007f/\u2028\b\t\f\r',
    dateNaissance: '00/00/1990',
    dateEntree: '01/02/2021',
    dateSortie: '30/09/2024',
    unite: 'M',
    ...ZERO_QUARTERS,
    t3Jours: 3,
    t3SalaireCent: 7_500_000,
  },
];

// Written out by hand; its digest was taken with sha256sum.
const COMPACT =
  String.raw`{"format":"quartalo-pack","version":1,"annee":2024,"company":{"matriculeEmployeur":"0123456789","raisonSociale":"SARL \"Atlas\" \\ Fils","adresse":"12 rue Didouche\nAlger","centrePayeur":" 16001 ","typeDeclaration":"N"},"employees":[{"nas":"12 3456 7890 29","nom":"Benali","prenom":"Éloïse","dateNaissance":"15/03/1985","dateEntree":"","dateSortie":"","unite":"M","fonction":"Comptable","quarters":{"1":{"jours":"3","salaire":"60000.00"},"2":{"jours":"2","salaire":"0.00"},"3":{"jours":"0","salaire":"1500.00"}}},{"nas":"850123456738","nom":"بن علي","prenom":"Ctrl\u0001\u001f` +
  '\u007f/\u2028' +
  String.raw`\b\t\f\r","dateNaissance":"00/00/1990","dateEntree":"01/02/2021","dateSortie":"30/09/2024","unite":"M","fonction":"","quarters":{"3":{"jours":"3","salaire":"75000.00"}}}]}`;
const DIGEST = 'ee04e4d18e76e43551cc9254b2e9389fd491bdc7ae6ab5f4761c507cb5c6e98d';

const FILE = [
  '{',
  '  "format": "quartalo-pack",',
  '  "version": 1,',
  '  "annee": 2024,',
  '  "company": {',
  '    "matriculeEmployeur": "0123456789",',
  String.raw`    "raisonSociale": "SARL \"Atlas\" \\ Fils",`,
  String.raw`    "adresse": "12 rue Didouche\nAlger",`,
  '    "centrePayeur": " 16001 ",',
  '    "typeDeclaration": "N"',
  '  },',
  '  "employees": [',
  '    {',
  '      "nas": "12 3456 7890 29",',
  '      "nom": "Benali",',
  '      "prenom": "Éloïse",',
  '      "dateNaissance": "15/03/1985",',
  '      "dateEntree": "",',
  '      "dateSortie": "",',
  '      "unite": "M",',
  '      "fonction": "Comptable",',
  '      "quarters": {',
  '        "1": {',
  '          "jours": "3",',
  '          "salaire": "60000.00"',
  '        },',
  '        "2": {',
  '          "jours": "2",',
  '          "salaire": "0.00"',
  '        },',
  '        "3": {',
  '          "jours": "0",',
  '          "salaire": "1500.00"',
  '        }',
  '      }',
  '    },',
  '    {',
  '      "nas": "850123456738",',
  '      "nom": "بن علي",',
  // The escapes as JSON writes them, then DEL and U+2028 as they are.
  `${String.raw`      "prenom": "Ctrl\u0001\u001f`}\u007f/\u2028${String.raw`\b\t\f\r",`}`,
  '      "dateNaissance": "00/00/1990",',
  '      "dateEntree": "01/02/2021",',
  '      "dateSortie": "30/09/2024",',
  '      "unite": "M",',
  '      "fonction": "",',
  '      "quarters": {',
  '        "3": {',
  '          "jours": "3",',
  '          "salaire": "75000.00"',
  '        }',
  '      }',
  '    }',
  '  ],',
  `  "signature": "${DIGEST}"`,
  '}',
].join('\n');

const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

describe('buildPack', () => {
  it('builds the pack and its file name', () => {
    const { pack, fileName } = buildPack(FORM, 2024, LINES);
    expect(fileName).toBe('quartalopack-2024-0123456789.quartalopack');
    expect(compactPackText(pack)).toBe(COMPACT);
    expect(Object.keys(pack)).toEqual(['format', 'version', 'annee', 'company', 'employees']);
  });

  it.each([
    ['', 'N'],
    ['C', 'C'],
    ['c', 'c'],
  ])('writes the declaration type %j as %j', (typeDeclaration, written) => {
    const form: EmployerForm = { ...FORM, typeDeclaration };
    expect(buildPack(form, 2024, []).pack.company.typeDeclaration).toBe(written);
  });

  it.each([
    ['no duration and no salary: absent', { t1Jours: 0, t1SalaireCent: 0 }, undefined],
    ['months without salary', { t1Jours: 2, t1SalaireCent: 0 }, { jours: '2', salaire: '0.00' }],
    ['salary without months', { t1Jours: 0, t1SalaireCent: 7 }, { jours: '0', salaire: '0.07' }],
    ['a negative salary with months', { t1Jours: 1, t1SalaireCent: -250 }, { jours: '1', salaire: '-2.50' }],
    ['a negative salary alone: absent', { t1Jours: 0, t1SalaireCent: -250 }, undefined],
  ])('quarter with %s', (_name, patch, quarter) => {
    const line = { ...LINES[0]!, ...ZERO_QUARTERS, ...patch };
    expect(buildPack(FORM, 2024, [line]).pack.employees[0]?.quarters['1']).toStrictEqual(quarter);
  });

  it('keeps only the third quarter of a line paid in the third quarter alone', () => {
    const line = { ...LINES[0]!, ...ZERO_QUARTERS, t3SalaireCent: 100 };
    expect(Object.keys(buildPack(FORM, 2024, [line]).pack.employees[0]!.quarters)).toEqual(['3']);
  });

  it.each([[2024.5], [NaN]])('refuses the year %s', (annee) => {
    expect(() => buildPack(FORM, annee, LINES)).toThrow(RangeError);
  });
});

describe('packFile', () => {
  it('signs the compact text and writes the indented file byte for byte', async () => {
    const { pack } = buildPack(FORM, 2024, LINES);
    expect(createHash('sha256').update(COMPACT, 'utf8').digest('hex')).toBe(DIGEST);
    const { signature, bytes } = await packFile(pack);
    expect(signature).toBe(DIGEST);
    expect(new TextDecoder().decode(bytes)).toBe(FILE);
    expect(bytes).toEqual(utf8(FILE));
  });

  it('writes Arabic and accented letters as UTF-8, never as escapes', async () => {
    const { bytes } = await packFile(buildPack(FORM, 2024, LINES).pack);
    const text = new TextDecoder().decode(bytes);
    expect(text).toContain('"nom": "بن علي"');
    expect(text).not.toMatch(/\\u(?!00[01][0-9a-f])/);
    expect(bytes.slice(0, 3)).not.toEqual(new Uint8Array([0xef, 0xbb, 0xbf]));
  });

  it('gives identical bytes for the same data', async () => {
    const a = await packFile(buildPack(FORM, 2024, LINES).pack);
    const b = await packFile(
      buildPack(
        { ...FORM },
        2024,
        LINES.map((l) => ({ ...l })),
      ).pack,
    );
    expect(b.bytes).toEqual(a.bytes);
  });

  it('signs the members in their order whatever order the object was built in, and never an old signature', async () => {
    const { pack } = buildPack(FORM, 2024, LINES);
    const shuffled = {
      signature: 'stale',
      employees: pack.employees.map(({ quarters, nas, ...rest }) => ({ quarters, ...rest, nas })),
      company: { ...pack.company },
      annee: pack.annee,
      version: pack.version,
      format: pack.format,
    } as unknown as DeclarationPack;
    const { signature, bytes } = await packFile(shuffled);
    expect(signature).toBe(DIGEST);
    expect(new TextDecoder().decode(bytes)).toBe(FILE);
  });

  it('writes empty lists and objects on one line', async () => {
    const empty = buildPack(FORM, 2024, []).pack;
    const withoutQuarters = buildPack(FORM, 2024, [{ ...LINES[0]!, ...ZERO_QUARTERS }]).pack;
    expect(new TextDecoder().decode((await packFile(empty)).bytes)).toContain('\n  "employees": [],\n');
    expect(new TextDecoder().decode((await packFile(withoutQuarters)).bytes)).toContain('\n      "quarters": {}\n');
  });

  it('starts with a brace and a newline and ends on the signature and a bare brace', async () => {
    const text = new TextDecoder().decode((await packFile(buildPack(FORM, 2024, LINES).pack)).bytes);
    expect(text.startsWith('{\n')).toBe(true);
    expect(text.endsWith(`\n  "signature": "${DIGEST}"\n}`)).toBe(true);
  });
});
