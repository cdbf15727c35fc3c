// The declaration against the contribution returns (DAC) filed during the
// year: the fund compares the two, quarter by quarter, and asks about any gap.
import { readCsv } from '../csv/semicolonCsv';
import type { Bilingual } from '../languages';
import { QUARTER_LABELS, SALARY_FIELDS } from '../quarters';
import { fill } from '../template';
import type { DeclarationLine, ValidationIssue } from '../types';
import { amountText, checkIssue, isolated } from './checkMessages';

/** The salary mass of each quarter on the returns, in centimes; null for a quarter not typed. */
export type DacMasses = readonly [number | null, number | null, number | null, number | null];

/** The page's field for each quarter's mass on the returns; a difference points at it. */
export const DAC_FIELDS = ['dacT1', 'dacT2', 'dacT3', 'dacT4'] as const;

/** One quarter compared. */
export interface DacQuarter {
  quarter: 0 | 1 | 2 | 3;
  declared: number;
  dac: number | null;
  /** declared − dac; null when the quarter was not typed. */
  difference: number | null;
}

/** The declaration's salary mass per quarter, in centimes. */
export function quarterMasses(lines: readonly DeclarationLine[]): [number, number, number, number] {
  const sums: [number, number, number, number] = [0, 0, 0, 0];
  for (const line of lines) for (let q = 0; q < 4; q++) sums[q]! += line[SALARY_FIELDS[q]!];
  return sums;
}

/**
 * Each quarter's declared mass beside the returns' one, and a warning for
 * every typed quarter whose two masses differ, naming the quarter and the
 * amounts. A quarter not typed is shown without a difference and warns of nothing.
 *
 * @example reconcileDac(lines, [100_000_00, null, null, null]).issues[0].message
 *   // "T1 : masse déclarée 99000.00 DA, masse des DAC 100000.00 DA — écart de -1000.00 DA."
 */
export function reconcileDac(
  lines: readonly DeclarationLine[],
  dac: DacMasses,
): { quarters: DacQuarter[]; issues: ValidationIssue[] } {
  const declared = quarterMasses(lines);
  const quarters: DacQuarter[] = [];
  const issues: ValidationIssue[] = [];
  for (let q = 0 as 0 | 1 | 2 | 3; q < 4; q = (q + 1) as 0 | 1 | 2 | 3) {
    const typed = dac[q] ?? null;
    const difference = typed === null ? null : declared[q] - typed;
    quarters.push({ quarter: q, declared: declared[q], dac: typed, difference });
    if (difference !== null && difference !== 0) {
      issues.push(
        checkIssue(
          'DAC_DIFFERENCE',
          {
            quarter: QUARTER_LABELS[q],
            declared: { fr: amountText(declared[q]), ar: isolated(amountText(declared[q])) },
            dac: { fr: amountText(typed!), ar: isolated(amountText(typed!)) },
            difference: { fr: amountText(difference), ar: isolated(amountText(difference)) },
          },
          { field: DAC_FIELDS[q] },
        ),
      );
    }
  }
  return { quarters, issues };
}

/**
 * An amount typed in dinars, as a spreadsheet or a person writes it: blanks
 * (also non-breaking) or points as thousands separators, a comma or a point
 * before at most two decimals, "DA" after. Null when it is not one.
 *
 * | text | centimes |
 * |---|---|
 * | "1 234 567,89" | 123456789 |
 * | "1.234.567,8 DA" | 123456780 |
 * | "1234567.89" | 123456789 |
 * | "12,345" | null |
 */
export function readDinars(text: string): number | null {
  let t = text.replace(/\s*(DA|DZD|دج)\s*$/i, '').replace(/[\s\u00a0\u202f]/g, '');
  const negative = t.startsWith('-');
  if (negative) t = t.slice(1);
  let units: string;
  let cents = '';
  const m = /^(\d{1,3}(?:\.\d{3})+|\d+)(?:[,.](\d{1,2}))?$/.exec(t);
  if (m) {
    units = m[1]!.replace(/\./g, '');
    cents = m[2] ?? '';
  } else {
    return null;
  }
  const value = Number(units) * 100 + Number(cents.padEnd(2, '0'));
  if (!Number.isSafeInteger(value)) return null;
  return negative ? -value : value;
}

/** A refused line of a DAC file. */
export interface DacRefusal {
  line: number;
  message: string;
  messageAr: string;
}

const DAC_REFUSALS = {
  period: {
    fr: 'Ligne {line} : période « {value} » illisible — T1 à T4, ou un mois 1 à 12 (01/2024, 2024-01).',
    ar: 'السطر {line}: الفترة «{value}» غير مقروءة — T1 إلى T4 أو شهر من 1 إلى 12 (01/2024، 2024-01).',
  },
  year: {
    fr: 'Ligne {line} : la période « {value} » n’est pas de {year}.',
    ar: 'السطر {line}: الفترة «{value}» ليست من سنة {year}.',
  },
  amount: {
    fr: 'Ligne {line} : montant « {value} » illisible.',
    ar: 'السطر {line}: المبلغ «{value}» غير مقروء.',
  },
  columns: {
    fr: 'Ligne {line} : deux colonnes attendues (période ; masse salariale).',
    ar: 'السطر {line}: يُنتظَر عمودان (الفترة ; الكتلة الأجرية).',
  },
} satisfies Record<string, Bilingual>;

function dacRefusal(line: number, kind: keyof typeof DAC_REFUSALS, value: string, year: number): DacRefusal {
  return {
    line,
    message: fill(DAC_REFUSALS[kind].fr, { line, value, year }),
    messageAr: fill(DAC_REFUSALS[kind].ar, { line, value: isolated(value), year }),
  };
}

/** The quarter a period names: "T2", "2T", "Q2", a month "5", "05/2024", "2024-05"; with the year when it gives one. */
function readPeriod(text: string): { quarter: number; year: number | null } | null {
  const t = text.trim().toUpperCase();
  let m = /^(?:T|Q)([1-4])$|^([1-4])T$/.exec(t);
  if (m) return { quarter: Number(m[1] ?? m[2]) - 1, year: null };
  m = /^(\d{1,2})(?:[/.-](\d{4}))?$/.exec(t) ?? null;
  let month: number | null = null;
  let year: number | null = null;
  if (m) {
    month = Number(m[1]);
    year = m[2] === undefined ? null : Number(m[2]);
  } else {
    const yearFirst = /^(\d{4})[/.-](\d{1,2})$/.exec(t);
    if (yearFirst) {
      year = Number(yearFirst[1]);
      month = Number(yearFirst[2]);
    }
  }
  if (month === null || month < 1 || month > 12) return null;
  return { quarter: Math.floor((month - 1) / 3), year };
}

/**
 * The masses of a DAC file: one line per return, "period;mass" (monthly
 * returns add up into their quarter), a header line passed over. A quarter no
 * line names stays null. A line of another year, an unreadable period or
 * amount, or a wrong column count is refused with its number.
 */
export function importDacCsv(text: string, year: number): { masses: DacMasses; refused: DacRefusal[] } {
  const sums: (number | null)[] = [null, null, null, null];
  const refused: DacRefusal[] = [];
  readCsv(text).records.forEach(({ line, cells }, i) => {
    let width = cells.length;
    while (width > 0 && cells[width - 1]!.trim() === '') width--;
    if (width === 0) return;
    const period = readPeriod(cells[0] ?? '');
    const amount = readDinars(cells[1] ?? '');
    // A first line that reads as neither is the header.
    if (i === 0 && period === null && amount === null) return;
    if (width !== 2) return void refused.push(dacRefusal(line, 'columns', '', year));
    if (period === null) return void refused.push(dacRefusal(line, 'period', cells[0]!.trim(), year));
    if (period.year !== null && period.year !== year)
      return void refused.push(dacRefusal(line, 'year', cells[0]!.trim(), year));
    if (amount === null) return void refused.push(dacRefusal(line, 'amount', cells[1]!.trim(), year));
    sums[period.quarter] = (sums[period.quarter] ?? 0) + amount;
  });
  return { masses: sums as unknown as DacMasses, refused };
}
