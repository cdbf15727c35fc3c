import { plainDecimal, trimText } from './format';
import { makeIssue } from './messages';
import type { EmployerForm, ScanResult, ValidationIssue } from './types';

/** The employer number at the fund: exactly this many ASCII digits, untrimmed. */
export const MATRICULE_DIGITS = 10;
/** The paying-centre code: one to this many ASCII digits, after trimming. */
export const CENTRE_PAYEUR_MAX_DIGITS = 5;
/** The declaration types, compared in upper case. */
export const DECLARATION_TYPES: readonly string[] = ['N', 'C'];
/** The declaration type when the form has none. */
export const DEFAULT_TYPE_DECLARATION = 'N';

/** An employer number: exactly ten ASCII digits. */
export const MATRICULE_RE = new RegExp(`^[0-9]{${MATRICULE_DIGITS}}$`);
/** A paying-centre code: one to five ASCII digits. */
export const CENTRE_PAYEUR_RE = new RegExp(`^[0-9]{1,${CENTRE_PAYEUR_MAX_DIGITS}}$`);

/** A form with empty texts and a normal declaration. */
export function emptyEmployerForm(): EmployerForm {
  return {
    matriculeEmployeur: '',
    raisonSociale: '',
    adresse: '',
    centrePayeur: '',
    typeDeclaration: DEFAULT_TYPE_DECLARATION,
  };
}

/**
 * The form's defaults filled from the scan's company; what the company lacks
 * (or the whole company, when the folder has no employer table) stays empty.
 */
export function employerFormFromScan(scan: ScanResult | null | undefined): EmployerForm {
  const form = emptyEmployerForm();
  const company = scan?.company;
  if (!company) return form;
  form.matriculeEmployeur = company.matricule;
  form.raisonSociale = company.raisonSociale;
  form.adresse = company.adresse;
  form.centrePayeur = company.centrePayeur;
  return form;
}

/**
 * The employer's details as they may reach the checks: the form under edit,
 * or a record from elsewhere in which the paying centre is a number and the
 * company name or the declaration type are missing.
 */
export type EmployerInput = Pick<EmployerForm, 'matriculeEmployeur'> & {
  readonly adresse?: string | undefined;
  readonly raisonSociale?: string | undefined;
  readonly centrePayeur?: string | number | undefined;
  readonly typeDeclaration?: string | undefined;
};

/** The paying centre as text: absent is empty, a number its decimal text. */
function centreText(centre: string | number | undefined): string {
  if (centre === undefined) return '';
  return typeof centre === 'number' ? plainDecimal(centre) : centre;
}

/**
 * Checks the employer's details. Every rule runs whatever the others found,
 * and each adds at most one error, in this order:
 *
 * | code | field | raised when |
 * |---|---|---|
 * | MATRICULE_FORMAT | matriculeEmployeur | not exactly 10 ASCII digits (no trimming) |
 * | RAISON_SOCIALE_MISSING | raisonSociale | absent, or empty after trimming |
 * | CENTRE_PAYEUR_INVALID | centrePayeur | as text (absent: empty, a number: its decimals), trimmed, not 1-5 ASCII digits |
 * | TYPE_DECLARATION_INVALID | typeDeclaration | upper-cased value (absent: "N") neither "N" nor "C" |
 *
 * @example validateEmployer({ ...emptyEmployerForm(), matriculeEmployeur: '0123456789' })
 *   // RAISON_SOCIALE_MISSING, CENTRE_PAYEUR_INVALID
 */
export function validateEmployer(form: EmployerInput): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  if (!MATRICULE_RE.test(form.matriculeEmployeur)) {
    issues.push(makeIssue('MATRICULE_FORMAT', {}, { field: 'matriculeEmployeur' }));
  }
  if (trimText(form.raisonSociale ?? '') === '') {
    issues.push(makeIssue('RAISON_SOCIALE_MISSING', {}, { field: 'raisonSociale' }));
  }
  if (!CENTRE_PAYEUR_RE.test(trimText(centreText(form.centrePayeur)))) {
    issues.push(makeIssue('CENTRE_PAYEUR_INVALID', {}, { field: 'centrePayeur' }));
  }
  const type = form.typeDeclaration ?? DEFAULT_TYPE_DECLARATION;
  if (!DECLARATION_TYPES.includes(type.toUpperCase())) {
    issues.push(makeIssue('TYPE_DECLARATION_INVALID', {}, { field: 'typeDeclaration' }));
  }
  return issues;
}
