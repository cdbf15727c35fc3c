export type { Bilingual, Lang } from './languages';

/** "error" blocks the export, "warning" does not. */
export type Severity = 'error' | 'warning';

/** The employer as the payroll folder gives it. */
export interface CompanyInfo {
  matricule: string;
  raisonSociale: string;
  adresse: string;
  centrePayeur: string;
  /** 0 when the payroll file gives no closing year. */
  anneeCloture: number;
}

/** Duration and contributory pay of one quarter. */
export interface QuarterTotals {
  months: number;
  /** Integer centimes; may be 0 or negative. */
  centimes: number;
}

/** One employee kept by the scan. */
export interface EmployeeRecord {
  matricule: string;
  nom: string;
  prenom: string;
  nas: string;
  naissance: string;
  entree: string;
  sortie: string;
  fonction: string;
  noCnas: boolean;
  nasFixed: boolean;
  fromPaiesOnly: boolean;
  /** Keyed by the year's decimal text; four quarters each, quarter 1 first. */
  years: Record<string, QuarterTotals[]>;
}

/** Counters of the folder reading. */
export interface ScanStats {
  paiesRecords: number;
  periodsSkipped: number;
  employeesWithSalary: number;
}

/** What the back end returns for a payroll folder. */
export interface ScanResult {
  company: CompanyInfo | null;
  employees: EmployeeRecord[];
  /** Newest first. */
  years: number[];
  warnings: string[];
  stats: ScanStats;
}

/** One declared employee of one year. Absent optional fields are absent properties. */
export interface DeclarationLine {
  lineIndex: number;
  empIndex: number;
  nas: string;
  nom: string;
  prenom: string;
  dateNaissance?: string;
  dateEntree?: string;
  dateSortie?: string;
  /** The employee's function. */
  observation?: string;
  unite: string;
  t1Jours: number;
  t2Jours: number;
  t3Jours: number;
  t4Jours: number;
  t1SalaireCent: number;
  t2SalaireCent: number;
  t3SalaireCent: number;
  t4SalaireCent: number;
}

/** The employer's details as the user edits them. */
export interface EmployerForm {
  matriculeEmployeur: string;
  raisonSociale: string;
  adresse: string;
  centrePayeur: string;
  /** "N" normal or "C" complementary. */
  typeDeclaration: string;
}

/** One finding of the validation rules. */
export interface ValidationIssue {
  severity: Severity;
  code: string;
  message: string;
  messageAr: string;
  field?: string;
  lineIndex?: number;
  /** The employee's position in the scan, counted from 1. */
  rowHint?: number;
}

/** How a date text reads; `ymd` is year × 10000 + month × 100 + day. */
export type ReadDateResult = { st: 'empty' | 'format' } | { st: 'invalid' | 'partial' | 'ok'; ymd: number };

/** One quarter of a pack employee, both values as texts. */
export interface PackQuarter {
  jours: string;
  salaire: string;
}

/** The quarter numbers as they appear as pack keys. */
export type PackQuarterKey = '1' | '2' | '3' | '4';

/** The employer block of the pack. */
export interface PackCompany {
  matriculeEmployeur: string;
  raisonSociale: string;
  adresse: string;
  centrePayeur: string;
  typeDeclaration: string;
}

/** One declared employee in the pack. */
export interface PackEmployee {
  nas: string;
  nom: string;
  prenom: string;
  dateNaissance: string;
  dateEntree: string;
  dateSortie: string;
  unite: string;
  fonction: string;
  quarters: Partial<Record<PackQuarterKey, PackQuarter>>;
}

/** The exported pack before signing; member order is part of the format. */
export interface DeclarationPack {
  format: 'quartalo-pack';
  version: 1;
  annee: number;
  company: PackCompany;
  employees: PackEmployee[];
}
