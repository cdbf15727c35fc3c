import { describe, expect, it } from 'vitest';
import { arabicNameKey, type EmployeeRecord, type ScanResult } from '../domain';
import type { ClientFile } from '../clients/clientFile';
import { createClientModel } from '../clients/model';
import { personOf } from '../clients/identity';
import { emptyWork, type KeptCorrection, type OpenedClient, type YearChanges } from '../clients/types';
import type { Platform } from '../platform/bridge';
import { LatinNamesModel } from './latinNames';
import { WorkflowModel } from './model';

const PAID = { months: 3, centimes: 9_000_000 };

function employee(matricule: string, nom: string, prenom: string, naissance: string): EmployeeRecord {
  return {
    matricule,
    nom,
    prenom,
    nas: '',
    naissance,
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: { '2025': [PAID, PAID, PAID, PAID] },
  };
}

const SCAN: ScanResult = {
  company: { matricule: '1612345678', raisonSociale: 'SARL A', adresse: '', centrePayeur: '1602', anneeCloture: 2025 },
  employees: [
    employee('M1', 'بن علي', 'محمد', '1985-03-15'),
    employee('M2', 'حداد', 'محمد', '1990-01-02'),
    employee('M3', 'سليماني', 'KARIM', '1979-06-30'),
    employee('M4', 'SAIDI', 'ALI', '1988-08-08'),
  ],
  years: [2025],
  warnings: [],
  stats: { paiesRecords: 4, periodsSkipped: 0, employeesWithSalary: 4 },
};

/** A client file in memory that answers every command at once and keeps what it is sent. */
function memoryFile(opened: Omit<OpenedClient, 'client' | 'notice'>) {
  const saved: YearChanges[] = [];
  const file: ClientFile = {
    open: async () => ({
      ...opened,
      client: { id: 1, employer: '1612345678', folder: '/paie/A', name: 'SARL A', addedAt: 0, readAt: 0 },
      notice: null,
    }),
    list: async () => ({ clients: [], notice: null }),
    add: async () => [],
    save: async (_client, _year, changes) => void saved.push(changes),
    record: async () => undefined,
    fileDeclaration: async (_client, _year, filed) => ({ ...filed, at: 0 }),
    remove: async () => undefined,
    exportClient: async () => false,
    importClient: async () => false,
    pickFolder: async () => null,
    readDacFile: async () => null,
  };
  return { file, saved };
}

const idle: Platform = {
  pickFolder: async () => '/paie/A',
  scanFolder: async () => SCAN,
  pickSaveTarget: async () => null,
  writeFile: async () => undefined,
};

async function setup(opened: Omit<OpenedClient, 'client' | 'notice'>) {
  const wf = new WorkflowModel({ platform: idle, currentYear: 2025 });
  const names = new LatinNamesModel({ wf, invoke: async () => null });
  const { file, saved } = memoryFile(opened);
  const clients = createClientModel({ file, wf, names, settleMs: 0 });
  await wf.pickFolder();
  await expect.poll(() => clients.client.value?.id).toBe(1);
  return { wf, names, clients, saved };
}

const lastYear = (corrections: Omit<KeptCorrection, 'at'>[]) => ({
  ...emptyWork(2024),
  corrections: corrections.map((c) => ({ ...c, at: 1 })),
});

describe('the names list with the client file', () => {
  it('proposes last year’s form for the same person, then the names learned in any client, then the table, then a guess', async () => {
    const m1 = SCAN.employees[0]!;
    const { names } = await setup({
      work: emptyWork(2025),
      previous: lastYear([
        { matricule: 'M1', field: 'prenom', value: 'MOHAMMED', scanned: 'محمد', person: personOf(m1) },
        // The same matricule last year was someone else: brings nothing.
        { matricule: 'M2', field: 'nom', value: 'HADDED', scanned: 'حداد', person: '|2001-01-01' },
      ]),
      learned: { [arabicNameKey('محمد')]: 'MUHAMMAD', [arabicNameKey('حداد')]: 'Haddad', bad: 'بن' },
    });
    const [p1, p2, p3] = names.proposals.value;
    expect(p1!.prenom).toEqual({ value: 'MOHAMMED', source: 'person', guess: false });
    expect(p1!.nom).toEqual({ value: 'BENALI', source: 'table', guess: false });
    expect(p2!.prenom).toEqual({ value: 'MUHAMMAD', source: 'learned', guess: false });
    expect(p2!.nom).toEqual({ value: 'HADDAD', source: 'learned', guess: false });
    expect(p3!.nom).toMatchObject({ source: 'rule', guess: true });
    expect(p3!.prenom).toBeNull();
    expect(names.total.value).toBe(5);
  });

  it('keeps what is accepted as corrections and the learned forms for every client; undoing keeps what was learned', async () => {
    const { wf, names, clients, saved } = await setup({ work: emptyWork(2025), previous: emptyWork(2024) });
    await clients.flush();
    saved.length = 0;

    // Every proposal but the guess, then the guess typed over and accepted.
    expect(names.acceptAll()).toBe(2);
    expect(names.left.value).toBe(1);
    names.type('M3', 'nom', 'Slimani');
    expect(names.accept(2)).toBe(true);
    expect(names.left.value).toBe(0);
    expect(wf.corrections.value.get('M3')).toEqual({ nom: 'SLIMANI' });
    await clients.flush();
    const sent = saved.flatMap((c) => c.corrections ?? []).map((c) => [c.matricule, c.field, c.value]);
    expect(sent).toEqual(
      expect.arrayContaining([
        ['M1', 'nom', 'BENALI'],
        ['M1', 'prenom', 'MOHAMED'],
        ['M2', 'nom', 'HADDAD'],
        ['M2', 'prenom', 'MOHAMED'],
        ['M3', 'nom', 'SLIMANI'],
      ]),
    );
    const learned = new Map(saved.flatMap((c) => c.learned ?? []).map((n) => [n.arabic, n.latin]));
    expect(learned.get(arabicNameKey('سليماني'))).toBe('SLIMANI');
    expect(learned.get(arabicNameKey('حداد'))).toBe('HADDAD');

    // Undone: the names as read come back and the correction is forgotten; what was learned stays.
    saved.length = 0;
    names.undo(2);
    expect(wf.corrections.value.has('M3')).toBe(false);
    expect(names.left.value).toBe(1);
    await clients.flush();
    expect(saved.flatMap((c) => c.corrections ?? [])).toEqual([
      { matricule: 'M3', field: 'nom', value: null, scanned: '', person: '' },
    ]);
    expect(saved.some((c) => c.learned !== undefined)).toBe(false);
    expect(names.proposals.value[2]!.nom).toEqual({ value: 'SLIMANI', source: 'learned', guess: false });
  });

  it('refuses a line whose text the files cannot write, and takes nothing of it', async () => {
    const { wf, names } = await setup({ work: emptyWork(2025), previous: emptyWork(2024) });
    names.type('M1', 'nom', 'بن علي');
    expect(names.accept(0)).toBe(false);
    expect(names.invalid.value.get('M1')).toEqual(['nom']);
    expect(wf.corrections.value.has('M1')).toBe(false);
    names.dropDraft('M1');
    expect(names.invalid.value.size).toBe(0);
    expect(names.accept(0)).toBe(true);
  });

  it('imports a names list: what it takes becomes corrections, a name given as read stays uncorrected', async () => {
    const { wf, names } = await setup({ work: emptyWork(2025), previous: emptyWork(2024) });
    const read = names.importText(
      [
        'matricule;nom;prénom;nom latin;prénom latin',
        'M1;;;Ben Ali;Mohamed',
        'M4;;;SAIDI;ALI',
        'M9;;;X;Y',
        'M3;;;سليماني;',
      ].join('\r\n'),
    );
    expect(read.taken.map((t) => t.matricule)).toEqual(['M1', 'M4']);
    expect(read.refused.map((r) => [r.line, r.reason])).toEqual([
      [4, 'unknownMatricule'],
      [5, 'invalidNom'],
    ]);
    expect(names.importReport.value).toMatchObject({ taken: 2 });
    expect(wf.corrections.value.get('M1')).toEqual({ nom: 'BEN ALI', prenom: 'MOHAMED' });
    expect(wf.corrections.value.has('M4')).toBe(false);
  });
});
