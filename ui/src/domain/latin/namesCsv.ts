// The Latin names list as a CSV file, out to a spreadsheet and back: the
// accountant often holds the names as the fund's certificates write them.
import { readCsv, writeCsv } from '../csv/semicolonCsv';
import type { Bilingual } from '../languages';
import { fill } from '../template';
import { latinForm } from './proposals';

/** The columns, in order, as the file's first line names them. */
export const NAMES_CSV_HEADER = ['matricule', 'nom', 'prénom', 'nom latin', 'prénom latin'] as const;

/** One employee of the list. */
export interface NamesCsvRow {
  matricule: string;
  nom: string;
  prenom: string;
  nomLatin: string;
  prenomLatin: string;
}

/** The file text of the list: BOM, the header, one line per employee. */
export function namesCsvText(rows: readonly NamesCsvRow[]): string {
  return writeCsv([NAMES_CSV_HEADER, ...rows.map((r) => [r.matricule, r.nom, r.prenom, r.nomLatin, r.prenomLatin])]);
}

/** The Latin forms a line gives for one employee; an absent member leaves that name as it is. */
export interface ImportedNames {
  matricule: string;
  nom?: string;
  prenom?: string;
}

/** Why a line was refused. */
export type RefusalReason =
  'columns' | 'matricule' | 'unknownMatricule' | 'duplicate' | 'empty' | 'invalidNom' | 'invalidPrenom' | 'quote';

/** A refused line: its number in the file (from 1), the reason and its text in both languages. */
export interface RefusedLine {
  line: number;
  reason: RefusalReason;
  message: string;
  messageAr: string;
}

/** What an import took and what it refused. */
export interface NamesImport {
  taken: ImportedNames[];
  refused: RefusedLine[];
}

const REFUSALS: Readonly<Record<RefusalReason, Bilingual>> = {
  columns: {
    fr: 'Ligne {line} : {count} colonnes au lieu de 5 (matricule ; nom ; prénom ; nom latin ; prénom latin).',
    ar: 'السطر {line}: {count} أعمدة بدل 5 (matricule ; nom ; prénom ; nom latin ; prénom latin).',
  },
  matricule: { fr: 'Ligne {line} : matricule vide.', ar: 'السطر {line}: رقم التسجيل (matricule) فارغ.' },
  unknownMatricule: {
    fr: 'Ligne {line} : matricule « {value} » inconnu dans ce dossier.',
    ar: 'السطر {line}: رقم التسجيل «{value}» غير موجود في هذا الملف.',
  },
  duplicate: {
    fr: 'Ligne {line} : matricule « {value} » déjà lu ligne {first}.',
    ar: 'السطر {line}: رقم التسجيل «{value}» سبقت قراءته في السطر {first}.',
  },
  empty: { fr: 'Ligne {line} : nom latin et prénom latin vides.', ar: 'السطر {line}: اللقب والاسم باللاتينية فارغان.' },
  invalidNom: {
    fr: 'Ligne {line} : nom latin « {value} » non écrivable dans le fichier DAS (lettres latines sans accent, espace, tiret, apostrophe).',
    ar: 'السطر {line}: اللقب باللاتينية «{value}» لا يُكتب في ملف DAS (حروف لاتينية، مسافة، شرطة، فاصلة علوية).',
  },
  invalidPrenom: {
    fr: 'Ligne {line} : prénom latin « {value} » non écrivable dans le fichier DAS (lettres latines sans accent, espace, tiret, apostrophe).',
    ar: 'السطر {line}: الاسم باللاتينية «{value}» لا يُكتب في ملف DAS (حروف لاتينية، مسافة، شرطة، فاصلة علوية).',
  },
  quote: {
    fr: 'Ligne {line} : guillemet ouvert jamais fermé — la fin du fichier est ignorée.',
    ar: 'السطر {line}: علامة تنصيص مفتوحة لم تُغلق — تُهمل بقية الملف.',
  },
};

function refusal(line: number, reason: RefusalReason, values: Record<string, string | number> = {}): RefusedLine {
  const all = { line, ...values };
  // The value is isolated in the Arabic text so its Latin letters keep their order.
  const ar = { ...all, ...(values.value === undefined ? {} : { value: `\u2068${values.value}\u2069` }) };
  return { line, reason, message: fill(REFUSALS[reason].fr, all), messageAr: fill(REFUSALS[reason].ar, ar) };
}

function isHeader(cells: readonly string[]): boolean {
  return (cells[0] ?? '').trim().toLowerCase() === NAMES_CSV_HEADER[0];
}

/**
 * Reads a names list back. The header line is skipped when present; lines
 * with nothing in them are passed over. A line is taken when its matricule is
 * one of `known`, read for the first time, and at least one of its Latin forms
 * is filled and every filled one is writable (folded as the DAS files write
 * it: "Aïcha" gives AICHA). Extra empty columns at a line's end are allowed.
 * Every other line is refused with its number and the reason.
 *
 * @example importNamesCsv(text, new Set(['0012'])).taken // [{ matricule: '0012', nom: 'BENALI', prenom: 'AICHA' }]
 */
export function importNamesCsv(text: string, known: ReadonlySet<string>): NamesImport {
  const read = readCsv(text);
  const taken: ImportedNames[] = [];
  const refused: RefusedLine[] = [];
  const firstLine = new Map<string, number>();
  read.records.forEach(({ line, cells }, i) => {
    if (cells.every((c) => c.trim() === '')) return;
    if (i === 0 && isHeader(cells)) return;
    let width = cells.length;
    while (width > NAMES_CSV_HEADER.length && cells[width - 1]!.trim() === '') width--;
    if (width !== NAMES_CSV_HEADER.length) {
      refused.push(refusal(line, 'columns', { count: width }));
      return;
    }
    const [matriculeCell = '', , , nomCell = '', prenomCell = ''] = cells;
    const matricule = matriculeCell.trim();
    if (matricule === '') return void refused.push(refusal(line, 'matricule'));
    if (!known.has(matricule)) return void refused.push(refusal(line, 'unknownMatricule', { value: matricule }));
    const first = firstLine.get(matricule);
    if (first !== undefined) return void refused.push(refusal(line, 'duplicate', { value: matricule, first }));
    const nomText = nomCell.trim();
    const prenomText = prenomCell.trim();
    if (nomText === '' && prenomText === '') return void refused.push(refusal(line, 'empty'));
    const nom = nomText === '' ? undefined : latinForm(nomText);
    if (nom === null) return void refused.push(refusal(line, 'invalidNom', { value: nomText }));
    const prenom = prenomText === '' ? undefined : latinForm(prenomText);
    if (prenom === null) return void refused.push(refusal(line, 'invalidPrenom', { value: prenomText }));
    firstLine.set(matricule, line);
    const names: ImportedNames = { matricule };
    if (nom !== undefined) names.nom = nom;
    if (prenom !== undefined) names.prenom = prenom;
    taken.push(names);
  });
  if (read.unclosedQuoteLine !== null) {
    const at = read.unclosedQuoteLine;
    // The record the open quote swallowed is not taken.
    const swallowed = taken.findIndex((t) => firstLine.get(t.matricule) === at);
    if (swallowed >= 0) taken.splice(swallowed, 1);
    const kept = refused.filter((r) => r.line !== at);
    kept.push(refusal(at, 'quote'));
    return { taken, refused: kept };
  }
  return { taken, refused };
}
