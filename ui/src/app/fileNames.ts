// The names the save dialogs propose: what the file is, for which client and
// which year, so that an accountant's folder of many clients stays readable.
import { PACK_EXTENSION, type EmployerForm } from '../domain';

/** The longest client part of a proposed name, in characters. */
const CLIENT_LENGTH = 40;

/**
 * The client as a file name part: the letters and digits of the raison
 * sociale (any script), other runs of characters made one hyphen.
 *
 * @example clientPart('SARL  Ennour / Sétif') // "SARL-Ennour-Sétif"
 */
export function clientPart(raisonSociale: string): string {
  const joined = raisonSociale
    .normalize('NFC')
    .replace(/[^\p{L}\p{N}\p{M}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
  return [...joined].slice(0, CLIENT_LENGTH).join('').replace(/-+$/, '');
}

/**
 * The pack's proposed name: the year, the client and the employer number,
 * the parts missing from the form left out.
 *
 * @example packFileName({ raisonSociale: 'SARL ENNOUR', matriculeEmployeur: '0123456789', … }, 2025)
 * // "DAS-2025-SARL-ENNOUR-0123456789.quartalopack"
 */
export function packFileName(form: EmployerForm, annee: number): string {
  const parts = ['DAS', String(annee), clientPart(form.raisonSociale), clientPart(form.matriculeEmployeur)];
  return `${parts.filter((p) => p !== '').join('-')}.${PACK_EXTENSION}`;
}

/**
 * The complementary pack's proposed name: the declaration's own, saying it
 * is complementary, so that it never replaces the normal pack beside it.
 *
 * @example complementaryPackFileName({ raisonSociale: 'SARL ENNOUR', matriculeEmployeur: '0123456789', … }, 2025)
 * // "DAS-2025-SARL-ENNOUR-0123456789-complementaire.quartalopack"
 */
export function complementaryPackFileName(form: EmployerForm, annee: number): string {
  return packFileName(form, annee).replace(/\.[^.]+$/, `-complementaire.${PACK_EXTENSION}`);
}

/** Whose files these are, to open the save dialog where that client's were saved last. */
export function clientKey(form: EmployerForm, payrollFolder: string | null): string {
  const number = form.matriculeEmployeur.trim();
  return number !== '' ? `employer:${number}` : `folder:${payrollFolder ?? ''}`;
}
