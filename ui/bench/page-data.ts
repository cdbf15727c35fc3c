// A large synthetic folder result for the page benchmark: 5,000 employees over
// three years, with a few missing numbers and names so the issue lists are not empty.
import type { EmployeeRecord, QuarterTotals, ScanResult } from '../src/domain';

const FAMILY = ['BENALI', 'HADJ', 'SAIDI', 'KACI', 'OULD ALI', 'MEZIANE', 'DJABRI', 'BOUZID', 'CHERIF', 'AMRANI'];
const GIVEN = ['Karim', 'Amina', 'Yacine', 'Lina', 'Mourad', 'Rania', 'Sofiane', 'Nadia', 'Hichem', 'Samira'];
const JOBS = ['Comptable', 'Chauffeur', 'Agent d’entretien', 'Technicien', 'Commercial', 'Magasinier'];

function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function withKey(base: string): string {
  const d = [...base].map(Number);
  const sum = 2 * (d[0]! + d[2]! + d[4]! + d[6]! + d[8]!) + (d[1]! + d[3]! + d[5]! + d[7]! + d[9]!);
  const key = 99 - sum;
  return key >= 1 ? base + String(key).padStart(2, '0') : base;
}

/** A deterministic folder result of `count` employees. */
export function largeScan(count: number): ScanResult {
  const random = rng(2024);
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
  const employees: EmployeeRecord[] = [];
  for (let i = 0; i < count; i += 1) {
    const birthYear = 1960 + Math.floor(random() * 40);
    const base = String(birthYear % 100).padStart(2, '0') + String(Math.floor(random() * 1e8)).padStart(8, '0');
    const years: Record<string, QuarterTotals[]> = {};
    for (const year of [2022, 2023, 2024]) {
      years[String(year)] = [0, 1, 2, 3].map(() => ({
        months: 3,
        centimes: 6_000_000 + Math.floor(random() * 30_000_000),
      }));
    }
    employees.push({
      matricule: String(i + 1).padStart(5, '0'),
      nom: pick(FAMILY),
      prenom: i % 97 === 0 ? '' : pick(GIVEN),
      nas: i % 53 === 0 ? '' : withKey(base),
      naissance: `${String(1 + Math.floor(random() * 28)).padStart(2, '0')}/0${1 + Math.floor(random() * 9)}/${birthYear}`,
      entree: '01/01/2015',
      sortie: '',
      fonction: pick(JOBS),
      noCnas: i % 211 === 0,
      nasFixed: false,
      fromPaiesOnly: false,
      years,
    });
  }
  return {
    company: {
      matricule: '1612345678',
      raisonSociale: 'SARL Grande Entreprise',
      adresse: '1 boulevard du Front de Mer, Alger',
      centrePayeur: '1602',
      anneeCloture: 2024,
    },
    employees,
    years: [2024, 2023, 2022],
    warnings: [],
    stats: { paiesRecords: count * 36, periodsSkipped: 0, employeesWithSalary: count },
  };
}
