import { describe, expect, it } from 'vitest';
import type { EmployeeRecord, PackEmployee, ScanResult } from '../domain';
import type { Platform } from '../platform/bridge';
import { WorkflowModel } from '../app/model';
import type { ClientFile } from './clientFile';
import { createClientModel } from './model';
import { emptyWork, type KeptFiled, type OpenedClient } from './types';

const PAID = { months: 3, centimes: 9_000_000 };

function employee(matricule: string, nom: string, nas: string): EmployeeRecord {
  return {
    matricule,
    nom,
    prenom: 'ALI',
    nas,
    naissance: '1985-03-15',
    entree: '2019-01-01',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: { '2025': [PAID, PAID, PAID, PAID] },
  };
}

// The folder holds 2025 only: last year can come from the client file alone.
const SCAN: ScanResult = {
  company: { matricule: '1612345678', raisonSociale: 'SARL A', adresse: '', centrePayeur: '1602', anneeCloture: 2025 },
  employees: [employee('M1', 'SAIDI', '851234567826')],
  years: [2025],
  warnings: [],
  stats: { paiesRecords: 4, periodsSkipped: 0, employeesWithSalary: 1 },
};

function packed(nom: string, nas: string): PackEmployee {
  const quarter = { jours: '3', salaire: '90000.00' };
  return {
    nas,
    nom,
    prenom: 'ALI',
    dateNaissance: '1985-03-15',
    dateEntree: '2019-01-01',
    dateSortie: '',
    unite: 'M',
    fonction: '',
    quarters: { '1': quarter, '2': quarter, '3': quarter, '4': quarter },
  };
}

function fileOpening(opened: Omit<OpenedClient, 'client' | 'notice'>): ClientFile {
  return {
    open: async () => ({
      ...opened,
      client: { id: 1, employer: '1612345678', folder: '/paie/A', name: 'SARL A', addedAt: 0, readAt: 0 },
      notice: null,
    }),
    list: async () => ({ clients: [], notice: null }),
    add: async () => [],
    save: async () => undefined,
    record: async () => undefined,
    fileDeclaration: async (_client, _year, filed) => ({ ...filed, at: 0 }),
    remove: async () => undefined,
    exportClient: async () => false,
    importClient: async () => false,
    pickFolder: async () => null,
    readDacFile: async () => null,
  };
}

const platform: Platform = {
  pickFolder: async () => '/paie/A',
  scanFolder: async () => SCAN,
  pickSaveTarget: async () => null,
  writeFile: async () => undefined,
};

async function opened(previousFiled: KeptFiled | null) {
  const wf = new WorkflowModel({ platform, currentYear: 2025 });
  const file = fileOpening({ work: emptyWork(2025), previous: { ...emptyWork(2024), filed: previousFiled } });
  const clients = createClientModel({ file, wf, settleMs: 0 });
  await wf.pickFolder();
  await expect.poll(() => clients.client.value?.id).toBe(1);
  return wf;
}

describe('last year as the client file kept it', () => {
  it('compares this year with the declaration filed last year when the folder no longer holds that year', async () => {
    const wf = await opened({
      kind: 'das',
      at: 1,
      files: [],
      employees: [packed('SAIDI', '851234567826'), packed('KACI', '900101000154')],
    });
    await expect.poll(() => wf.savedPrevious.value?.year).toBe(2024);
    const absent = wf.warnings.value.filter((w) => w.code === 'YEAR_EMPLOYEE_ABSENT');
    expect(absent).toHaveLength(1);
    expect(absent[0]!.message).toContain('KACI');
    // Its place is last year's reading, not this folder's rows.
    expect(absent[0]!.rowHint).toBeUndefined();
  });

  it('compares nothing without a filed declaration', async () => {
    const wf = await opened(null);
    expect(wf.savedPrevious.value).toBeNull();
    expect(wf.warnings.value.some((w) => w.code.startsWith('YEAR_'))).toBe(false);
  });
});
