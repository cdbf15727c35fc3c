// A payroll table cut short (a copy stopped half-way, a disk full) is read to
// the end of its data, and the scan says how many records it found against
// how many its header announces. The page holds that as an error: a half
// year of pay must not be declared as a whole one unless the user says the
// folder is complete.
import { isolateLtr } from './format';
import { makeIssue } from './messages';
import type { ValidationIssue } from './types';

/** A table that holds fewer records than its header announces, or whose last record is cut. */
export interface CutTable {
  /** The table's file name, as the scan gives it ("PAIES.DTA"). */
  readonly table: string;
  readonly read: number;
  readonly announced: number;
  readonly lastCut: boolean;
}

const CUT_WARNING =
  /^Table (?<table>\S+) incomplète : (?<read>\d+) enregistrements lus pour (?<announced>\d+) annoncés par son en-tête\.(?<cut> Le dernier enregistrement est coupé\.)?$/;

/**
 * The cut tables among the scan's warnings, in their order.
 *
 * @example cutTables(['Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête.'])
 *   // [{ table: 'PAIES.DTA', read: 1313, announced: 1517, lastCut: false }]
 */
export function cutTables(warnings: readonly string[]): CutTable[] {
  const out: CutTable[] = [];
  for (const warning of warnings) {
    const found = CUT_WARNING.exec(warning)?.groups;
    if (found === undefined) continue;
    out.push({
      table: found['table']!,
      read: Number(found['read']),
      announced: Number(found['announced']),
      lastCut: found['cut'] !== undefined,
    });
  }
  return out;
}

/** One TABLE_CUT error per cut table; they point at the folder. */
export function cutTableIssues(cuts: readonly CutTable[]): ValidationIssue[] {
  return cuts.map((cut) =>
    makeIssue(
      'TABLE_CUT',
      {
        table: { fr: cut.table, ar: isolateLtr(cut.table) },
        read: String(cut.read),
        announced: String(cut.announced),
        lastCut: cut.lastCut ? { fr: ' Le dernier enregistrement est coupé.', ar: ' آخر تسجيل فيه مبتور.' } : '',
      },
      { field: 'folder' },
    ),
  );
}
