// Figures for the page's recomputation on a large payroll: deriving the lines
// of a year and running every rule, as the page does on each change.
// Run with: npm run bench:domain
import { bench, describe } from 'vitest';
import {
  buildPack,
  cnasKey,
  crossCheckIssues,
  dasFilePair,
  deriveDeclarationLines,
  packFile,
  salaryMass,
  validateEmployer,
  validateLines,
  type EmployeeRecord,
  type EmployerForm,
  type QuarterTotals,
  type ScanResult,
} from '../src/domain';
import type { LearnedNames } from '../src/domain';
import { acceptRow, latinNameRows, namesCount, rowProposal, teachAll } from '../src/domain/latin/namesList';

const EMPLOYEES = 5000;
const YEARS = [2022, 2023, 2024];
const ANNEE = 2024;
const RUNS = 100;

// A small deterministic generator, so every run measures the same data.
function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/**
 * A payroll of `count` employees over three years. With `noisy` set, about a
 * third of the quarters fall below the SNMG and most numbers lack their key,
 * so every line carries several issues; otherwise numbers are whole and pay is
 * mostly sound, as in a well-kept payroll.
 */
function synthScan(count: number, noisy: boolean): ScanResult {
  const next = rng(noisy ? 42 : 7);
  const pick = <T>(xs: readonly T[]): T => xs[Math.floor(next() * xs.length)]!;
  const noms = ['Benali', 'Haddad', 'Boudiaf', 'Mansouri', 'Zerrouki', 'Kaci', 'Belkacem', 'بن علي', 'Lætitia'];
  const prenoms = ['Karim', 'Amina', 'Éloïse', 'Yacine', 'Nadia', 'Sofiane', 'Meriem', ''];
  const employees: EmployeeRecord[] = [];
  for (let i = 0; i < count; i++) {
    const birthYear = 1960 + Math.floor(next() * 45);
    const base = `${String(birthYear % 100).padStart(2, '0')}${String(Math.floor(next() * 1e8)).padStart(8, '0')}`;
    const key = cnasKey(base);
    const withKey = `${base}${String(key ?? 0).padStart(2, '0')}`;
    const form = next();
    const nas = noisy
      ? form < 0.6
        ? base
        : form < 0.85
          ? `${base}${String(Math.floor(next() * 100)).padStart(2, '0')}`
          : `${base.slice(0, 4)} ${base.slice(4)}-x`
      : form < 0.97
        ? withKey
        : base;
    const years: Record<string, QuarterTotals[]> = {};
    for (const y of YEARS) {
      if (next() < 0.1) continue;
      years[String(y)] = [0, 1, 2, 3].map(() => {
        if (noisy) {
          const months = next() < 0.1 ? 0 : 3;
          return { months, centimes: months === 0 && next() < 0.5 ? 0 : Math.floor(next() * 20_000_000) - 100_000 };
        }
        return { months: 3, centimes: 7_500_000 + Math.floor(next() * 30_000_000) };
      });
    }
    employees.push({
      matricule: `M${i}`,
      nom: noisy ? pick(noms) : pick(noms.slice(0, 7)),
      prenom: noisy ? pick(prenoms) : pick(prenoms.slice(0, 7)),
      nas,
      naissance:
        noisy && next() < 0.05
          ? `00/00/${birthYear}`
          : `${String(1 + Math.floor(next() * 28)).padStart(2, '0')}/0${1 + Math.floor(next() * 9)}/${birthYear}`,
      entree: next() < 0.5 ? '01/01/2015' : '',
      sortie: noisy && next() < 0.1 ? '31/12/2014' : '',
      fonction: pick(['Agent', 'Comptable', 'Chauffeur', '']),
      noCnas: next() < 0.03,
      nasFixed: false,
      fromPaiesOnly: false,
      years,
    });
  }
  return {
    company: {
      matricule: '0123456789',
      raisonSociale: 'SARL Atlas',
      adresse: 'Alger',
      centrePayeur: '16001',
      anneeCloture: 2024,
    },
    employees,
    years: [...YEARS].reverse(),
    warnings: [],
    stats: { paiesRecords: count * 36, periodsSkipped: 0, employeesWithSalary: count },
  };
}

const form: EmployerForm = {
  matriculeEmployeur: '0123456789',
  raisonSociale: 'SARL Atlas',
  adresse: 'Alger',
  centrePayeur: '16001',
  typeDeclaration: 'N',
};
const excluded = new Set(['M3', 'M77']);
const excludedTop = new Set([...excluded, 'M0']);
const overrides = new Map([['M5', '850123456738']]);

function recompute(scan: ScanResult, annee: number, ex: ReadonlySet<string>): number {
  const lines = deriveDeclarationLines(scan, annee, false, ex, overrides);
  const issues = [...validateEmployer(form), ...validateLines(lines, annee)];
  return issues.length + (salaryMass(lines) > 0 ? 1 : 0);
}

/** Times `RUNS` calls after a warm-up; wall time, and the process's CPU time, which a busy machine inflates less. */
function measure(name: string, run: (i: number) => unknown): void {
  for (let i = 0; i < 20; i++) run(i);
  const wall: number[] = [];
  const cpu: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    run(i);
    wall.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  const median = (xs: number[]): number => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
  const min = (xs: number[]): number => Math.min(...xs);
  console.log(
    `${name.padEnd(44)} wall median ${median(wall).toFixed(2)} ms, min ${min(wall).toFixed(2)} ms | cpu median ${median(cpu).toFixed(2)} ms`,
  );
}

for (const noisy of [false, true]) {
  const scan = synthScan(EMPLOYEES, noisy);
  const lines = deriveDeclarationLines(scan, ANNEE, false, excluded, overrides);
  const issues = validateLines(lines, ANNEE);
  const label = noisy ? 'noisy' : 'typical';
  console.log(`${label}: ${EMPLOYEES} employees, ${lines.length} lines, ${issues.length} issues in ${ANNEE}`);
  // Every run on another year, so that every line is checked against new bounds.
  measure(`${label}: derive + all rules, year changed`, (i) => recompute(scan, i % 2 ? ANNEE : ANNEE - 1, excluded));
  // The first employee excluded and back: every later line moves.
  measure(`${label}: derive + all rules, first row toggled`, (i) =>
    recompute(scan, ANNEE, i % 2 ? excludedTop : excluded),
  );
  measure(`${label}: derive + all rules, nothing changed`, () => recompute(scan, ANNEE, excluded));
  measure(`${label}: derive only`, () => deriveDeclarationLines(scan, ANNEE, false, excluded, overrides));
}

{
  // The cross-checks as the page runs them on a change: last year derived again, then compared.
  const scan = synthScan(EMPLOYEES, true);
  const lines = deriveDeclarationLines(scan, ANNEE, false, excluded, overrides);
  const dac = [1, 2, 3, 4] as const;
  const checks = () => {
    const previous = deriveDeclarationLines(scan, ANNEE - 1, false, excluded, overrides);
    return crossCheckIssues(lines, ANNEE, { year: ANNEE - 1, lines: previous, fromFolder: true }, dac);
  };
  console.log(`cross-checks: ${lines.length} lines against last year, ${checks().length} warnings`);
  measure('cross-checks, last year derived and compared', checks);
}

{
  // The fund's file pair needs every number whole: the few bases without their key get one.
  const scan = synthScan(EMPLOYEES, false);
  const lines = deriveDeclarationLines(scan, ANNEE, false, new Set(), new Map()).map((line) =>
    line.nas.length === 10 ? { ...line, nas: `${line.nas}${String(cnasKey(line.nas) ?? 0).padStart(2, '0')}` } : line,
  );
  const pair = dasFilePair(form, ANNEE, lines);
  if (pair.files === null) throw new Error(`the bench's declaration cannot be written: ${pair.issues[0]?.message}`);
  console.log(
    `DAS file pair: ${lines.length} lines, ${pair.files.detail.text.length} + ${pair.files.header.text.length} bytes, ${pair.issues.length} warnings`,
  );
  measure('DAS file pair of 5,000 employees', () => dasFilePair(form, ANNEE, lines));
}

{
  const scan = synthScan(EMPLOYEES, false);
  const lines = deriveDeclarationLines(scan, ANNEE, false, excluded, overrides);
  const t0 = performance.now();
  const { bytes } = await packFile(buildPack(form, ANNEE, lines).pack);
  console.log(
    `build + sign the pack of ${lines.length} lines: ${(performance.now() - t0).toFixed(1)} ms, ${bytes.length} bytes`,
  );
}

{
  // The Latin names list of a large employer: 2,000 employees, a third of
  // them named in Arabic letters, some names unknown to the table. Proposals
  // are worked out afresh on every line accepted (the learned names change),
  // so that is the figure that matters.
  const noms = ['بن علي', 'بوزيد', 'حداد', 'سعدي', 'منصوري', 'شريف', 'بلقاسم', 'زروقي', 'رحماني', 'بن قرينة'];
  const prenoms = ['كريم', 'نادية', 'ياسين', 'أمينة', 'سفيان', 'مراد', 'سميرة', 'عبد القادر', 'فريد', 'خليفة'];
  const base = synthScan(2000, false);
  const scan: ScanResult = {
    ...base,
    employees: base.employees.map((e, i) =>
      i % 3 === 0 ? { ...e, nom: noms[i % noms.length]!, prenom: prenoms[(i >> 2) % prenoms.length]! } : e,
    ),
  };
  const lines = deriveDeclarationLines(scan, ANNEE, false, new Set(), new Map());
  const rows = latinNameRows(scan, lines);
  let learned: LearnedNames = new Map();
  console.log(`Latin names list: ${lines.length} lines, ${rows.length} employees, ${namesCount(rows)} names`);
  measure('Latin names: rows + every proposal', () => {
    const all = latinNameRows(scan, lines);
    return all.map((row) => rowProposal(row, new Map(), learned));
  });
  measure('Latin names: accept every proposal (teach all)', () => {
    const byMatricule = new Map(rows.map((r) => [r.matricule, r]));
    const changes = rows.flatMap((row) => {
      const p = rowProposal(row, new Map(), new Map());
      const result = acceptRow(row, { nom: p.nom?.value ?? '', prenom: p.prenom?.value ?? '' });
      return result.ok ? result.changes : [];
    });
    learned = teachAll(new Map(), byMatricule, changes);
    return learned.size;
  });
}

describe(`${EMPLOYEES} employees`, () => {
  const scan = synthScan(EMPLOYEES, false);
  let turn = 0;
  bench('derive + all rules, year changed', () => {
    turn ^= 1;
    recompute(scan, ANNEE - turn, excluded);
  });
});
