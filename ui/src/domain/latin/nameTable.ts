// The project's table of common names, read once from its data file.
import tableText from './names.tsv?raw';
import { arabicNameKey } from './arabicText';

/** One entry as the data file writes it, with the line it is on. */
export interface NameTableEntry {
  arabic: string;
  latin: string;
  line: number;
}

/** The entries of a table text: one "arabic<TAB>LATIN" per line; "#" lines and blank lines are comments. */
export function readNameTable(text: string): NameTableEntry[] {
  const entries: NameTableEntry[] = [];
  text.split(/\r?\n/).forEach((raw, i) => {
    if (raw.trim() === '' || raw.startsWith('#')) return;
    const [arabic = '', latin = ''] = raw.split('\t');
    entries.push({ arabic: arabic.trim(), latin: latin.trim(), line: i + 1 });
  });
  return entries;
}

/** The table as a map from the folded key to the Latin form; a later entry never overrides an earlier one. */
export function nameTableMap(entries: readonly NameTableEntry[]): Map<string, string> {
  const map = new Map<string, string>();
  for (const e of entries) {
    const key = arabicNameKey(e.arabic);
    if (key !== '' && !map.has(key)) map.set(key, e.latin);
  }
  return map;
}

/** The entries of the project's table. */
export const NAME_TABLE_ENTRIES: readonly NameTableEntry[] = readNameTable(tableText);

/** The project's table, by folded key. */
export const NAME_TABLE: ReadonlyMap<string, string> = nameTableMap(NAME_TABLE_ENTRIES);
