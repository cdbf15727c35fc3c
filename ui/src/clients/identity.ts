// Who an employee is, beyond the matricule a payroll may give to someone else.
import { onlyDigits, type EmployeeRecord } from '../domain';
import { birthDateForLine, type EmployeeCorrections } from '../domain/corrections';

/** The fields of an employee the client file keeps corrections of. */
export type KeptField = 'nas' | 'nom' | 'prenom' | 'naissance' | 'entree';
export const KEPT_FIELDS: readonly KeptField[] = ['nas', 'nom', 'prenom', 'naissance', 'entree'];

export function isKeptField(field: string): field is KeptField {
  return (KEPT_FIELDS as readonly string[]).includes(field);
}

/** What the payroll says for a field. */
export function scannedValue(employee: EmployeeRecord, field: KeptField): string {
  return employee[field];
}

/** A birth date as year-month-day when it reads as a date; else as given. */
function isoDate(text: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(text) ? text : birthDateForLine(text);
}

/** Whether the payroll now holds what the correction says, so that it is done. */
export function payrollHolds(employee: EmployeeRecord, field: KeptField, value: string): boolean {
  const scanned = scannedValue(employee, field);
  if (field === 'nas') return onlyDigits(scanned) === onlyDigits(value);
  if (field === 'naissance' || field === 'entree') return isoDate(scanned) === birthDateForLine(value);
  return scanned.trim().toUpperCase() === value.trim().toUpperCase();
}

/**
 * The person behind a matricule as one text: the number's first ten digits
 * (its base, without the key) and the birth date, each as typed when the user
 * corrected it, else as the payroll gives it. "|" alone when neither is known.
 */
export function personOf(employee: EmployeeRecord, nas?: string, corrections?: EmployeeCorrections): string {
  const digits = onlyDigits(nas ?? employee.nas);
  const base = digits.length >= 10 ? digits.slice(0, 10) : '';
  const birth = isoDate(corrections?.naissance ?? employee.naissance);
  return `${base}|${/^\d{4}-\d{2}-\d{2}$/.test(birth) && !birth.startsWith('0000') ? birth : ''}`;
}

/** Whether two person texts name the same person: same number base or same birth date, one known on both sides. */
export function samePerson(a: string, b: string): boolean {
  const [baseA = '', birthA = ''] = a.split('|');
  const [baseB = '', birthB = ''] = b.split('|');
  return (baseA !== '' && baseA === baseB) || (birthA !== '' && birthA === birthB);
}
