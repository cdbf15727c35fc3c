// The CSV form that French-language spreadsheets open directly: UTF-8 with a
// byte-order mark, fields separated by semicolons, lines ended by CR LF,
// quotes around a field that needs them and quotes inside doubled.

/** The byte-order mark that tells a spreadsheet the file is UTF-8. */
export const BOM = '\ufeff';

/** A cell that a spreadsheet would take for a formula, or such a cell already marked (so marks read back one for one). */
const FORMULA_START_RE = /^'*[=+\-@\t\r]/;
/** The mark that keeps such a cell a text, taken off again on reading. */
const TEXT_MARK = "'";

/**
 * One cell as written: a value a spreadsheet would run as a formula gets a
 * leading apostrophe (so an exported list cannot carry a formula into the
 * accountant's spreadsheet); quoted when it holds a semicolon, a quote, a
 * line break or blanks at either end.
 */
export function csvCell(value: string): string {
  const text = FORMULA_START_RE.test(value) ? TEXT_MARK + value : value;
  return /[;"\r\n]|^\s|\s$/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The file text of rows: BOM, cells joined by ";", each row ended by CR LF. */
export function writeCsv(rows: readonly (readonly string[])[]): string {
  return BOM + rows.map((row) => `${row.map(csvCell).join(';')}\r\n`).join('');
}

/** One record read back, with the line of the file it starts on (from 1). */
export interface CsvRecord {
  line: number;
  cells: string[];
}

/** What reading gives: the records, and the line of a quote left open at the end, if any. */
export interface CsvRead {
  records: CsvRecord[];
  unclosedQuoteLine: number | null;
}

function unmark(cell: string): string {
  return cell.startsWith(TEXT_MARK) && FORMULA_START_RE.test(cell.slice(1)) ? cell.slice(1) : cell;
}

/**
 * Reads a semicolon CSV text, with or without a BOM, with CR LF, LF or CR line
 * ends; a quoted field may hold semicolons, doubled quotes and line breaks. A
 * quote left open runs to the end of the text and is reported with its line.
 * The apostrophe `csvCell` puts before a formula-like value is taken off.
 */
export function readCsv(text: string): CsvRead {
  const body = text.startsWith(BOM) ? text.slice(1) : text;
  const records: CsvRecord[] = [];
  let cells: string[] = [];
  let cell = '';
  let line = 1;
  let recordLine = 1;
  let quoted = false;
  let quoteLine = 0;
  let started = false;
  const endRecord = (): void => {
    cells.push(unmark(cell));
    records.push({ line: recordLine, cells });
    cells = [];
    cell = '';
    started = false;
  };
  for (let i = 0; i < body.length; i++) {
    const c = body[i]!;
    if (quoted) {
      if (c === '"') {
        if (body[i + 1] === '"') {
          cell += '"';
          i++;
        } else {
          quoted = false;
        }
      } else {
        if (c === '\n' || (c === '\r' && body[i + 1] !== '\n')) line++;
        cell += c;
      }
      continue;
    }
    if (c === '"' && cell === '') {
      quoted = true;
      quoteLine = line;
      started = true;
    } else if (c === ';') {
      cells.push(unmark(cell));
      cell = '';
      started = true;
    } else if (c === '\r' || c === '\n') {
      if (c === '\r' && body[i + 1] === '\n') i++;
      endRecord();
      line++;
      recordLine = line;
    } else {
      cell += c;
      started = true;
    }
  }
  if (started || cell !== '' || cells.length > 0) endRecord();
  return { records, unclosedQuoteLine: quoted ? quoteLine : null };
}
