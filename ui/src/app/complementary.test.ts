import { describe, expect, it } from 'vitest';
import { signal } from '@preact/signals';
import { buildPack, cnasKey, linesFromPack, type EmployeeRecord, type ScanResult } from '../domain';
import type { FiledDeclaration } from '../clients/filed';
import type { Platform } from '../platform/bridge';
import { FilingModel } from './filing';
import { WorkflowModel } from './model';
import type { SavedDeclaration } from './savedDeclarations';

const S = 9_000_000;
const YEAR = 2024;

/** An employee paid `salaries` in the four quarters, with a number whose key is right. */
function employee(n: number, salaries: readonly number[] = [S, S, S, S]): EmployeeRecord {
  const base = `85${String(n).padStart(8, '0')}`;
  return {
    matricule: String(n).padStart(5, '0'),
    nom: `NOM${n}`,
    prenom: `PRENOM${n}`,
    nas: `${base}${String(cnasKey(base)).padStart(2, '0')}`,
    naissance: '1985-03-15',
    entree: '2015-01-01',
    sortie: '',
    fonction: 'AGENT',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: { [String(YEAR)]: salaries.map((centimes) => ({ months: centimes > 0 ? 3 : 0, centimes })) },
  };
}

function scanOf(employees: EmployeeRecord[]): ScanResult {
  return {
    company: {
      matricule: '1612345678',
      raisonSociale: 'SARL ATLAS',
      adresse: 'ALGER',
      centrePayeur: '16001',
      anneeCloture: YEAR,
    },
    employees,
    years: [YEAR],
    warnings: [],
    stats: { paiesRecords: employees.length * 12, periodsSkipped: 0, employeesWithSalary: employees.length },
  } as ScanResult;
}

/** A platform that reads the scan in `current`, saves where asked and keeps what it wrote. */
function fakePlatform(current: { scan: ScanResult }) {
  const written = new Map<string, Uint8Array>();
  const asked: string[] = [];
  const platform: Platform = {
    pickFolder: () => Promise.resolve('/paie/D1'),
    scanFolder: () => Promise.resolve(structuredClone(current.scan)),
    pickSaveTarget(defaultPath) {
      asked.push(defaultPath);
      const name = defaultPath.slice(defaultPath.lastIndexOf('/') + 1);
      return Promise.resolve(`/out/${name}`);
    },
    writeFile(path, bytes) {
      written.set(path, bytes);
      return Promise.resolve();
    },
  };
  return { platform, written, asked };
}

/** The workflow and filing models over a folder, with the normal declaration filed from `filedScan`. */
async function setup(filedScan: ScanResult | null, todayScan: ScanResult) {
  const current = { scan: todayScan };
  const fake = fakePlatform(current);
  const wf = new WorkflowModel({ platform: fake.platform, currentYear: YEAR });
  const filed = signal<FiledDeclaration | null>(null);
  const filing = new FilingModel({ wf, filed });
  const told: SavedDeclaration[] = [];
  wf.onDeclarationSaved((s) => told.push(s));
  if (filedScan !== null) {
    current.scan = filedScan;
    await wf.pickFolder();
    const { pack } = buildPack(wf.form.value, YEAR, wf.lines.value);
    filed.value = {
      year: YEAR,
      kind: 'pack',
      at: Date.UTC(2025, 0, 20, 9, 30),
      files: [{ path: '/out/n.quartalopack', sha256: 'ab'.repeat(32) }],
      lines: linesFromPack(pack),
    };
    current.scan = todayScan;
  }
  await wf.pickFolder();
  expect(wf.errors.value).toEqual([]);
  return { wf, filing, filed, told, ...fake };
}

describe('the complementary declaration as the export step offers it', () => {
  const filedStaff = [employee(1), employee(2), employee(3)];

  it.each([
    ['no normal declaration filed', null, filedStaff, 'unfiled', []],
    ['the same folder again', filedStaff, filedStaff, 'nothing', []],
    [
      'two hires, one raise, one leaver',
      filedStaff,
      [employee(1), employee(2, [S, S, S, S + 50_000]), employee(4, [0, 0, S, S]), employee(5, [0, 0, 0, S])],
      'offered',
      [
        ['00002', 'changed', S * 4 + 50_000],
        ['00004', 'added', S * 2],
        ['00005', 'added', S],
      ],
    ],
  ] as const)('%s: %s', async (_, filed, today, state, expected) => {
    const m = await setup(filed === null ? null : scanOf([...filed]), scanOf([...today]));
    const offer = m.filing.complementary.offer.value;
    expect(offer.state).toBe(state);
    // Only a declaration that differs from the filed one warns that a normal save would replace it.
    expect(m.filing.complementary.alreadyFiled.value?.at ?? null).toBe(
      state === 'offered' ? Date.UTC(2025, 0, 20, 9, 30) : null,
    );
    const rows = offer.state === 'offered' ? offer.rows : [];
    expect(
      rows.map((r) => [
        r.employee?.matricule,
        r.reason,
        r.line.t1SalaireCent + r.line.t2SalaireCent + r.line.t3SalaireCent + r.line.t4SalaireCent,
      ]),
    ).toEqual(expected);
    // Numbered again from 0, the totals only of what it holds, and of type C.
    const declaration = m.filing.complementary.declaration.value;
    expect(declaration.lines.map((l) => l.lineIndex)).toEqual(expected.map((_, i) => i));
    expect(declaration.yearTotalCent).toBe(expected.reduce((sum, [, , cent]) => sum + cent, 0));
    expect(declaration.employer.typeDeclaration).toBe('C');
    // The declaration on screen is still the normal one.
    expect(m.wf.declaration.value.employer.typeDeclaration).toBe('N');
  });

  it('writes a type C pack and DAS pair of exactly its employees, and tells that they are complementary', async () => {
    const m = await setup(scanOf(filedStaff), scanOf([...filedStaff, employee(4), employee(5, [0, 0, S, 0])]));
    await m.filing.exportComplementaryPack();
    await m.filing.exportComplementaryDas();
    expect(m.asked).toEqual([
      '/paie/D1/DAS-2024-SARL-ATLAS-1612345678-complementaire.quartalopack',
      // Where this client's pack was just saved.
      '/out/D24E1612345678.TXT',
    ]);
    const pack = JSON.parse(
      new TextDecoder().decode(m.written.get('/out/DAS-2024-SARL-ATLAS-1612345678-complementaire.quartalopack')),
    ) as { company: { typeDeclaration: string }; employees: { nom: string }[] };
    expect(pack.company.typeDeclaration).toBe('C');
    expect(pack.employees.map((e) => e.nom)).toEqual(['NOM4', 'NOM5']);

    const header = new TextDecoder().decode(m.written.get('/out/D24E1612345678.TXT'));
    const detail = new TextDecoder().decode(m.written.get('/out/D24S1612345678.TXT')).split('\r\n');
    expect(header.slice(10, 11)).toBe('C');
    expect(header.slice(210, 216).trim()).toBe('2');
    expect(header.slice(194, 210).trim()).toBe(String(S * 4 + S));
    expect(detail.map((r) => [r.slice(14, 20).trim(), r.slice(32, 57).trim()])).toEqual([
      ['1', 'NOM4'],
      ['2', 'NOM5'],
    ]);
    expect(m.told.map((s) => [s.kind, s.form.typeDeclaration, s.lines.length])).toEqual([
      ['pack', 'C', 2],
      ['das', 'C', 2],
    ]);
    expect(m.filing.complementary.pack.saveState.value).toBe('saved');
    expect(m.filing.complementary.das.dasSaved.value?.headerPath).toBe('/out/D24E1612345678.TXT');

    // The normal pair written over the same names takes the place of the complementary one.
    await m.filing.exportDas();
    expect(m.filing.dasSaved.value?.headerPath).toBe('/out/D24E1612345678.TXT');
    expect(m.filing.complementary.das.dasSaved.value).toBeNull();
    expect(m.told.at(-1)?.form.typeDeclaration).toBe('N');
  });

  it('prints what it completes, and only for a complementary declaration with something in it', async () => {
    const m = await setup(scanOf(filedStaff), scanOf([...filedStaff, employee(4)]));
    m.filing.startPrint('complementary');
    const summary = m.filing.summary.value!;
    expect(summary.typeDeclaration).toBe('C');
    expect(summary.rows.map((r) => [r.number, r.nom])).toEqual([[1, 'NOM4']]);
    expect(summary.completes).toEqual({
      at: Date.UTC(2025, 0, 20, 9, 30),
      kind: 'pack',
      files: [{ name: 'n.quartalopack', sha256: 'ab'.repeat(32) }],
      added: 1,
      changed: 0,
    });
    expect(summary.documentName).toBe('DAS-2024-SARL-ATLAS-complementaire-recapitulatif');
    m.filing.endPrint();
    m.filing.startPrint();
    expect(m.filing.summary.value?.completes).toBeNull();
    expect(m.filing.summary.value?.rows.length).toBe(4);
  });

  it('prints the comparison with the returns typed for the year, as the export step shows it', async () => {
    const m = await setup(scanOf(filedStaff), scanOf([...filedStaff, employee(4)]));
    m.filing.startPrint();
    // Nothing typed: no comparison on paper.
    expect(m.filing.summary.value?.dac).toBeNull();
    m.filing.endPrint();
    m.wf.setDacQuarter(0, 4 * S);
    m.wf.setDacQuarter(2, 4 * S - 12_345);
    m.filing.startPrint();
    expect(m.filing.summary.value?.dac).toEqual([
      { quarter: 0, declared: 4 * S, dac: 4 * S, difference: 0 },
      { quarter: 1, declared: 4 * S, dac: null, difference: null },
      { quarter: 2, declared: 4 * S, dac: 4 * S - 12_345, difference: 12_345 },
      { quarter: 3, declared: 4 * S, dac: null, difference: null },
    ]);
    // The returns cover the whole year, not what the complementary declaration adds.
    m.filing.endPrint();
    m.filing.startPrint('complementary');
    expect(m.filing.summary.value?.dac).toBeNull();
  });
});
