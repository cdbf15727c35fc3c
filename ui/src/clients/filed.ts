// The normal declaration a client filed for a year, read back from the client
// file into lines the page compares with: what a complementary declaration
// completes, and what next year's declaration is checked against.
import { linesFromPack, type DeclarationLine, type PackEmployee } from '../domain';
import type { KeptFiled, SavedFile } from './types';

/** A normal declaration (type N) saved for a client and year. */
export interface FiledDeclaration {
  readonly year: number;
  /** Saved as a pack or as the DAS pair. */
  readonly kind: 'pack' | 'das';
  /** Milliseconds since 1970, UTC. */
  readonly at: number;
  /** Each file as written, with its SHA-256. */
  readonly files: readonly SavedFile[];
  /** The declared lines as saved, numbered in the saved order. */
  readonly lines: readonly DeclarationLine[];
}

const isText = (v: unknown): v is string => typeof v === 'string';
const TEXT_MEMBERS = ['nas', 'nom', 'prenom', 'dateNaissance', 'dateEntree', 'dateSortie', 'unite', 'fonction'];

function isPackEmployee(value: unknown): value is PackEmployee {
  if (typeof value !== 'object' || value === null) return false;
  const e = value as Record<string, unknown>;
  if (!TEXT_MEMBERS.every((k) => isText(e[k]))) return false;
  const quarters = e['quarters'];
  if (typeof quarters !== 'object' || quarters === null) return false;
  return Object.entries(quarters).every(
    ([key, q]) =>
      ['1', '2', '3', '4'].includes(key) &&
      typeof q === 'object' &&
      q !== null &&
      isText((q as Record<string, unknown>)['jours']) &&
      isText((q as Record<string, unknown>)['salaire']),
  );
}

/**
 * The filed declaration of `year` as the client file sent it, or null when
 * none was filed or what came back is not the pack's employee records (a
 * filing the page cannot read offers no complementary declaration).
 */
export function filedDeclarationOf(year: number, kept: KeptFiled | null | undefined): FiledDeclaration | null {
  if (kept === null || kept === undefined || !Array.isArray(kept.employees)) return null;
  if (!kept.employees.every(isPackEmployee)) return null;
  return {
    year,
    kind: kept.kind,
    at: kept.at,
    files: kept.files,
    lines: linesFromPack({ employees: kept.employees }),
  };
}
