// The complementary declaration (type C): once the normal one is filed, only
// the employees it lacked, or whose lines changed since, go to the fund.
import { DURATION_FIELDS, SALARY_FIELDS } from '../quarters';
import type { DeclarationLine, DeclarationPack, EmployerForm, PackQuarterKey } from '../types';
import { personKey } from './person';

/** The type letter of a complementary declaration. */
export const COMPLEMENTARY_TYPE = 'C';

/** What a line says to the fund, everything but where it stands in the list. */
function content(line: DeclarationLine): string {
  return JSON.stringify([
    line.nas.trim(),
    line.nom.trim(),
    line.prenom.trim(),
    (line.dateNaissance ?? '').trim(),
    (line.dateEntree ?? '').trim(),
    (line.dateSortie ?? '').trim(),
    (line.observation ?? '').trim(),
    line.unite,
    ...DURATION_FIELDS.map((f) => line[f]),
    ...SALARY_FIELDS.map((f) => line[f]),
  ]);
}

/** Why a line is in the complementary declaration. */
export type ComplementaryReason = 'added' | 'changed';

/** The complementary declaration: its form, its lines, and how many are new or changed. */
export interface ComplementaryDeclaration {
  form: EmployerForm;
  lines: DeclarationLine[];
  /** Why each line is in it, line by line. */
  reasons: ComplementaryReason[];
  added: number;
  changed: number;
}

/**
 * The complementary declaration of today's lines against the filed normal
 * one: the lines of employees the filed one lacks (by NAS, else names and
 * birth date) and those whose content changed, in today's order, numbered
 * again from 0 (the DAS detail numbers them 1, 2, 3… by position), with the
 * form's type set to "C". Employees filed and gone today are not in it: a
 * complementary declaration adds, it does not withdraw.
 *
 * @example complementaryDeclaration(form, filed, today).lines.length // 2 after two hires
 */
export function complementaryDeclaration(
  form: EmployerForm,
  filed: readonly DeclarationLine[],
  today: readonly DeclarationLine[],
): ComplementaryDeclaration {
  const filedByPerson = new Map<string, string>();
  for (const line of filed) filedByPerson.set(personKey(line), content(line));
  const lines: DeclarationLine[] = [];
  const reasons: ComplementaryReason[] = [];
  for (const line of today) {
    const before = filedByPerson.get(personKey(line));
    if (before === undefined) reasons.push('added');
    else if (before !== content(line)) reasons.push('changed');
    else continue;
    lines.push({ ...line, lineIndex: lines.length });
  }
  const added = reasons.filter((r) => r === 'added').length;
  return {
    form: { ...form, typeDeclaration: COMPLEMENTARY_TYPE },
    lines,
    reasons,
    added,
    changed: reasons.length - added,
  };
}

const PACK_QUARTERS: readonly PackQuarterKey[] = ['1', '2', '3', '4'];

/** Centimes of a pack amount "450.50"; NaN for anything else, which no line equals. */
function packCentimes(text: string): number {
  const m = /^(-?)(\d+)\.(\d{2})$/.exec(text);
  if (!m) return Number.NaN;
  const value = Number(m[2]) * 100 + Number(m[3]);
  return m[1] === '-' ? -value : value;
}

/**
 * The lines of a saved pack, so a filed declaration compares with today's:
 * texts as saved, empty dates and function absent, quarters left out of the
 * pack at 0, numbered in the pack's order (empIndex as lineIndex: a pack
 * does not say where its employees stood in the folder).
 */
export function linesFromPack(pack: Pick<DeclarationPack, 'employees'>): DeclarationLine[] {
  return pack.employees.map((e, i) => {
    const line: DeclarationLine = {
      lineIndex: i,
      empIndex: i,
      nas: e.nas,
      nom: e.nom,
      prenom: e.prenom,
      unite: e.unite,
      t1Jours: 0,
      t2Jours: 0,
      t3Jours: 0,
      t4Jours: 0,
      t1SalaireCent: 0,
      t2SalaireCent: 0,
      t3SalaireCent: 0,
      t4SalaireCent: 0,
    };
    PACK_QUARTERS.forEach((key, q) => {
      const quarter = e.quarters[key];
      if (quarter === undefined) return;
      line[DURATION_FIELDS[q]!] = Number(quarter.jours);
      line[SALARY_FIELDS[q]!] = packCentimes(quarter.salaire);
    });
    if (e.dateNaissance !== '') line.dateNaissance = e.dateNaissance;
    if (e.dateEntree !== '') line.dateEntree = e.dateEntree;
    if (e.dateSortie !== '') line.dateSortie = e.dateSortie;
    if (e.fonction !== '') line.observation = e.fonction;
    return line;
  });
}
