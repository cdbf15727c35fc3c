// Issues gathered by kind, so that a folder with hundreds of findings reads as
// a short list of kinds with a count each, every kind opening to its issues.
import type { Bilingual } from './languages';
import type { DasIssueCode, IssueCode } from './messages';
import type { Lang, ValidationIssue } from './types';

/** The issues of one code, in the order the rules gave them. */
export interface IssueGroup {
  readonly code: string;
  readonly issues: readonly ValidationIssue[];
  /** How many distinct employees the issues point at (by `rowHint`). */
  readonly employees: number;
}

/**
 * The issues grouped by code, groups in the order of each code's first issue
 * and issues in their own order within a group; nothing is dropped or merged.
 *
 * @example groupIssues([nomLatin(1), prenomLatin(1), noCle(2)])
 *   // [{ code: 'NAME_NON_LATIN', issues: [2 issues], employees: 1 }, { code: 'NAS_NO_CLE', … }]
 */
export function groupIssues(issues: readonly ValidationIssue[]): IssueGroup[] {
  const byCode = new Map<string, { issues: ValidationIssue[]; rows: Set<number> }>();
  for (const issue of issues) {
    let group = byCode.get(issue.code);
    if (group === undefined) {
      group = { issues: [], rows: new Set() };
      byCode.set(issue.code, group);
    }
    group.issues.push(issue);
    if (issue.rowHint !== undefined) group.rows.add(issue.rowHint);
  }
  return [...byCode].map(([code, g]) => ({ code, issues: g.issues, employees: g.rows.size }));
}

/** What each kind of issue is about, as the title of its group. */
export const GROUP_TITLES = {
  MATRICULE_FORMAT: { fr: 'N° employeur à 10 chiffres', ar: 'رقم المستخدم من 10 أرقام' },
  RAISON_SOCIALE_MISSING: { fr: 'Raison sociale manquante', ar: 'التسمية القانونية ناقصة' },
  CENTRE_PAYEUR_INVALID: { fr: 'Centre payeur invalide', ar: 'مركز الدفع غير صالح' },
  TYPE_DECLARATION_INVALID: { fr: 'Type de déclaration invalide', ar: 'نوع التصريح غير صالح' },
  ANNEE_INVALID: { fr: 'Année de déclaration invalide', ar: 'سنة التصريح غير صالحة' },
  NAS_SANITIZED: { fr: 'NAS avec des caractères non numériques', ar: 'رقم ضمان بأحرف غير رقمية' },
  NAS_BAD_STRUCTURE: { fr: 'NAS de structure improbable', ar: 'رقم ضمان ببنية غير معقولة' },
  NAS_KEY_IMPOSSIBLE: { fr: 'NAS sans clé CNAS possible', ar: 'رقم ضمان لا يقبل مفتاحاً صالحاً' },
  NAS_KEY_MISMATCH: { fr: 'NAS à clé incohérente', ar: 'رقم ضمان بمفتاح غير متسق' },
  NAS_NO_CLE: { fr: 'NAS sans clé (10 chiffres)', ar: 'رقم ضمان بلا مفتاح (10 أرقام)' },
  NAS_BAD_LENGTH: { fr: 'N° de sécurité sociale manquant ou invalide', ar: 'رقم ضمان ناقص أو غير صالح' },
  NAME_MISSING: { fr: 'Nom ou prénom manquant', ar: 'لقب أو اسم ناقص' },
  NAME_NON_LATIN: { fr: 'Nom/Prénom contient des caractères hors latin', ar: 'اللقب/الاسم يحوي أحرفاً غير لاتينية' },
  NAISSANCE_MISSING: { fr: 'Date de naissance manquante', ar: 'تاريخ الميلاد ناقص' },
  NAISSANCE_FORMAT: { fr: 'Date de naissance illisible', ar: 'تاريخ ميلاد غير مقروء' },
  NAISSANCE_INVALID: { fr: 'Date de naissance impossible', ar: 'تاريخ ميلاد مستحيل' },
  NAISSANCE_PARTIAL: { fr: 'Date de naissance à jour/mois inconnus', ar: 'تاريخ ميلاد بيوم/شهر مجهولين' },
  AGE_IMPLAUSIBLE: { fr: 'Année de naissance improbable', ar: 'سنة ميلاد غير معقولة' },
  NAS_BIRTH_MISMATCH: { fr: 'Préfixe du NAS ≠ année de naissance', ar: 'بادئة رقم الضمان ≠ سنة الميلاد' },
  DATE_FORMAT: { fr: "Date d'entrée ou de sortie illisible", ar: 'تاريخ دخول أو خروج غير مقروء' },
  DATE_INVALID: { fr: "Date d'entrée ou de sortie impossible", ar: 'تاريخ دخول أو خروج مستحيل' },
  DATE_PARTIAL: { fr: "Date d'entrée ou de sortie à jour/mois inconnus", ar: 'تاريخ دخول أو خروج بيوم/شهر مجهولين' },
  DATES_INCOHERENT: { fr: "Date de sortie antérieure à la date d'entrée", ar: 'تاريخ الخروج يسبق تاريخ الدخول' },
  DAYS_INVALID: { fr: 'Durée de trimestre hors plafond', ar: 'مدة فصل خارج السقف' },
  SALARY_NEGATIVE: { fr: 'Montant trimestriel négatif', ar: 'مبلغ فصلي سالب' },
  DAYS_WITHOUT_SALARY: { fr: 'Durée déclarée mais salaire nul', ar: 'مدة مصرَّح بها لكن الأجر معدوم' },
  SALARY_WITHOUT_DAYS: { fr: 'Salaire déclaré mais durée nulle', ar: 'أجر مصرَّح به لكن المدة معدومة' },
  SALARY_BELOW_SNMG: {
    fr: 'Salaire mensuel moyen sous le SNMG — montant net saisi ?',
    ar: 'متوسط الأجر الشهري دون الأجر الأدنى SNMG — هل أُدخل الصافي؟',
  },
  SALARY_ZERO: { fr: "Salarié sans durée ni salaire sur l'année", ar: 'أجير بلا مدة ولا أجر على مدار السنة' },
  PERIOD_GAP: { fr: 'Trimestre renseigné après un trimestre vide', ar: 'فصل معبَّأ بعد فصل فارغ' },
  NAS_DUPLICATE: { fr: 'NAS déclaré deux fois', ar: 'رقم ضمان مصرَّح به مرتين' },
  SALARY_NON_POSITIVE: { fr: 'Non déclarés : salaire nul ou négatif', ar: 'غير مصرَّح بهم: أجر معدوم أو سالب' },
  TABLE_CUT: { fr: 'Table de paie incomplète', ar: 'جدول أجور ناقص' },
} satisfies Record<Exclude<IssueCode, DasIssueCode>, Bilingual>;

/** How many employees a group concerns: "11 salariés", "1 salarié". */
const EMPLOYEE_COUNT: Record<Lang, (n: number) => string> = {
  fr: (n) => `${n} ${n === 1 ? 'salarié' : 'salariés'}`,
  ar: (n) => `${n} ${n === 1 ? 'أجير' : 'أجيرًا'}`,
};

/**
 * The title of a group: its kind, a dash and the number of employees,
 * "Nom/Prénom contient des caractères hors latin — 11 salariés". A code the
 * table does not know is shown as it is.
 */
export function groupTitle(lang: Lang, group: IssueGroup): string {
  const titles: Record<string, Bilingual | undefined> = GROUP_TITLES;
  const kind = titles[group.code]?.[lang] ?? group.code;
  const count = group.employees > 0 ? group.employees : group.issues.length;
  return `${kind} — ${EMPLOYEE_COUNT[lang](count)}`;
}
