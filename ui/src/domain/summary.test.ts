import { describe, expect, it } from 'vitest';
import { nasCorrections, typedCorrections } from './summary';
import type { EmployeeRecord, ScanResult } from './types';

function employee(matricule: string, patch: Partial<EmployeeRecord> = {}): EmployeeRecord {
  return {
    matricule,
    nom: 'إبراهيمي',
    prenom: 'نادية',
    nas: '850123450012',
    naissance: '',
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: {},
    ...patch,
  };
}

const scan: ScanResult = {
  company: null,
  employees: [employee('00007'), employee('00041', { nom: 'FERHAT', prenom: 'Hamza', naissance: '1980-02-01' })],
  years: [2024],
  warnings: [],
  stats: { paiesRecords: 0, periodsSkipped: 0, employeesWithSalary: 0 },
};

describe('corrections listed on the summary', () => {
  it('lists each typed field that differs from the scan, in the scan order', () => {
    const typed = new Map([
      ['00041', { naissance: '01/02/1980', prenom: 'Hamza' }],
      ['00007', { nom: 'BRAHIMI', prenom: 'Nadia', naissance: '' }],
      ['99999', { nom: 'ABSENT' }],
    ]);
    expect(typedCorrections(scan, typed)).toEqual([
      { matricule: '00007', field: 'nom', before: 'إبراهيمي', after: 'BRAHIMI' },
      { matricule: '00007', field: 'prenom', before: 'نادية', after: 'Nadia' },
      { matricule: '00041', field: 'dateNaissance', before: '1980-02-01', after: '01/02/1980' },
    ]);
  });

  it('lists number corrections apart, and nothing without a scan', () => {
    const numbers = new Map([
      ['00041', '901122334451'],
      ['00007', '850123450012'],
    ]);
    expect(nasCorrections(scan, numbers)).toEqual([
      { matricule: '00041', field: 'nas', before: '850123450012', after: '901122334451' },
    ]);
    expect(typedCorrections(null, new Map([['00007', { nom: 'X' }]]))).toEqual([]);
  });
});
