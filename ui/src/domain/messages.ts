import { sharedMessages } from './caches';
import type { Bilingual, Lang } from './languages';
import { ISSUES, type IssueCode } from './issues';
import { cutTemplate, fillCut, type Template } from './template';
import type { Severity, ValidationIssue } from './types';

export type { DasIssueCode, IssueCode } from './issues';

/** The message templates by code, from the table of issues. */
export const MESSAGES: Readonly<Record<IssueCode, Bilingual>> = Object.fromEntries(
  (Object.keys(ISSUES) as IssueCode[]).map((code) => [code, { fr: ISSUES[code].fr, ar: ISSUES[code].ar }]),
) as Record<IssueCode, Bilingual>;

/** Pieces that fill the placeholders of the messages above. */
export const MESSAGE_PARTS = {
  /** {problems} of NAS_BAD_STRUCTURE. */
  structureActe: { fr: "n° d'acte de naissance « 0000 »", ar: 'رقم عقد الميلاد «0000»' },
  structureSerie: { fr: "série d'enregistrement « 0000 »", ar: 'سلسلة التسجيل «0000»' },
  structureJoiner: { fr: ' + ', ar: ' و' },
  /** {keyHint} of NAS_NO_CLE, when the base has a key. */
  keyHint: { fr: ' (clé calculée probable : {computedKey})', ar: ' (المفتاح المحسوب المرجَّح: {computedKey})' },
  /** {who} of NAME_MISSING. */
  nameMissingWho: {
    nom: { fr: 'Nom', ar: 'اللقب' },
    prenom: { fr: 'Prénom', ar: 'الاسم' },
  },
  /** {label} of NAME_NON_LATIN. */
  nameLabel: { nom: { fr: 'Nom', ar: 'اللقب' }, prenom: { fr: 'Prénom', ar: 'الاسم' } },
  /** {which} of DATE_FORMAT, DATE_INVALID and DATE_PARTIAL. */
  whichDate: {
    dateEntree: { fr: "d'entrée", ar: 'الدخول' },
    dateSortie: { fr: 'de sortie', ar: 'الخروج' },
  },
  /** {label} of the DAS file's text issues. */
  dasLabel: {
    raisonSociale: { fr: 'Raison sociale', ar: 'التسمية الاجتماعية' },
    adresse: { fr: 'Adresse', ar: 'العنوان' },
    nom: { fr: 'Nom', ar: 'اللقب' },
    prenom: { fr: 'Prénom', ar: 'الاسم' },
    observation: { fr: 'Fonction', ar: 'الوظيفة' },
  },
  /** {which} of DAS_DATE. */
  dasWhichDate: {
    dateNaissance: { fr: 'de naissance', ar: 'الميلاد' },
    dateEntree: { fr: "d'entrée", ar: 'الدخول' },
    dateSortie: { fr: 'de sortie', ar: 'الخروج' },
  },
  /** {quarter} of DAS_TOTAL_TOO_LARGE for the year's total. */
  dasYearTotal: { fr: "de l'année", ar: 'السنة' },
} as const satisfies Record<string, string | Bilingual | Record<string, string | Bilingual>>;

/** The severity of each code: errors block the export. */
export const SEVERITY: Readonly<Record<IssueCode, Severity>> = Object.fromEntries(
  (Object.keys(ISSUES) as IssueCode[]).map((code) => [code, ISSUES[code].severity]),
) as Record<IssueCode, Severity>;

/** A placeholder value: one text for both languages, or one per language. */
export type Param = string | Bilingual;

/** Values for the placeholders of one message. */
export type Params = Readonly<Record<string, Param>>;

/** Fills a message's "{name}" placeholders, each value in `lang` when it has one per language. */
export function fillMessage(template: string, params: Params, lang: Lang): string {
  return fillTemplate(cutTemplate(template), params, lang);
}

/** Where an issue points, beyond its code. */
export interface IssueTarget {
  field?: string;
  lineIndex?: number;
  rowHint?: number;
}

/** Builds an issue with both messages from the table; absent targets stay absent properties. */
export function makeIssue(code: IssueCode, params: Params = {}, target: IssueTarget = {}): ValidationIssue {
  const { fr: message, ar: messageAr } = messagesOf(code, params);
  const issue: ValidationIssue = { severity: SEVERITY[code], code, message, messageAr };
  if (target.field !== undefined) issue.field = target.field;
  if (target.lineIndex !== undefined) issue.lineIndex = target.lineIndex;
  if (target.rowHint !== undefined) issue.rowHint = target.rowHint;
  return issue;
}

// Codes whose placeholders take few distinct values (a quarter label, the
// SNMG, a field name): thousands of lines share the same few messages, so
// they are filled once and the texts shared (see caches.ts).
const SHARED_CODES: ReadonlySet<IssueCode> = new Set<IssueCode>([
  'NAME_MISSING',
  'NAME_NON_LATIN',
  'NAISSANCE_MISSING',
  'AGE_IMPLAUSIBLE',
  'DATES_INCOHERENT',
  'DAYS_INVALID',
  'SALARY_NEGATIVE',
  'DAYS_WITHOUT_SALARY',
  'SALARY_WITHOUT_DAYS',
  'SALARY_BELOW_SNMG',
  'SALARY_ZERO',
  'PERIOD_GAP',
]);

interface CompiledMessage {
  fr: Template;
  ar: Template;
  /** Every placeholder of either language, once: what makes two fillings equal. */
  names: string[];
  /** Whether the code is one of SHARED_CODES. */
  shared: boolean;
}

// The table's templates, cut once at their placeholders rather than on every issue.
const COMPILED_MESSAGES = new Map<IssueCode, CompiledMessage>(
  (Object.keys(MESSAGES) as IssueCode[]).map((code) => {
    const fr = cutTemplate(MESSAGES[code].fr);
    const ar = cutTemplate(MESSAGES[code].ar);
    return [code, { fr, ar, names: [...new Set([...fr.names, ...ar.names])], shared: SHARED_CODES.has(code) }];
  }),
);

function fillTemplate(template: Template, params: Params, lang: Lang): string {
  return fillCut(template, (name) => {
    const value = Object.hasOwn(params, name) ? params[name] : undefined;
    return value === undefined || typeof value === 'string' ? value : value[lang];
  });
}

function messagesOf(code: IssueCode, params: Params): Bilingual {
  const c = COMPILED_MESSAGES.get(code);
  if (c === undefined) return { fr: code, ar: code };
  if (!c.shared) return { fr: fillTemplate(c.fr, params, 'fr'), ar: fillTemplate(c.ar, params, 'ar') };
  const keys: unknown[] = [code];
  for (const name of c.names) keys.push(Object.hasOwn(params, name) ? params[name] : undefined);
  return sharedMessages.get(keys, () => ({
    fr: fillTemplate(c.fr, params, 'fr'),
    ar: fillTemplate(c.ar, params, 'ar'),
  }));
}

/** Builds an issue on a declaration line, the hot path of the line rules. */
export function makeLineIssue(
  code: IssueCode,
  params: Params,
  field: string | undefined,
  lineIndex: number,
  rowHint: number,
): ValidationIssue {
  const { fr: message, ar: messageAr } = messagesOf(code, params);
  return field === undefined
    ? { severity: SEVERITY[code], code, message, messageAr, lineIndex, rowHint }
    : { severity: SEVERITY[code], code, message, messageAr, field, lineIndex, rowHint };
}

/**
 * The message of an issue in the given language: the Arabic one in Arabic
 * unless it is empty, else the French one.
 *
 * @example issueMessage('ar', { ...issue, messageAr: '' }) // issue.message
 */
export function issueMessage(lang: Lang, issue: Pick<ValidationIssue, 'message' | 'messageAr'>): string {
  return lang === 'ar' && issue.messageAr !== '' ? issue.messageAr : issue.message;
}

/** True when at least one issue blocks the export. */
export function hasErrors(issues: readonly Pick<ValidationIssue, 'severity'>[]): boolean {
  return issues.some((issue) => issue.severity === 'error');
}
