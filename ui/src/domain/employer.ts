import { asText, trimText } from './format';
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

const MATRICULE_RE = new RegExp(`^[0-9]{${MATRICULE_DIGITS}}$`);
const CENTRE_PAYEUR_RE = new RegExp(`^[0-9]{1,${CENTRE_PAYEUR_MAX_DIGITS}}$`);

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
  const company: unknown = scan?.company;
  if (company === null || typeof company !== 'object') return form;
  const c = company as Record<string, unknown>;
  form.matriculeEmployeur = asText(c['matricule']);
  form.raisonSociale = asText(c['raisonSociale']);
  form.adresse = asText(c['adresse']);
  form.centrePayeur = asText(c['centrePayeur']);
  return form;
}

/**
 * Checks the employer's details. Every rule runs whatever the others found,
 * and each adds at most one error, in this order:
 *
 * | code | field | raised when |
 * |---|---|---|
 * | MATRICULE_FORMAT | matriculeEmployeur | not exactly 10 ASCII digits (no trimming) |
 * | RAISON_SOCIALE_MISSING | raisonSociale | empty after trimming |
 * | CENTRE_PAYEUR_INVALID | centrePayeur | trimmed text (a number as its decimal text) not 1-5 ASCII digits |
 * | TYPE_DECLARATION_INVALID | typeDeclaration | upper-cased value (absent = "N") neither "N" nor "C" |
 *
 * Any value of any type is accepted; whatever is not a text or a number
 * counts as the empty text.
 *
 * @example validateEmployer({ ...emptyEmployerForm(), matriculeEmployeur: '0123456789' })
 *   // RAISON_SOCIALE_MISSING, CENTRE_PAYEUR_INVALID
 */
export function validateEmployer(form: Partial<EmployerForm> | null | undefined): ValidationIssue[] {
  const f: Record<string, unknown> = form !== null && typeof form === 'object' ? { ...form } : {};
  const issues: ValidationIssue[] = [];

  if (!MATRICULE_RE.test(asText(f['matriculeEmployeur']))) {
    issues.push(makeIssue('MATRICULE_FORMAT', {}, { field: 'matriculeEmployeur' }));
  }
  if (trimText(asText(f['raisonSociale'])) === '') {
    issues.push(makeIssue('RAISON_SOCIALE_MISSING', {}, { field: 'raisonSociale' }));
  }
  if (!CENTRE_PAYEUR_RE.test(trimText(asText(f['centrePayeur'])))) {
    issues.push(makeIssue('CENTRE_PAYEUR_INVALID', {}, { field: 'centrePayeur' }));
  }
  const rawType = f['typeDeclaration'];
  const type = rawType === undefined || rawType === null ? DEFAULT_TYPE_DECLARATION : asText(rawType);
  if (!DECLARATION_TYPES.includes(type.toUpperCase())) {
    issues.push(makeIssue('TYPE_DECLARATION_INVALID', {}, { field: 'typeDeclaration' }));
  }
  return issues;
}
