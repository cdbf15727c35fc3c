// The fund's DAS file pair: a header file with the employer and the year's
// totals, and a detail file with one fixed-width record per declared
// employee, as the portal's D.A.S menu takes them. Everything written is
// ASCII. The layout below is the one place that says where each field sits
// and how it is filled; the checks further down say what may go into it.
import { CENTRE_PAYEUR_RE, MATRICULE_RE } from './employer';
import { formatAmount, isolateLtr, isPrintableAscii, onlyDigits, pad2, plainDecimal, trimText } from './format';
import type { Bilingual } from './languages';
import { makeIssue, makeLineIssue, MESSAGE_PARTS, type IssueCode, type Params } from './messages';
import { readDate } from './dates';
import { foldName } from './names';
import { DURATION_FIELDS, QUARTER_LABELS, SALARY_FIELDS, SALARY_ISSUE_FIELDS, UNIT_MONTHS } from './quarters';
import type { DeclarationLine, EmployerForm, ValidationIssue } from './types';
import { MIN_DECLARATION_YEAR } from './year';

/**
 * How fields are filled. Sources disagree on two points the fund's guide
 * leaves open: whether numbers are zero-padded and right-aligned, and whether
 * the last detail record ends with a line break. The portal accepted numbers
 * written from the first position and padded with spaces, and no line break
 * after the last record.
 */
export const DAS_FILL = {
  /** 'start': digits from the first position of the field; 'end': against its last. */
  numberAlign: 'start' as 'start' | 'end',
  numberPad: ' ',
  textPad: ' ',
  /** Between two detail records. */
  recordSeparator: '\r\n',
  /** After the last detail record, and after the header's one record. */
  fileEnd: '',
};

/** What a field holds: digits, file text (cut and padded by the writer) or a text already of its width. */
type FieldKind = 'number' | 'text' | 'exact';

interface Field<R> {
  name: string;
  width: number;
  kind: FieldKind;
  value: (record: R) => string;
}

/** The values of the header record, each already checked. */
export interface DasHeaderValues {
  employer: string;
  type: string;
  annee: string;
  centre: string;
  raisonSociale: string;
  adresse: string;
  totals: readonly [string, string, string, string];
  yearTotal: string;
  count: string;
}

/** The values of one detail record, each already checked. */
export interface DasDetailValues {
  employer: string;
  annee: string;
  lineNumber: string;
  nas: string;
  nom: string;
  prenom: string;
  naissance: string;
  jours: readonly [string, string, string, string];
  salaires: readonly [string, string, string, string];
  /** The same salaries as numbers, for the header's totals. */
  salaryCent: readonly [number, number, number, number];
  yearSalary: string;
  entree: string;
  sortie: string;
  observation: string;
}

const quarterFields = (q: 0 | 1 | 2 | 3): Field<DasDetailValues>[] => [
  { name: `t${q + 1}Jours`, width: 3, kind: 'number', value: (d) => d.jours[q] },
  { name: `t${q + 1}Unite`, width: 1, kind: 'text', value: () => UNIT_MONTHS },
  { name: `t${q + 1}Salaire`, width: 10, kind: 'number', value: (d) => d.salaires[q] },
];

/** The header record, 216 characters. */
export const DAS_HEADER_FIELDS: readonly Field<DasHeaderValues>[] = [
  { name: 'employer', width: 10, kind: 'number', value: (h) => h.employer },
  { name: 'type', width: 1, kind: 'text', value: (h) => h.type },
  { name: 'annee', width: 4, kind: 'number', value: (h) => h.annee },
  { name: 'centrePayeur', width: 5, kind: 'number', value: (h) => h.centre },
  { name: 'denomination', width: 30, kind: 'text', value: (h) => h.raisonSociale },
  { name: 'raisonSociale', width: 30, kind: 'text', value: (h) => h.raisonSociale },
  { name: 'adresse', width: 50, kind: 'text', value: (h) => h.adresse },
  { name: 'totalT1', width: 16, kind: 'number', value: (h) => h.totals[0] },
  { name: 'totalT2', width: 16, kind: 'number', value: (h) => h.totals[1] },
  { name: 'totalT3', width: 16, kind: 'number', value: (h) => h.totals[2] },
  { name: 'totalT4', width: 16, kind: 'number', value: (h) => h.totals[3] },
  { name: 'totalAnnee', width: 16, kind: 'number', value: (h) => h.yearTotal },
  { name: 'effectif', width: 6, kind: 'number', value: (h) => h.count },
];

/** One detail record, 194 characters. */
export const DAS_DETAIL_FIELDS: readonly Field<DasDetailValues>[] = [
  { name: 'employer', width: 10, kind: 'number', value: (d) => d.employer },
  { name: 'annee', width: 4, kind: 'number', value: (d) => d.annee },
  { name: 'lineNumber', width: 6, kind: 'number', value: (d) => d.lineNumber },
  { name: 'nas', width: 12, kind: 'number', value: (d) => d.nas },
  { name: 'nom', width: 25, kind: 'text', value: (d) => d.nom },
  { name: 'prenom', width: 25, kind: 'text', value: (d) => d.prenom },
  { name: 'dateNaissance', width: 8, kind: 'exact', value: (d) => d.naissance },
  ...quarterFields(0),
  ...quarterFields(1),
  ...quarterFields(2),
  ...quarterFields(3),
  { name: 'salaireAnnee', width: 12, kind: 'number', value: (d) => d.yearSalary },
  { name: 'dateEntree', width: 8, kind: 'exact', value: (d) => d.entree },
  { name: 'dateSortie', width: 8, kind: 'exact', value: (d) => d.sortie },
  { name: 'observation', width: 20, kind: 'text', value: (d) => d.observation },
];

/** The width of a record: the sum of its fields. */
export function recordWidth(fields: readonly { width: number }[]): number {
  return fields.reduce((sum, f) => sum + f.width, 0);
}

// Widths the checks need, read from the layout so that both follow a correction.
const widthOf = <R>(fields: readonly Field<R>[], name: string): number =>
  fields.find((f) => f.name === name)?.width ?? 0;
const W = {
  raisonSociale: widthOf(DAS_HEADER_FIELDS, 'raisonSociale'),
  adresse: widthOf(DAS_HEADER_FIELDS, 'adresse'),
  total: widthOf(DAS_HEADER_FIELDS, 'totalT1'),
  count: widthOf(DAS_HEADER_FIELDS, 'effectif'),
  nas: widthOf(DAS_DETAIL_FIELDS, 'nas'),
  nom: widthOf(DAS_DETAIL_FIELDS, 'nom'),
  prenom: widthOf(DAS_DETAIL_FIELDS, 'prenom'),
  jours: widthOf(DAS_DETAIL_FIELDS, 't1Jours'),
  salaire: widthOf(DAS_DETAIL_FIELDS, 't1Salaire'),
  yearSalary: widthOf(DAS_DETAIL_FIELDS, 'salaireAnnee'),
  observation: widthOf(DAS_DETAIL_FIELDS, 'observation'),
};

/**
 * Writes one record into `out` from `at`: every field of the layout in order,
 * each filled to its width. Returns where the record ends.
 */
function writeRecordInto<R>(out: Uint8Array, at: number, fields: readonly Field<R>[], record: R): number {
  const numberPad = DAS_FILL.numberPad.charCodeAt(0);
  const textPad = DAS_FILL.textPad.charCodeAt(0);
  for (const f of fields) {
    const v = f.value(record);
    const n = Math.min(v.length, f.width);
    const number = f.kind === 'number';
    const pad = number ? numberPad : textPad;
    const lead = number && DAS_FILL.numberAlign === 'end' ? f.width - n : 0;
    for (let i = 0; i < lead; i++) out[at++] = pad;
    for (let i = 0; i < n; i++) out[at++] = v.charCodeAt(i);
    for (let i = lead + n; i < f.width; i++) out[at++] = pad;
  }
  return at;
}

function writeText(out: Uint8Array, at: number, text: string): number {
  for (let i = 0; i < text.length; i++) out[at++] = text.charCodeAt(i);
  return at;
}

const HEADER_WIDTH = recordWidth(DAS_HEADER_FIELDS);
const DETAIL_WIDTH = recordWidth(DAS_DETAIL_FIELDS);
// Every byte written is ASCII, which reads the same in any single-byte decoding.
const BYTES_TO_TEXT = new TextDecoder('latin1');

/** The header file: its one record, then the file's end. */
function headerText(values: DasHeaderValues): string {
  const out = new Uint8Array(HEADER_WIDTH + DAS_FILL.fileEnd.length);
  writeText(out, writeRecordInto(out, 0, DAS_HEADER_FIELDS, values), DAS_FILL.fileEnd);
  return BYTES_TO_TEXT.decode(out);
}

/**
 * The detail file: the records joined by the separator, then the file's end,
 * written as bytes into one buffer (thousands of records joined as strings
 * spend most of their time collecting garbage).
 */
function detailText(details: readonly DasDetailValues[]): string {
  const separator = DAS_FILL.recordSeparator;
  const size =
    details.length * DETAIL_WIDTH + Math.max(0, details.length - 1) * separator.length + DAS_FILL.fileEnd.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (let i = 0; i < details.length; i++) {
    if (i > 0) at = writeText(out, at, separator);
    at = writeRecordInto(out, at, DAS_DETAIL_FIELDS, details[i]!);
  }
  writeText(out, at, DAS_FILL.fileEnd);
  return BYTES_TO_TEXT.decode(out);
}

/**
 * The file text of a value: folded as names are (trimmed, accents dropped,
 * œ and æ spelt out), control characters turned into spaces and lower-case
 * letters raised. Null when a character would still fall outside printable
 * ASCII (Arabic letters, °, €, non-breaking spaces…).
 *
 * | value | file text |
 * |---|---|
 * | " Éloïse Œdipe " | "ELOISE OEDIPE" |
 * | "12\true Didouche" | "12 RUE DIDOUCHE" |
 * | "بن علي" | null |
 */
export function dasText(value: string): string | null {
  const folded = foldName(value);
  // Most texts are printable ASCII already; upper-casing them touches only a–z.
  if (isPrintableAscii(folded)) return folded.toUpperCase();
  let out = '';
  for (let i = 0; i < folded.length; i++) {
    const c = folded.charCodeAt(i);
    if (c < 0x20 || c === 0x7f) out += ' ';
    else if (c >= 0x61 && c <= 0x7a) out += String.fromCharCode(c - 0x20);
    else if (c <= 0x7e) out += folded[i];
    else return null;
  }
  return out;
}

/** The two files, each with its official name and its text. */
export interface DasFiles {
  header: { name: string; text: string };
  detail: { name: string; text: string };
}

/** What `dasFilePair` gives: the files, or null exactly when an issue is an error. */
export interface DasFilePair {
  files: DasFiles | null;
  issues: ValidationIssue[];
}

/** The year's last two digits, as the file names carry them. */
export function dasYearDigits(annee: number): string {
  return pad2(((Math.trunc(annee) % 100) + 100) % 100);
}

/** The official names of the pair, "D25E1612345678.TXT" and "D25S1612345678.TXT". */
export function dasFileNames(employer: string, annee: number): { header: string; detail: string } {
  const yy = dasYearDigits(annee);
  return { header: `D${yy}E${employer}.TXT`, detail: `D${yy}S${employer}.TXT` };
}

const MAX_YEAR = 9999;
const MAX_DURATION = 999;
const MAX_SALARY = 9_999_999_999;
const MAX_YEAR_SALARY = 999_999_999_999;
const MAX_LINES = 999_999;
const BLANK_DATE = ' '.repeat(8);

type TextField = keyof typeof MESSAGE_PARTS.dasLabel;
type DateField = keyof typeof MESSAGE_PARTS.dasWhichDate;

/**
 * A value quoted in a message: kept apart from the Arabic sentence around it
 * (first-strong isolate), so that its Latin letters and punctuation stay in place.
 */
function quoted(text: string): Bilingual {
  return { fr: text, ar: `\u2068${text}\u2069` };
}

/** Collects the issues of one record, each pointing where it should. */
interface Sink {
  add(code: IssueCode, params: Params, field?: string): void;
}

/**
 * A text field checked and cut: its file text at most `width` long, or null
 * when it cannot be written. `required` makes an empty text an error;
 * `optional` turns an unwritable text into a blank one with a warning.
 */
function textField(
  raw: string,
  field: TextField,
  width: number,
  sink: Sink,
  mode: 'required' | 'free' | 'optional',
  notWritable: IssueCode = 'DAS_TEXT_NOT_ASCII',
): string | null {
  const label = MESSAGE_PARTS.dasLabel[field];
  const text = dasText(raw);
  if (text === null) {
    if (mode === 'optional') {
      sink.add('DAS_OBSERVATION_DROPPED', { value: quoted(raw) }, field);
      return '';
    }
    sink.add(notWritable, { label, value: quoted(raw) }, field);
    return null;
  }
  if (mode === 'required' && text.trim() === '') {
    sink.add('DAS_TEXT_MISSING', { label }, field);
    return null;
  }
  if (text.length <= width) return text;
  const kept = text.slice(0, width);
  sink.add('DAS_TEXT_CUT', { label, width: String(width), kept: quoted(kept.trimEnd()) }, field);
  return kept;
}

/** A date as jjmmaaaa, 0000aaaa when day and month are unknown, blanks when absent and allowed. */
function dateField(raw: string | undefined, field: DateField, required: boolean, sink: Sink): string | null {
  const read = readDate(raw);
  if (read.st === 'empty') {
    if (!required) return BLANK_DATE;
    sink.add('DAS_DATE_MISSING', {}, field);
    return null;
  }
  if (read.st === 'ok' || read.st === 'partial') {
    const ymd = read.ymd;
    const year = String(Math.floor(ymd / 10000)).padStart(4, '0');
    const month = Math.floor(ymd / 100) % 100;
    const day = ymd % 100;
    return `${pad2(day)}${pad2(month)}${year}`;
  }
  sink.add('DAS_DATE', { which: MESSAGE_PARTS.dasWhichDate[field], date: quoted(raw ?? '') }, field);
  return null;
}

function amountText(centimes: number | bigint): Bilingual {
  if (typeof centimes === 'number' && !Number.isInteger(centimes))
    return { fr: plainDecimal(centimes), ar: isolateLtr(plainDecimal(centimes)) };
  return { fr: formatAmount(centimes, 'fr'), ar: isolateLtr(formatAmount(centimes, 'ar')) };
}

/**
 * The four quarter totals in centimes. Sums stay exact as doubles up to 2^53
 * centimes; a payroll beyond that (some 225,000 employees at the largest
 * salary a field holds) is added again as big integers.
 */
export function quarterTotals(details: readonly Pick<DasDetailValues, 'salaryCent'>[]): bigint[] {
  const sums = [0, 0, 0, 0];
  for (const d of details) {
    for (let q = 0; q < 4; q++) sums[q]! += d.salaryCent[q]!;
  }
  return sums.map((sum, q) => {
    if (Number.isSafeInteger(sum)) return BigInt(sum);
    let exact = 0n;
    for (const d of details) exact += BigInt(d.salaryCent[q]!);
    return exact;
  });
}

/** The detail values of one line, or null when one of its fields cannot be written. */
function detailOf(
  line: DeclarationLine,
  lineNumber: number,
  employer: string,
  annee: string,
  sink: Sink,
): DasDetailValues | null {
  let ok = true;
  const nasDigits = onlyDigits(line.nas);
  if (nasDigits.length !== W.nas) {
    sink.add('DAS_NAS', { nas: quoted(line.nas) }, 'nas');
    ok = false;
  }
  const nom = textField(line.nom, 'nom', W.nom, sink, 'required', 'DAS_NAME_NOT_LATIN');
  const prenom = textField(line.prenom, 'prenom', W.prenom, sink, 'required', 'DAS_NAME_NOT_LATIN');
  const naissance = dateField(line.dateNaissance, 'dateNaissance', true, sink);
  const jours: string[] = [];
  const salaires: string[] = [];
  const salaryCent: number[] = [];
  let yearSalary = 0;
  for (let q = 0; q < 4; q++) {
    const d = line[DURATION_FIELDS[q]!];
    if (Number.isInteger(d) && d >= 0 && d <= MAX_DURATION) {
      jours.push(String(d));
    } else {
      sink.add('DAS_DURATION', { quarter: QUARTER_LABELS[q]!, duration: plainDecimal(d) }, DURATION_FIELDS[q]);
      ok = false;
    }
    const a = line[SALARY_FIELDS[q]!];
    if (Number.isInteger(a) && a >= 0 && a <= MAX_SALARY) {
      salaires.push(String(a));
      salaryCent.push(a);
      yearSalary += a;
    } else {
      sink.add('DAS_SALARY', { quarter: QUARTER_LABELS[q]!, amount: amountText(a) }, SALARY_ISSUE_FIELDS[q]);
      ok = false;
    }
  }
  // Four salaries of at most ten digits never reach thirteen; the check
  // keeps the record's width safe should the layout's widths change.
  if (salaires.length === 4 && yearSalary > MAX_YEAR_SALARY) {
    sink.add('DAS_YEAR_SALARY', { amount: amountText(yearSalary) });
    ok = false;
  }
  const entree = dateField(line.dateEntree, 'dateEntree', false, sink);
  const sortie = dateField(line.dateSortie, 'dateSortie', false, sink);
  const observation =
    line.observation === undefined ? '' : textField(line.observation, 'observation', W.observation, sink, 'optional');
  if (
    !ok ||
    nom === null ||
    prenom === null ||
    naissance === null ||
    entree === null ||
    sortie === null ||
    observation === null
  ) {
    return null;
  }
  return {
    employer,
    annee,
    lineNumber: String(lineNumber),
    nas: nasDigits,
    nom,
    prenom,
    naissance,
    jours: jours as unknown as DasDetailValues['jours'],
    salaires: salaires as unknown as DasDetailValues['salaires'],
    salaryCent: salaryCent as unknown as DasDetailValues['salaryCent'],
    yearSalary: String(yearSalary),
    entree,
    sortie,
    observation,
  };
}

/**
 * The fund's DAS file pair for a declaration: the header file
 * `D{YY}E{employer}.TXT` (one 216-character record) and the detail file
 * `D{YY}S{employer}.TXT` (one 194-character record per line, in line order,
 * numbered 1, 2, 3… whatever the lines' lineIndex, joined by CR LF with
 * nothing after the last). It checks only what the files need; the rules of
 * the declaration are checked elsewhere.
 *
 * Issues come in the order of the header's fields, then line by line in the
 * order of each record's fields; a line's issues carry its lineIndex and
 * rowHint. `files` is null exactly when one of them is an error.
 *
 * @example dasFilePair(form, 2025, lines).files?.header.name // "D25E1612345678.TXT"
 */
export function dasFilePair(form: EmployerForm, annee: number, lines: readonly DeclarationLine[]): DasFilePair {
  const headerIssues: ValidationIssue[] = [];
  const lineIssues: ValidationIssue[] = [];
  let blocked = false;
  const headerSink: Sink = {
    add(code, params, field) {
      const issue = makeIssue(code, params, field === undefined ? {} : { field });
      if (issue.severity === 'error') blocked = true;
      headerIssues.push(issue);
    },
  };

  const employer = trimText(form.matriculeEmployeur);
  if (!MATRICULE_RE.test(employer)) {
    headerSink.add('DAS_MATRICULE', { value: quoted(form.matriculeEmployeur) }, 'matriculeEmployeur');
  }
  const type = form.typeDeclaration;
  if (type !== 'N' && type !== 'C') headerSink.add('DAS_TYPE', { value: quoted(type) }, 'typeDeclaration');
  const yearOk = Number.isInteger(annee) && annee >= MIN_DECLARATION_YEAR && annee <= MAX_YEAR;
  if (!yearOk) headerSink.add('DAS_ANNEE', { year: plainDecimal(annee) }, 'annee');
  const centre = trimText(form.centrePayeur);
  if (!CENTRE_PAYEUR_RE.test(centre)) {
    headerSink.add('DAS_CENTRE', { value: quoted(form.centrePayeur) }, 'centrePayeur');
  }
  const raisonSociale = textField(form.raisonSociale, 'raisonSociale', W.raisonSociale, headerSink, 'required');
  const adresse = textField(form.adresse, 'adresse', W.adresse, headerSink, 'free');

  const yearText = yearOk ? plainDecimal(annee) : '';
  const details: DasDetailValues[] = [];
  let current: DeclarationLine | undefined;
  const lineSink: Sink = {
    add(code, params, field) {
      const issue = makeLineIssue(code, params, field, current!.lineIndex, current!.empIndex + 1);
      if (issue.severity === 'error') blocked = true;
      lineIssues.push(issue);
    },
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]!;
    current = line;
    const detail = detailOf(line, i + 1, employer, yearText, lineSink);
    if (detail === null) continue;
    details.push(detail);
  }

  const totals = quarterTotals(details);
  const yearTotal = totals.reduce((a, b) => a + b, 0n);
  const limit = 10n ** BigInt(W.total);
  totals.forEach((total, q) => {
    if (total >= limit) headerSink.add('DAS_TOTAL_TOO_LARGE', { quarter: QUARTER_LABELS[q]! });
  });
  if (yearTotal >= limit) headerSink.add('DAS_TOTAL_TOO_LARGE', { quarter: MESSAGE_PARTS.dasYearTotal });
  if (lines.length === 0) headerSink.add('DAS_NO_LINES', {});
  else if (lines.length > MAX_LINES || String(lines.length).length > W.count) {
    headerSink.add('DAS_TOO_MANY_LINES', { count: String(lines.length) });
  }

  const issues = headerIssues.concat(lineIssues);
  if (blocked || raisonSociale === null || adresse === null) return { files: null, issues };
  const header = headerText({
    employer,
    type,
    annee: yearText,
    centre,
    raisonSociale,
    adresse,
    totals: totals.map(String) as unknown as DasHeaderValues['totals'],
    yearTotal: String(yearTotal),
    count: String(lines.length),
  });
  const names = dasFileNames(employer, annee);
  return {
    files: {
      header: { name: names.header, text: header },
      detail: { name: names.detail, text: detailText(details) },
    },
    issues,
  };
}
