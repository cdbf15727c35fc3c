// Small text and number helpers shared by the lines, the rules and the pack.

/** The blanks removed by trimming, written out so no engine's Unicode tables change them. */
const BLANK_CLASS = '\\t\\n\\v\\f\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff';
const TRIM_RE = new RegExp(`^[${BLANK_CLASS}]+|[${BLANK_CLASS}]+$`, 'g');
const NOT_DIGIT_RE = /[^0-9]/g;
const NEITHER_DIGIT_NOR_BLANK_RE = new RegExp(`[^0-9${BLANK_CLASS}]`);

/** Removes the declaration's blanks (ASCII and Unicode spaces, line separators, BOM) at both ends. */
export function trimText(text: string): string {
  // Most texts start and end on a visible ASCII character, or are empty
  // (absent dates): nothing to remove.
  if (text === '') return text;
  const first = text.charCodeAt(0);
  const last = text.charCodeAt(text.length - 1);
  if (first > 0x20 && first < 0x7f && last > 0x20 && last < 0x7f) return text;
  return text.replace(TRIM_RE, '');
}

/** Keeps the ASCII digits 0-9 only; other Unicode digits are dropped. */
export function onlyDigits(text: string): string {
  return text.replace(NOT_DIGIT_RE, '');
}

/** True when the text holds a character that is neither an ASCII digit nor a blank. */
export function hasNonDigitNonBlank(text: string): boolean {
  return NEITHER_DIGIT_NOR_BLANK_RE.test(text);
}

const PRINTABLE_ASCII_RE = /^[\u0020-\u007e]*$/;

/** True when every character is printable ASCII (space to tilde), as for the empty text. */
export function isPrintableAscii(text: string): boolean {
  return PRINTABLE_ASCII_RE.test(text);
}

/** Writes a number in plain decimal, never with an exponent (1e21 is written out in full). */
export function plainDecimal(n: number): string {
  const s = String(n);
  const m = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(s);
  if (!m) return s;
  const sign = m[1] ?? '';
  const digits = (m[2] ?? '') + (m[3] ?? '');
  const point = 1 + Number(m[4]);
  if (point >= digits.length) return sign + digits + '0'.repeat(point - digits.length);
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

/** Two digits, zero-padded: 7 is "07". */
export function pad2(n: number): string {
  return n < 10 && n >= 0 ? `0${n}` : String(n);
}

/** French grouping of a whole number: groups of three digits joined by U+202F. */
export function frenchGrouped(n: number): string {
  const s = plainDecimal(Math.abs(Math.trunc(n)));
  const grouped = s.replace(/\B(?=(\d{3})+(?!\d))/g, '\u202f');
  return n < 0 ? `-${grouped}` : grouped;
}

/**
 * An amount of centimes as units, a point and two digits, with no thousands
 * separator and a leading minus when negative.
 *
 * Amounts are JS numbers throughout the page: the scan's JSON is parsed into
 * doubles, which hold every integer up to 2^53 centimes (about 90 000 billion
 * dinars) exactly. A bigint is accepted as well and formatted exactly; a number
 * beyond 2^53 is formatted as the exact integer the double holds.
 *
 * | input | text |
 * |---|---|
 * | 0 | 0.00 |
 * | 7 | 0.07 |
 * | -250 | -2.50 |
 * | 123456789 | 1234567.89 |
 *
 * @throws RangeError when given a fractional or non-finite number: amounts are
 *   integers once derived, so such a value is a programming error.
 * @example formatCentimes(45050) // "450.50"
 */
export function formatCentimes(centimes: number | bigint): string {
  if (typeof centimes === 'bigint') return formatBig(centimes);
  if (!Number.isInteger(centimes)) {
    throw new RangeError(`formatCentimes: not a whole number of centimes: ${String(centimes)}`);
  }
  if (!Number.isSafeInteger(centimes)) return formatBig(BigInt(centimes));
  const negative = centimes < 0;
  const abs = Math.abs(centimes);
  const units = Math.floor(abs / 100);
  const rest = abs % 100;
  return `${negative ? '-' : ''}${units}.${rest < 10 ? '0' : ''}${rest}`;
}

function formatBig(centimes: bigint): string {
  const negative = centimes < 0n;
  const abs = negative ? -centimes : centimes;
  const rest = abs % 100n;
  return `${negative ? '-' : ''}${abs / 100n}.${rest < 10n ? '0' : ''}${rest}`;
}

/** Isolates a left-to-right run (a number, a code) inside a sentence of either direction. */
export function isolateLtr(text: string): string {
  return `\u2066${text}\u2069`;
}

/** How each interface language writes an amount: the group and decimal marks, the unit. */
const AMOUNT_STYLE = {
  // French typography: narrow no-break space between groups, decimal comma.
  fr: { group: '\u202f', decimal: ',', unit: 'DA' },
  // Algerian Arabic, Latin digits: full stop between groups, decimal comma.
  ar: { group: '.', decimal: ',', unit: 'دج' },
} as const;

/**
 * An amount of centimes for reading, grouped by thousands with the decimal
 * comma: "25 060 997,48" in French (narrow no-break spaces), "25.060.997,48"
 * in Arabic. Exact for every whole number of centimes, as formatCentimes.
 * The files keep formatCentimes; this is for the screen and paper only.
 */
export function formatAmount(centimes: number | bigint, lang: 'fr' | 'ar'): string {
  const plain = formatCentimes(centimes);
  const negative = plain.startsWith('-');
  const [units = '0', cents = '00'] = (negative ? plain.slice(1) : plain).split('.');
  const style = AMOUNT_STYLE[lang];
  const grouped = units.replace(/\B(?=(\d{3})+(?!\d))/g, style.group);
  return `${negative ? '-' : ''}${grouped}${style.decimal}${cents}`;
}

/**
 * An amount with its unit, ready to sit in a sentence: "25 060 997,48 DA"
 * (no-break space before the unit); in Arabic the number is isolated so that
 * it keeps its order and stays before "دج" when read right to left.
 */
export function amountText(centimes: number | bigint, lang: 'fr' | 'ar'): string {
  const amount = formatAmount(centimes, lang);
  const unit = AMOUNT_STYLE[lang].unit;
  return lang === 'fr' ? `${amount}\u00a0${unit}` : `${isolateLtr(amount)}\u00a0${unit}`;
}

/** A whole number of dinars grouped as amounts are, without decimals: "20 000" / "20.000". */
export function groupedWhole(n: number, lang: 'fr' | 'ar'): string {
  const text = frenchGrouped(n);
  return lang === 'fr' ? text : text.replace(/\u202f/g, AMOUNT_STYLE.ar.group);
}

/**
 * A duration in months as a quarter cell shows it: "3m" in French, the
 * number and the word with its plural in Arabic ("3 أشهر", "شهران").
 */
export function monthsText(months: number, lang: 'fr' | 'ar'): string {
  if (lang === 'fr') return `${months}m`;
  if (months === 0 || months === 1) return months === 0 ? '0 شهر' : 'شهر';
  if (months === 2) return 'شهران';
  if (Number.isInteger(months) && months >= 3 && months <= 10) return `${months} أشهر`;
  return `${months} شهرًا`;
}
