// What the printed summary of a declaration holds: the employer, one row per
// declared employee, the totals beside the contribution returns when typed,
// what was corrected in the program and who was left out. Pure, so the page
// only lays it out.
import { reconcileDac, type DacMasses, type DacQuarter } from './checks/dac';
import type { CorrectionsByMatricule } from './corrections';
import type { Declaration, LeftOutReason } from './declaration';
import { foldName } from './names';
import type { ScanResult } from './types';

/** A value typed in the program in place of the payroll's. */
export interface Correction {
  matricule: string;
  /** The line field corrected: `nas`, `nom`, `prenom`, `dateNaissance`… */
  field: string;
  before: string;
  after: string;
}

/** An employee left out of the declaration, why, and the salary left out. */
export interface ExcludedEmployee {
  matricule: string;
  nom: string;
  prenom: string;
  reason: LeftOutReason;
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

/** A file written for this declaration: its name and the SHA-256 of its bytes as written. */
export interface WrittenFile {
  name: string;
  sha256: string;
}

/**
 * The files written for the declaration on paper, each only while it still is
 * that declaration: the pack (with its internal signature, which covers its
 * compact text, not the file) and the DAS pair.
 */
export interface SummaryFiles {
  pack: (WrittenFile & { signature: string }) | null;
  das: readonly WrittenFile[];
}

/** The normal declaration a complementary one completes, as its summary names it. */
export interface CompletedDeclaration {
  /** When it was saved, in milliseconds since 1970 UTC. */
  at: number;
  kind: 'pack' | 'das';
  files: readonly WrittenFile[];
  /** How many employees the complementary declaration adds, and how many it declares again changed. */
  added: number;
  changed: number;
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
  excludedCent: number;
  files: SummaryFiles;
  /** For a complementary declaration, the normal one it completes. */
  completes: CompletedDeclaration | null;
  /**
   * Each quarter's declared mass beside the returns' (DAC) and their
   * difference, as the export step shows them; null when no quarter was typed.
   */
  dac: readonly DacQuarter[] | null;
  /** The name proposed for the printed file, without its extension. */
  documentName: string;
}

/** No file written for the declaration on paper. */
export const NO_FILES: SummaryFiles = { pack: null, das: [] };

/**
 * The client part of a file name: the company name folded to Latin letters
 * and digits joined by hyphens, upper case ("SARL Ennour" → "SARL-ENNOUR");
 * the employer number when the name has no Latin letter or digit.
 */
export function clientPart(raisonSociale: string, matricule: string): string {
  const latin = foldName(raisonSociale)
    .toUpperCase()
    .replace(/[^A-Z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  if (latin !== '') return latin.slice(0, 60).replace(/-+$/, '');
  const digits = matricule.replace(/[^0-9]/g, '');
  return digits === '' ? 'EMPLOYEUR' : digits;
}

/**
 * The name the printed summary proposes for its PDF, without the extension:
 * "DAS-2025-SARL-ENNOUR-recapitulatif".
 */
export function summaryDocumentName(
  raisonSociale: string,
  matricule: string,
  annee: number,
  complementary = false,
): string {
  const kind = complementary ? '-complementaire' : '';
  return `DAS-${annee}-${clientPart(raisonSociale, matricule)}${kind}-recapitulatif`;
}

/**
 * The summary of a declaration: it lays out what the declaration decided
 * (rows, totals, who was left out and why) and decides nothing itself. A
 * complementary declaration names the normal one it completes. The masses of
 * the returns typed for the year (`dac`) are compared with the declaration's
 * quarters as the screen compares them.
 */
export function declarationSummary(
  declaration: Declaration,
  corrections: readonly Correction[],
  files: SummaryFiles,
  completes: CompletedDeclaration | null = null,
  dac: DacMasses | null = null,
): DeclarationSummary {
  const rows = declaration.lines.map((line, i): SummaryRow => {
    const quarters = [
      { months: line.t1Jours, salaireCent: line.t1SalaireCent },
      { months: line.t2Jours, salaireCent: line.t2SalaireCent },
      { months: line.t3Jours, salaireCent: line.t3SalaireCent },
      { months: line.t4Jours, salaireCent: line.t4SalaireCent },
    ] as const;
    return {
      number: i + 1,
      nas: line.nas,
      nom: line.nom,
      prenom: line.prenom,
      dateNaissance: line.dateNaissance ?? '',
      quarters,
      yearCent: line.t1SalaireCent + line.t2SalaireCent + line.t3SalaireCent + line.t4SalaireCent,
    };
  });
  const form = declaration.employer;
  return {
    employer: {
      matricule: form.matriculeEmployeur,
      raisonSociale: form.raisonSociale,
      adresse: form.adresse,
      centrePayeur: form.centrePayeur,
    },
    annee: declaration.annee,
    typeDeclaration: form.typeDeclaration,
    rows,
    totalsCent: declaration.totalsCent,
    yearTotalCent: declaration.yearTotalCent,
    count: declaration.lines.length,
    corrections,
    excluded: declaration.leftOut.map((l) => ({
      matricule: l.employee.matricule,
      nom: l.employee.nom,
      prenom: l.employee.prenom,
      reason: l.reason,
      salaireCent: l.centimes,
    })),
    excludedCent: declaration.leftOutCent,
    files,
    completes,
    dac: dac?.some((mass) => mass !== null) ? reconcileDac(declaration.lines, dac).quarters : null,
    documentName: summaryDocumentName(
      form.raisonSociale,
      form.matriculeEmployeur,
      declaration.annee,
      completes !== null,
    ),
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
 * The names, birth and entry dates typed in the review, in the scan's order: one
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
      ['dateEntree', typed.entree, emp.entree],
    ];
    for (const [field, after, before] of fields) {
      if (after !== undefined && after !== '' && after !== before)
        out.push({ matricule: emp.matricule, field, before, after });
    }
  }
  return out;
}
