// What the printed summary of a declaration holds: the employer, one row per
// declared employee, the totals, what was corrected in the program and who was
// left out. Pure, so the page only lays it out.
import type { CorrectionsByMatricule } from './corrections';
import { DEFAULT_TYPE_DECLARATION } from './employer';
import { deriveDeclarationLines } from './lines';
import type { DeclarationLine, EmployerForm, ScanResult } from './types';

/** A value typed in the program in place of the payroll's. */
export interface Correction {
  matricule: string;
  /** The line field corrected: `nas`, `nom`, `prenom`, `dateNaissance`… */
  field: string;
  before: string;
  after: string;
}

/** An employee left out of the declaration, with the salary left out. */
export interface ExcludedEmployee {
  matricule: string;
  nom: string;
  prenom: string;
  salaireCent: number;
}

/** One quarter of a row: months and salary. */
export interface SummaryQuarter {
  months: number;
  salaireCent: number;
}

/** One declared employee as printed. */
export interface SummaryRow {
  /** 1, 2, 3… in line order, as the DAS detail file numbers them. */
  number: number;
  nas: string;
  nom: string;
  prenom: string;
  dateNaissance: string;
  quarters: readonly [SummaryQuarter, SummaryQuarter, SummaryQuarter, SummaryQuarter];
  yearCent: number;
}

/** Everything the printed summary shows. */
export interface DeclarationSummary {
  employer: { matricule: string; raisonSociale: string; adresse: string; centrePayeur: string };
  annee: number;
  typeDeclaration: string;
  rows: SummaryRow[];
  totalsCent: readonly [number, number, number, number];
  yearTotalCent: number;
  count: number;
  corrections: readonly Correction[];
  excluded: readonly ExcludedEmployee[];
  /** The SHA-256 of the saved pack, when the pack on screen was saved. */
  signature: string | null;
}

/**
 * The summary of a declaration. Totals are plain sums of centimes, exact up to
 * 2^53 centimes as everywhere in the page.
 */
export function declarationSummary(
  form: EmployerForm,
  annee: number,
  lines: readonly DeclarationLine[],
  corrections: readonly Correction[],
  excluded: readonly ExcludedEmployee[],
  signature: string | null,
): DeclarationSummary {
  const totals: [number, number, number, number] = [0, 0, 0, 0];
  const rows = lines.map((line, i): SummaryRow => {
    const quarters = [
      { months: line.t1Jours, salaireCent: line.t1SalaireCent },
      { months: line.t2Jours, salaireCent: line.t2SalaireCent },
      { months: line.t3Jours, salaireCent: line.t3SalaireCent },
      { months: line.t4Jours, salaireCent: line.t4SalaireCent },
    ] as const;
    let yearCent = 0;
    quarters.forEach((q, k) => {
      totals[k] += q.salaireCent;
      yearCent += q.salaireCent;
    });
    return {
      number: i + 1,
      nas: line.nas,
      nom: line.nom,
      prenom: line.prenom,
      dateNaissance: line.dateNaissance ?? '',
      quarters,
      yearCent,
    };
  });
  return {
    employer: {
      matricule: form.matriculeEmployeur,
      raisonSociale: form.raisonSociale,
      adresse: form.adresse,
      centrePayeur: form.centrePayeur,
    },
    annee,
    typeDeclaration: form.typeDeclaration || DEFAULT_TYPE_DECLARATION,
    rows,
    totalsCent: totals,
    yearTotalCent: totals[0] + totals[1] + totals[2] + totals[3],
    count: lines.length,
    corrections,
    excluded,
    signature,
  };
}

/**
 * The social-security numbers typed in the program, one per employee of the
 * scan whose matricule has a correction that differs from the scanned number.
 */
export function nasCorrections(scan: ScanResult | null, nasOverrides: ReadonlyMap<string, string>): Correction[] {
  if (!scan || nasOverrides.size === 0) return [];
  const out: Correction[] = [];
  for (const emp of scan.employees) {
    const after = nasOverrides.get(emp.matricule);
    if (after === undefined || after === emp.nas) continue;
    out.push({ matricule: emp.matricule, field: 'nas', before: emp.nas, after });
  }
  return out;
}

/**
 * The names and birth dates typed in the review, in the scan's order: one
 * entry per field whose typed value differs from the scanned one.
 *
 * @example typedCorrections(scan, new Map([['00007', { nom: 'BRAHIMI' }]]))
 *   // [{ matricule: '00007', field: 'nom', before: 'إبراهيمي', after: 'BRAHIMI' }]
 */
export function typedCorrections(scan: ScanResult | null, corrections: CorrectionsByMatricule): Correction[] {
  if (!scan || corrections.size === 0) return [];
  const out: Correction[] = [];
  for (const emp of scan.employees) {
    const typed = corrections.get(emp.matricule);
    if (typed === undefined) continue;
    const fields: [string, string | undefined, string][] = [
      ['nom', typed.nom, emp.nom],
      ['prenom', typed.prenom, emp.prenom],
      ['dateNaissance', typed.naissance, emp.naissance],
    ];
    for (const [field, after, before] of fields) {
      if (after !== undefined && after !== '' && after !== before) out.push({ matricule: emp.matricule, field, before, after });
    }
  }
  return out;
}

/**
 * The employees left out by hand who would otherwise have been declared in
 * the year, with the salary of their lines.
 */
export function excludedEmployees(
  scan: ScanResult | null,
  annee: number,
  includeNoCnas: boolean,
  excluded: ReadonlySet<string>,
  nasOverrides: ReadonlyMap<string, string>,
): ExcludedEmployee[] {
  if (!scan || excluded.size === 0) return [];
  const all = deriveDeclarationLines(scan, annee, includeNoCnas, new Set(), nasOverrides);
  return all
    .filter((line) => excluded.has(scan.employees[line.empIndex]?.matricule ?? ''))
    .map((line) => ({
      matricule: scan.employees[line.empIndex]!.matricule,
      nom: line.nom,
      prenom: line.prenom,
      salaireCent: line.t1SalaireCent + line.t2SalaireCent + line.t3SalaireCent + line.t4SalaireCent,
    }));
}
