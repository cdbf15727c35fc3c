import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { ScanResult } from '../../src/domain';

const REPO = resolve(import.meta.dirname, '../../..');

/** The hand-made folder result: a few employees that trip the rules the page must show. */
export function smallScan(): ScanResult {
  return JSON.parse(readFileSync(resolve(import.meta.dirname, '../fixtures/scan-small.json'), 'utf8')) as ScanResult;
}

/**
 * What the program's own scan makes of the demo payroll folder. Before the scan tool
 * and the folder are built, the hand-made result stands in, and `real` says so.
 */
export function demoScan(): { scan: ScanResult; real: boolean; folder: string } {
  const tool = process.env['QUARTALO_SCAN_TOOL'] ?? resolve(REPO, 'build/quartalo-scan');
  const folder = resolve(REPO, 'samples/demo');
  if (!existsSync(tool) || !existsSync(folder)) return { scan: smallScan(), real: false, folder };
  const json = execFileSync(tool, [folder], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return { scan: JSON.parse(json) as ScanResult, real: true, folder };
}

/**
 * Two clients' folders written by the sample generator, the second with
 * `--second-company`: the same matricules name other people. Null before the
 * generator and the scan tool are built.
 */
export function twoCompanies(): { a: ScanResult; b: ScanResult } | null {
  const tool = process.env['QUARTALO_SCAN_TOOL'] ?? resolve(REPO, 'build/quartalo-scan');
  const maker = resolve(REPO, 'build/quartalo-make-sample');
  if (!existsSync(tool) || !existsSync(maker)) return null;
  const root = mkdtempSync(join(tmpdir(), 'quartalo-clients-'));
  try {
    const read = (name: string, extra: string[]) => {
      const folder = join(root, name);
      execFileSync(maker, [folder, ...extra]);
      return JSON.parse(execFileSync(tool, [folder], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })) as ScanResult;
    };
    return { a: read('A', []), b: read('B', ['--second-company']) };
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

/**
 * A folder whose employee file holds nobody its pay file names: every payee
 * comes from PAIES.DTA alone, without name, number or birth date (the shape
 * of a large employer's folder whose PERS0.DTA was cut short). Four errors each.
 */
export function unknownPayeesScan(count: number): ScanResult {
  const quarter = { months: 3, centimes: 9_000_000 };
  const employees = Array.from({ length: count }, (_, i) => ({
    matricule: String(i + 1).padStart(5, '0'),
    nom: '',
    prenom: '',
    nas: '',
    naissance: '',
    entree: '',
    sortie: '',
    fonction: '',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: true,
    years: { '2024': [quarter, quarter, quarter, quarter] },
  }));
  return {
    company: {
      matricule: '1612345678',
      raisonSociale: 'SARL Grande Entreprise',
      adresse: 'Alger',
      centrePayeur: '1602',
      anneeCloture: 2024,
    },
    employees,
    years: [2024],
    warnings: [`${count} matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.`],
    stats: { paiesRecords: count, periodsSkipped: 0, employeesWithSalary: count },
  };
}

/**
 * What the program's scan makes of a folder the sample generator writes with
 * `employees` employees (its fixed seed: about three in ten named in Arabic
 * letters). Null before the generator and the scan tool are built.
 */
export function sampleScan(employees: number): ScanResult | null {
  const tool = process.env['QUARTALO_SCAN_TOOL'] ?? resolve(REPO, 'build/quartalo-scan');
  const maker = resolve(REPO, 'build/quartalo-make-sample');
  if (!existsSync(tool) || !existsSync(maker)) return null;
  const root = mkdtempSync(join(tmpdir(), 'quartalo-sample-'));
  try {
    execFileSync(maker, [root, '--employees', String(employees)]);
    return JSON.parse(execFileSync(tool, [root], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })) as ScanResult;
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}
