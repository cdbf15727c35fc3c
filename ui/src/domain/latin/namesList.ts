// The names the DAS files cannot write, as one list to work through: who they
// are, what each field shows (the form accepted, the one being typed, or the
// proposal), how many are left, and what accepting a line changes.
import type { CorrectionsByMatricule } from '../corrections';
import { dasText } from '../das';
import type { DeclarationLine, ScanResult } from '../types';
import { hasArabicLetter } from './arabicText';
import {
  latinForm,
  learnName,
  proposeLatinNames,
  type LatinProposal,
  type LearnedNames,
  type NameProposal,
} from './proposals';

/** The two fields of a name. */
export type LatinField = 'nom' | 'prenom';

export const LATIN_FIELDS: readonly LatinField[] = ['nom', 'prenom'];

/** One employee of the declaration whose name, as read, the DAS files cannot write. */
export interface LatinNameRow {
  readonly matricule: string;
  readonly empIndex: number;
  /** As the folder gives them. */
  readonly nom: string;
  readonly prenom: string;
  /** The fields the DAS files cannot write as read, in order. */
  readonly fields: readonly LatinField[];
}

/** Whether the DAS files can write this text as a name (not blank). */
export function dasWritable(text: string | undefined): boolean {
  if (text === undefined) return false;
  const out = dasText(text);
  return out !== null && out.trim() !== '';
}

/**
 * The declared employees whose family name or first name, as read, the DAS
 * files cannot write, once per matricule (corrections are kept by matricule),
 * in the order of the declaration. A name typed since does not take anyone
 * off the list: it shows as done.
 */
export function latinNameRows(scan: ScanResult | null, lines: readonly DeclarationLine[]): LatinNameRow[] {
  if (scan === null) return [];
  const seen = new Set<string>();
  const rows: LatinNameRow[] = [];
  for (const line of lines) {
    const e = scan.employees[line.empIndex];
    if (e === undefined || seen.has(e.matricule)) continue;
    const fields = LATIN_FIELDS.filter((f) => dasText(e[f]) === null);
    if (fields.length === 0) continue;
    seen.add(e.matricule);
    rows.push({ matricule: e.matricule, empIndex: line.empIndex, nom: e.nom, prenom: e.prenom, fields });
  }
  return rows;
}

/** Whether a field of a row holds a form the DAS files can write. */
export function fieldDone(row: LatinNameRow, field: LatinField, corrections: CorrectionsByMatricule): boolean {
  return dasWritable(corrections.get(row.matricule)?.[field]);
}

/** Whether every field of the row that needed it holds a writable form. */
export function rowDone(row: LatinNameRow, corrections: CorrectionsByMatricule): boolean {
  return row.fields.every((f) => fieldDone(row, f, corrections));
}

/** How many names (fields) of the list the DAS files still cannot write. */
export function namesLeft(rows: readonly LatinNameRow[], corrections: CorrectionsByMatricule): number {
  let left = 0;
  for (const row of rows) for (const f of row.fields) if (!fieldDone(row, f, corrections)) left++;
  return left;
}

/** How many names the list holds. */
export function namesCount(rows: readonly LatinNameRow[]): number {
  return rows.reduce((n, row) => n + row.fields.length, 0);
}

/** What the user is typing on a line, before accepting it. */
export type NameDrafts = ReadonlyMap<string, Partial<Record<LatinField, string>>>;

/** The Latin forms typed before for each person (by matricule), from the client file. */
export type PreviousNames = ReadonlyMap<string, { nom?: string; prenom?: string }>;

/** The proposals of a row from what the client file knows. */
export function rowProposal(row: LatinNameRow, previous: PreviousNames, learned: LearnedNames): LatinProposal {
  return proposeLatinNames(row, { previous: previous.get(row.matricule), learned });
}

/** What one field of a row shows, and where that comes from. */
export interface FieldView {
  readonly value: string;
  /** 'typed' while a draft stands, 'kept' for the accepted form, else the proposal's source ('none' without one). */
  readonly from: 'typed' | 'kept' | NameProposal['source'] | 'none';
  readonly guess: boolean;
}

/**
 * What a field shows: the text being typed, else the form accepted, else the
 * proposal, else nothing.
 */
export function fieldView(
  row: LatinNameRow,
  field: LatinField,
  corrections: CorrectionsByMatricule,
  drafts: NameDrafts,
  proposal: LatinProposal,
): FieldView {
  const draft = drafts.get(row.matricule)?.[field];
  if (draft !== undefined) return { value: draft, from: 'typed', guess: false };
  const kept = corrections.get(row.matricule)?.[field];
  if (dasWritable(kept)) return { value: kept!, from: 'kept', guess: false };
  const p = proposal[field];
  if (p === null) return { value: '', from: 'none', guess: false };
  return { value: p.value, from: p.source, guess: p.guess };
}

/** One correction that accepting a line makes. */
export interface NameChange {
  readonly matricule: string;
  readonly field: LatinField;
  readonly value: string;
}

/** What accepting a line gives: the corrections, or the fields whose text the DAS files cannot write. */
export type Acceptance =
  | { readonly ok: true; readonly changes: readonly NameChange[] }
  | { readonly ok: false; readonly invalid: readonly LatinField[] };

/**
 * Accepting the texts a line shows: each needed field's text in the form the
 * DAS files write it ("Aïcha" → AICHA). Nothing is accepted when one of them
 * cannot be written or is empty.
 */
export function acceptRow(row: LatinNameRow, shown: Partial<Record<LatinField, string>>): Acceptance {
  const changes: NameChange[] = [];
  const invalid: LatinField[] = [];
  for (const field of row.fields) {
    const form = latinForm(shown[field] ?? '');
    if (form === null) invalid.push(field);
    else changes.push({ matricule: row.matricule, field, value: form });
  }
  return invalid.length > 0 ? { ok: false, invalid } : { ok: true, changes };
}

/** The learned names with what the changes teach: each accepted form for the Arabic name it replaces. */
export function teachAll(
  learned: LearnedNames,
  rowsByMatricule: ReadonlyMap<string, LatinNameRow>,
  changes: readonly NameChange[],
): LearnedNames {
  let out: LearnedNames = learned;
  for (const c of changes) {
    const row = rowsByMatricule.get(c.matricule);
    const arabic = row?.[c.field];
    if (arabic === undefined || !hasArabicLetter(arabic)) continue;
    out = learnName(out, arabic, c.value);
  }
  return out;
}

/**
 * The learned names as the client file sends them (Arabic key → Latin form),
 * keeping only the forms the DAS files can write: the file may come from an
 * older program or another computer.
 */
export function learnedFromFile(sent: unknown): Map<string, string> {
  const out = new Map<string, string>();
  if (typeof sent !== 'object' || sent === null || Array.isArray(sent)) return out;
  for (const [key, value] of Object.entries(sent as Record<string, unknown>)) {
    if (key === '' || typeof value !== 'string') continue;
    const form = latinForm(value);
    if (form !== null) out.set(key, form);
  }
  return out;
}

/** The learned entries that differ between what the client file holds and the page, to be written. */
export function learnedChanges(kept: LearnedNames, now: LearnedNames): { arabic: string; latin: string }[] {
  const out: { arabic: string; latin: string }[] = [];
  for (const [arabic, latin] of now) if (kept.get(arabic) !== latin) out.push({ arabic, latin });
  return out;
}
