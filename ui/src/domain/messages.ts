import { sharedMessages } from './caches';
import type { Bilingual, Lang } from './languages';
import { cutTemplate, fillCut, type Template } from './template';
import type { Severity, ValidationIssue } from './types';

/** The codes of every employer, year and line rule. */
export type IssueCode =
  | 'MATRICULE_FORMAT'
  | 'RAISON_SOCIALE_MISSING'
  | 'CENTRE_PAYEUR_INVALID'
  | 'TYPE_DECLARATION_INVALID'
  | 'ANNEE_INVALID'
  | 'NAS_SANITIZED'
  | 'NAS_BAD_STRUCTURE'
  | 'NAS_KEY_IMPOSSIBLE'
  | 'NAS_KEY_MISMATCH'
  | 'NAS_NO_CLE'
  | 'NAS_BAD_LENGTH'
  | 'NAME_MISSING'
  | 'NAME_NON_LATIN'
  | 'NAISSANCE_MISSING'
  | 'NAISSANCE_FORMAT'
  | 'NAISSANCE_INVALID'
  | 'NAISSANCE_PARTIAL'
  | 'AGE_IMPLAUSIBLE'
  | 'NAS_BIRTH_MISMATCH'
  | 'DATE_FORMAT'
  | 'DATE_INVALID'
  | 'DATE_PARTIAL'
  | 'DATES_INCOHERENT'
  | 'DAYS_INVALID'
  | 'SALARY_NEGATIVE'
  | 'DAYS_WITHOUT_SALARY'
  | 'SALARY_WITHOUT_DAYS'
  | 'SALARY_BELOW_SNMG'
  | 'SALARY_ZERO'
  | 'PERIOD_GAP'
  | 'NAS_DUPLICATE'
  | 'SALARY_NON_POSITIVE'
  | 'TABLE_CUT'
  | DasIssueCode;

/** The codes of what the fund's DAS file pair needs beyond the rules. */
export type DasIssueCode =
  | 'DAS_MATRICULE'
  | 'DAS_TYPE'
  | 'DAS_ANNEE'
  | 'DAS_CENTRE'
  | 'DAS_TEXT_MISSING'
  | 'DAS_TEXT_NOT_ASCII'
  | 'DAS_NAME_NOT_LATIN'
  | 'DAS_TEXT_CUT'
  | 'DAS_OBSERVATION_DROPPED'
  | 'DAS_NO_LINES'
  | 'DAS_TOO_MANY_LINES'
  | 'DAS_TOTAL_TOO_LARGE'
  | 'DAS_NAS'
  | 'DAS_DATE_MISSING'
  | 'DAS_DATE'
  | 'DAS_DURATION'
  | 'DAS_SALARY'
  | 'DAS_YEAR_SALARY';

/** The message templates; "{name}" marks a placeholder. */
export const MESSAGES = {
  MATRICULE_FORMAT: {
    fr: "Le N° employeur (cotisant) doit contenir exactement 10 chiffres.",
    ar: "رقم المستخدم (المساهم) يجب أن يتكوّن من 10 أرقام بالضبط.",
  },
  RAISON_SOCIALE_MISSING: {
    fr: "La raison sociale est obligatoire.",
    ar: "التسمية القانونية (raison sociale) إلزامية.",
  },
  CENTRE_PAYEUR_INVALID: {
    fr: "Le code du centre payeur CNAS est obligatoire (≤ 5 chiffres).",
    ar: "رمز مركز الدفع (centre payeur) التابع لـCNAS إلزامي (5 أرقام كحدّ أقصى).",
  },
  TYPE_DECLARATION_INVALID: {
    fr: "Type de déclaration invalide : 'N' (normale) ou 'C' (complémentaire).",
    ar: "نوع التصريح غير صالح: 'N' (عادي) أو 'C' (تكميلي).",
  },
  ANNEE_INVALID: {
    fr: "Année de déclaration invalide ({year}) — attendu entre 2000 et {maxYear}.",
    ar: "سنة التصريح غير صالحة ({year}) — يُنتظَر بين 2000 و{maxYear}.",
  },
  NAS_SANITIZED: {
    fr: "NAS \"{nas}\" contient des caractères non numériques — ignorés à l'export.",
    ar: "رقم الضمان \"{nas}\" يحوي أحرفاً غير رقمية — تُهمل عند التصدير.",
  },
  NAS_BAD_STRUCTURE: {
    fr: "NAS {digits} : {problems} improbable.",
    ar: "رقم الضمان {digits}: البنية {problems} غير معقولة.",
  },
  NAS_KEY_IMPOSSIBLE: {
    fr: "NAS {digits} : la base ne peut porter de clé CNAS valide (calcul hors plage) — numéro improbable, vérifier l'attestation.",
    ar: "رقم الضمان {digits}: القاعدة لا تحمل مفتاحاً (clé) صالحاً أصلاً (حساب خارج المجال) — رقم غير مرجَّح، راجعوا الشهادة (attestation).",
  },
  NAS_KEY_MISMATCH: {
    fr: "NAS {digits} : clé {statedKey} incohérente (clé calculée {computedKey}) — vérifier l'attestation CNAS.",
    ar: "رقم الضمان {digits}: المفتاح {statedKey} غير متسق (المفتاح المحسوب {computedKey}) — راجعوا شهادة CNAS.",
  },
  NAS_NO_CLE: {
    fr: "NAS {digits} sans clé — saisir les 12 chiffres de l'attestation CNAS{keyHint}.",
    ar: "رقم الضمان {digits} بلا مفتاح — أدخلوا الـ12 رقماً من شهادة CNAS{keyHint}.",
  },
  NAS_BAD_LENGTH: {
    fr: "N° de sécurité sociale invalide (\"{nas}\") : 10 ou 12 chiffres attendus.",
    ar: "رقم الضمان الاجتماعي غير صالح (\"{nas}\"): يُنتظَر 10 أو 12 رقماً.",
  },
  // "{who}" differs by language: "Nom" / "اللقب (nom)", "Prénom" / "الاسم (prénom)".
  NAME_MISSING: {
    fr: "{who} obligatoire.",
    ar: "{who} إلزامي.",
  },
  NAME_NON_LATIN: {
    fr: "{label} contient des caractères hors latin — saisir la forme figurant sur l'attestation CNAS.",
    ar: "{label} يحوي أحرفاً غير لاتينية — أدخلوا الصيغة الواردة في شهادة CNAS.",
  },
  NAISSANCE_MISSING: {
    fr: "Date de naissance obligatoire.",
    ar: "تاريخ الميلاد إلزامي.",
  },
  NAISSANCE_FORMAT: {
    fr: "Date de naissance illisible (\"{date}\") — format JJ/MM/AAAA.",
    ar: "تاريخ الميلاد غير مقروء (\"{date}\") — الصيغة JJ/MM/AAAA.",
  },
  NAISSANCE_INVALID: {
    fr: "Date de naissance impossible (\"{date}\").",
    ar: "تاريخ ميلاد مستحيل (\"{date}\").",
  },
  NAISSANCE_PARTIAL: {
    fr: "Date de naissance à jour/mois inconnus (\"{date}\") — tolérée par le portail, vérifier l'attestation CNAS.",
    ar: "تاريخ ميلاد بيوم/شهر مجهولين (\"{date}\") — تقبله البوابة، لكن راجعوا شهادة CNAS.",
  },
  AGE_IMPLAUSIBLE: {
    fr: "Année de naissance {birthYear} improbable — année de saisie au lieu de naissance ?",
    ar: "سنة ميلاد {birthYear} غير معقولة — هل كُتبت سنة الإدخال مكان الميلاد؟",
  },
  NAS_BIRTH_MISMATCH: {
    fr: "NAS {digits} : préfixe {prefix} ≠ année de naissance {birthYear2} — vérifier le NAS ou la date.",
    ar: "رقم الضمان {digits}: البادئة {prefix} ≠ سنة الميلاد {birthYear2} — راجعوا الرقم أو التاريخ.",
  },
  DATE_FORMAT: {
    fr: "Date {which} illisible (\"{date}\") — exportée vide.",
    ar: "تاريخ {which} غير مقروء (\"{date}\") — يُصدَّر فارغاً.",
  },
  DATE_INVALID: {
    fr: "Date {which} impossible (\"{date}\").",
    ar: "تاريخ {which} مستحيل (\"{date}\").",
  },
  DATE_PARTIAL: {
    fr: "Date {which} à jour/mois inconnus (\"{date}\") — vérifier.",
    ar: "تاريخ {which} بيوم/شهر مجهولين (\"{date}\") — راجعوه.",
  },
  DATES_INCOHERENT: {
    fr: "Date de sortie antérieure à la date d'entrée.",
    ar: "تاريخ الخروج يسبق تاريخ الدخول.",
  },
  DAYS_INVALID: {
    fr: "{quarter} : {duration} {unitWord} (plafond {cap} pour l'unité {unit}) — corriger la paie puis relire le dossier.",
    ar: "{quarter}: المدة {duration} (السقف {cap} للوحدة {unit}) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.",
  },
  SALARY_NEGATIVE: {
    fr: "{quarter} : montant négatif — corriger la paie puis relire le dossier.",
    ar: "{quarter}: مبلغ سالب — صحّحوا الأجور ثم أعيدوا قراءة المجلد.",
  },
  DAYS_WITHOUT_SALARY: {
    fr: "{quarter} : {duration} {unitWord} déclaré(s) mais salaire nul.",
    ar: "{quarter}: مدة {duration} مصرَّح بها لكن الأجر معدوم.",
  },
  SALARY_WITHOUT_DAYS: {
    fr: "{quarter} : salaire déclaré mais durée nulle.",
    ar: "{quarter}: أجر مصرَّح به لكن المدة معدومة.",
  },
  SALARY_BELOW_SNMG: {
    fr: "{quarter} : salaire mensuel moyen sous le SNMG ({snmg} DA) — montant net saisi ?",
    ar: "{quarter}: متوسط الأجر الشهري دون الأجر الأدنى SNMG ({snmg} دج) — هل أُدخل الصافي؟",
  },
  SALARY_ZERO: {
    fr: "Salarié sans aucune durée ni salaire sur l'année.",
    ar: "أجير بلا مدة ولا أجر على مدار السنة.",
  },
  PERIOD_GAP: {
    fr: "{quarter} renseigné alors que le trimestre précédent est vide.",
    ar: "{quarter} معبَّأ بينما الفصل السابق فارغ.",
  },
  NAS_DUPLICATE: {
    fr: "NAS {base} déclaré deux fois (lignes {firstLine} et {line}).",
    ar: "رقم الضمان {base} مصرَّح به مرتين (السطران {firstLine} و{line}).",
  },
  // Raised on an employee with months or a negative amount in the year but no
  // positive quarter: such an employee yields no line, and so no other issue.
  SALARY_NON_POSITIVE: {
    fr: "Non déclaré : salaire de l'année nul ou négatif ({quarters}) — corriger la paie puis relire le dossier.",
    ar: "غير مصرَّح به: أجر السنة معدوم أو سالب ({quarters}) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.",
  },
  // A payroll table read short of what its header announces; blocks the
  // export until the folder is read again or said to be complete.
  TABLE_CUT: {
    fr: "Table {table} incomplète : {read} enregistrements lus pour {announced} annoncés par son en-tête.{lastCut} Relisez le dossier une fois la copie complète, ou confirmez qu'il est complet.",
    ar: "الجدول {table} ناقص: عدد التسجيلات المقروءة {read} من أصل {announced} أعلنتها ترويسته.{lastCut} أعيدوا قراءة المجلد بعد اكتمال نسخه، أو أكّدوا أنه كامل.",
  },
  DAS_MATRICULE: {
    fr: "Fichier DAS : le N° employeur \"{value}\" doit compter exactement 10 chiffres.",
    ar: "ملف DAS: رقم المستخدم \"{value}\" يجب أن يتكوّن من 10 أرقام بالضبط.",
  },
  DAS_TYPE: {
    fr: "Fichier DAS : type de déclaration \"{value}\" — 'N' ou 'C' attendu.",
    ar: "ملف DAS: نوع التصريح \"{value}\" — يُنتظَر 'N' أو 'C'.",
  },
  DAS_ANNEE: {
    fr: "Fichier DAS : année {year} hors de la plage 2000–9999.",
    ar: "ملف DAS: السنة {year} خارج المجال 2000–9999.",
  },
  DAS_CENTRE: {
    fr: "Fichier DAS : le centre payeur \"{value}\" doit compter de 1 à 5 chiffres.",
    ar: "ملف DAS: مركز الدفع \"{value}\" يجب أن يتكوّن من 1 إلى 5 أرقام.",
  },
  DAS_TEXT_MISSING: {
    fr: "{label} vide — obligatoire dans le fichier DAS.",
    ar: "{label} فارغ — إلزامي في ملف DAS.",
  },
  DAS_TEXT_NOT_ASCII: {
    fr: "{label} \"{value}\" : caractères impossibles à écrire dans le fichier DAS (lettres arabes, symboles) — saisir la forme latine.",
    ar: "{label} \"{value}\": أحرف لا يمكن كتابتها في ملف DAS (حروف عربية، رموز) — أدخلوا الصيغة اللاتينية.",
  },
  DAS_NAME_NOT_LATIN: {
    fr: "{label} \"{value}\" : caractères impossibles à écrire dans le fichier DAS — saisir la forme latine figurant sur l'attestation CNAS.",
    ar: "{label} \"{value}\": أحرف لا يمكن كتابتها في ملف DAS — أدخلوا الصيغة اللاتينية الواردة في شهادة CNAS.",
  },
  DAS_TEXT_CUT: {
    fr: "{label} : plus de {width} caractères, le fichier DAS n'en garde que \"{kept}\".",
    ar: "{label}: أكثر من {width} حرفًا، لا يحتفظ ملف DAS إلا بـ\"{kept}\".",
  },
  DAS_OBSERVATION_DROPPED: {
    fr: "Fonction \"{value}\" impossible à écrire dans le fichier DAS — laissée vide.",
    ar: "الوظيفة \"{value}\" لا يمكن كتابتها في ملف DAS — تُترك فارغة.",
  },
  DAS_NO_LINES: {
    fr: "Fichier DAS : aucun salarié déclaré.",
    ar: "ملف DAS: لا يوجد أي أجير مصرَّح به.",
  },
  DAS_TOO_MANY_LINES: {
    fr: "Fichier DAS : {count} salariés, au plus 999 999 par fichier.",
    ar: "ملف DAS: {count} أجيرًا، 999 999 كحدّ أقصى في الملف.",
  },
  DAS_TOTAL_TOO_LARGE: {
    fr: "Fichier DAS : total {quarter} trop grand (16 chiffres au plus).",
    ar: "ملف DAS: مجموع {quarter} كبير جدًا (16 رقمًا كحدّ أقصى).",
  },
  DAS_NAS: {
    fr: "NAS \"{nas}\" : le fichier DAS demande les 12 chiffres de l'attestation CNAS (numéro et clé).",
    ar: "رقم الضمان \"{nas}\": ملف DAS يتطلب الـ12 رقمًا من شهادة CNAS (الرقم والمفتاح).",
  },
  DAS_DATE_MISSING: {
    fr: "Date de naissance absente — obligatoire dans le fichier DAS.",
    ar: "تاريخ الميلاد غائب — إلزامي في ملف DAS.",
  },
  DAS_DATE: {
    fr: "Date {which} \"{date}\" impossible à écrire dans le fichier DAS (JJMMAAAA).",
    ar: "تاريخ {which} \"{date}\" لا يمكن كتابته في ملف DAS (JJMMAAAA).",
  },
  DAS_DURATION: {
    fr: "{quarter} : durée {duration} impossible à écrire dans le fichier DAS (0 à 999).",
    ar: "{quarter}: المدة {duration} لا يمكن كتابتها في ملف DAS (من 0 إلى 999).",
  },
  DAS_SALARY: {
    fr: "{quarter} : montant {amount} DA impossible à écrire dans le fichier DAS (0 à 99999999.99).",
    ar: "{quarter}: المبلغ {amount} دج لا يمكن كتابته في ملف DAS (من 0 إلى 99999999.99).",
  },
  DAS_YEAR_SALARY: {
    fr: "Salaire de l'année {amount} DA trop grand pour le fichier DAS (12 chiffres au plus).",
    ar: "أجر السنة {amount} دج كبير جدًا لملف DAS (12 رقمًا كحدّ أقصى).",
  },
} satisfies Record<IssueCode, Bilingual>;

/** Pieces that fill the placeholders of the messages above. */
export const MESSAGE_PARTS = {
  /** {problems} of NAS_BAD_STRUCTURE: the same French phrases in both languages. */
  structureActe: "n° d'acte de naissance « 0000 »",
  structureSerie: "série d'enregistrement « 0000 »",
  structureJoiner: ' + ',
  /** {keyHint} of NAS_NO_CLE, when the base has a key. */
  keyHint: { fr: ' (clé calculée probable : {computedKey})', ar: ' (المفتاح المحسوب المرجَّح: {computedKey})' },
  /** {who} of NAME_MISSING. */
  nameMissingWho: {
    nom: { fr: 'Nom', ar: 'اللقب (nom)' },
    prenom: { fr: 'Prénom', ar: 'الاسم (prénom)' },
  },
  /** {label} of NAME_NON_LATIN: the same in both languages. */
  nameLabel: { nom: 'Nom', prenom: 'Prénom' },
  /** {which} of DATE_FORMAT, DATE_INVALID and DATE_PARTIAL. */
  whichDate: {
    dateEntree: { fr: "d'entrée", ar: 'الدخول' },
    dateSortie: { fr: 'de sortie', ar: 'الخروج' },
  },
  /** {label} of the DAS file's text issues. */
  dasLabel: {
    raisonSociale: { fr: 'Raison sociale', ar: 'التسمية الاجتماعية (raison sociale)' },
    adresse: { fr: 'Adresse', ar: 'العنوان (adresse)' },
    nom: { fr: 'Nom', ar: 'اللقب (nom)' },
    prenom: { fr: 'Prénom', ar: 'الاسم (prénom)' },
    observation: { fr: 'Fonction', ar: 'الوظيفة (fonction)' },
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
export const SEVERITY = {
  MATRICULE_FORMAT: 'error',
  RAISON_SOCIALE_MISSING: 'error',
  CENTRE_PAYEUR_INVALID: 'error',
  TYPE_DECLARATION_INVALID: 'error',
  ANNEE_INVALID: 'error',
  NAS_SANITIZED: 'warning',
  NAS_BAD_STRUCTURE: 'warning',
  NAS_KEY_IMPOSSIBLE: 'warning',
  NAS_KEY_MISMATCH: 'warning',
  NAS_NO_CLE: 'warning',
  NAS_BAD_LENGTH: 'error',
  NAME_MISSING: 'error',
  NAME_NON_LATIN: 'warning',
  NAISSANCE_MISSING: 'error',
  NAISSANCE_FORMAT: 'error',
  NAISSANCE_INVALID: 'error',
  NAISSANCE_PARTIAL: 'warning',
  AGE_IMPLAUSIBLE: 'warning',
  NAS_BIRTH_MISMATCH: 'warning',
  DATE_FORMAT: 'warning',
  DATE_INVALID: 'warning',
  DATE_PARTIAL: 'warning',
  DATES_INCOHERENT: 'warning',
  DAYS_INVALID: 'error',
  SALARY_NEGATIVE: 'error',
  DAYS_WITHOUT_SALARY: 'warning',
  SALARY_WITHOUT_DAYS: 'warning',
  SALARY_BELOW_SNMG: 'warning',
  SALARY_ZERO: 'warning',
  PERIOD_GAP: 'warning',
  NAS_DUPLICATE: 'warning',
  SALARY_NON_POSITIVE: 'warning',
  TABLE_CUT: 'error',
  DAS_MATRICULE: 'error',
  DAS_TYPE: 'error',
  DAS_ANNEE: 'error',
  DAS_CENTRE: 'error',
  DAS_TEXT_MISSING: 'error',
  DAS_TEXT_NOT_ASCII: 'error',
  DAS_NAME_NOT_LATIN: 'error',
  DAS_TEXT_CUT: 'warning',
  DAS_OBSERVATION_DROPPED: 'warning',
  DAS_NO_LINES: 'error',
  DAS_TOO_MANY_LINES: 'error',
  DAS_TOTAL_TOO_LARGE: 'error',
  DAS_NAS: 'error',
  DAS_DATE_MISSING: 'error',
  DAS_DATE: 'error',
  DAS_DURATION: 'error',
  DAS_SALARY: 'error',
  DAS_YEAR_SALARY: 'error',
} as const satisfies Record<IssueCode, Severity>;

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
  return sharedMessages.get(keys, () => ({ fr: fillTemplate(c.fr, params, 'fr'), ar: fillTemplate(c.ar, params, 'ar') }));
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
