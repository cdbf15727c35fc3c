// Who a declaration line is, across two declarations: the same employee may
// have another matricule or line number a year later, but keeps the NAS.
import { onlyDigits, trimText } from '../format';
import { foldName, readDate } from '../rules';
import type { DeclarationLine } from '../types';

const NAS_BASE = 10;

/**
 * The key of the person a line declares: the ten digits of the NAS base when
 * the line has them (with or without its key), else the folded names and the
 * birth date.
 *
 * @example personKey({ nas: '1985 0000 12 34', … }) // "nas:1985000012"
 */
export function personKey(line: Pick<DeclarationLine, 'nas' | 'nom' | 'prenom' | 'dateNaissance'>): string {
  const digits = onlyDigits(line.nas);
  if (digits.length === NAS_BASE || digits.length === NAS_BASE + 2) return `nas:${digits.slice(0, NAS_BASE)}`;
  const birth = readDate(line.dateNaissance);
  const born = birth.st === 'ok' || birth.st === 'partial' ? String(birth.ymd) : '';
  const name = (text: string): string => foldName(text).toUpperCase().replace(/\s+/g, ' ');
  return `name:${name(line.nom)}|${name(line.prenom)}|${born}`;
}

/** The line's name as a warning shows it: family name, then first name. */
export function shownName(line: Pick<DeclarationLine, 'nom' | 'prenom'>): string {
  return `${trimText(line.nom)} ${trimText(line.prenom)}`.trim();
}

/** True when the line has no leaving date at all. */
export function noLeavingDate(line: Pick<DeclarationLine, 'dateSortie'>): boolean {
  return trimText(line.dateSortie ?? '') === '';
}
