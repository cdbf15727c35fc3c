// Everything the page knows about each kind of issue, in one place: how grave
// it is, its message in both languages ("{name}" marks a placeholder), the
// title of its group, and where the user mends it.
import { CHECK_GROUP_TITLES, CHECK_MESSAGES, type CheckCode } from './checks/checkMessages';
import type { Bilingual } from './languages';
import type { Severity } from './types';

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
  | CheckCode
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

/**
 * Where an issue is mended: in the employer form, the year, the employee
 * table, the payroll program, by the folder itself, or in the masses of the
 * contribution returns typed on the export step.
 */
export type FixPlace = 'employer' | 'year' | 'review' | 'payroll' | 'folder' | 'dac';

/** The facts of one issue code. */
export interface IssueFacts {
  readonly severity: Severity;
  readonly fixIn: FixPlace;
  readonly fr: string;
  readonly ar: string;
  /** The title of the group of such issues in the lists that gather them by kind. */
  readonly title?: Bilingual;
}

/** The issue codes and their facts. */
export const ISSUES = {
  MATRICULE_FORMAT: {
    severity: 'error',
    fixIn: 'employer',
    fr: 'Le N° employeur (cotisant) doit contenir exactement 10 chiffres.',
    ar: 'رقم المستخدم (المساهم) يجب أن يتكوّن من 10 أرقام بالضبط.',
    title: { fr: 'N° employeur à 10 chiffres', ar: 'رقم المستخدم من 10 أرقام' },
  },
  RAISON_SOCIALE_MISSING: {
    severity: 'error',
    fixIn: 'employer',
    fr: 'La raison sociale est obligatoire.',
    ar: 'التسمية القانونية إلزامية.',
    title: { fr: 'Raison sociale manquante', ar: 'التسمية القانونية ناقصة' },
  },
  CENTRE_PAYEUR_INVALID: {
    severity: 'error',
    fixIn: 'employer',
    fr: 'Le code du centre payeur CNAS est obligatoire (≤ 5 chiffres).',
    ar: 'رمز مركز الدفع التابع لـCNAS إلزامي (5 أرقام كحدّ أقصى).',
    title: { fr: 'Centre payeur invalide', ar: 'مركز الدفع غير صالح' },
  },
  TYPE_DECLARATION_INVALID: {
    severity: 'error',
    fixIn: 'employer',
    fr: "Type de déclaration invalide : 'N' (normale) ou 'C' (complémentaire).",
    ar: "نوع التصريح غير صالح: 'N' (عادي) أو 'C' (تكميلي).",
    title: { fr: 'Type de déclaration invalide', ar: 'نوع التصريح غير صالح' },
  },
  ANNEE_INVALID: {
    severity: 'error',
    fixIn: 'year',
    fr: 'Année de déclaration invalide ({year}) — attendu entre 2000 et {maxYear}.',
    ar: 'سنة التصريح غير صالحة ({year}) — يُنتظَر بين 2000 و{maxYear}.',
    title: { fr: 'Année de déclaration invalide', ar: 'سنة التصريح غير صالحة' },
  },
  NAS_SANITIZED: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'NAS "{nas}" contient des caractères non numériques — ignorés à l\'export.',
    ar: 'رقم الضمان "{nas}" يحوي أحرفًا غير رقمية — تُهمل عند التصدير.',
    title: { fr: 'NAS avec des caractères non numériques', ar: 'رقم ضمان بأحرف غير رقمية' },
  },
  NAS_BAD_STRUCTURE: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'NAS {digits} : {problems} improbable.',
    ar: 'رقم الضمان {digits}: البنية {problems} غير معقولة.',
    title: { fr: 'NAS de structure improbable', ar: 'رقم ضمان ببنية غير معقولة' },
  },
  NAS_KEY_IMPOSSIBLE: {
    severity: 'warning',
    fixIn: 'review',
    fr: "NAS {digits} : la base ne peut porter de clé CNAS valide (calcul hors plage) — numéro improbable, vérifier l'attestation.",
    ar: 'رقم الضمان {digits}: القاعدة لا تحمل مفتاحًا صالحًا أصلًا (حساب خارج المجال) — رقم غير مرجَّح، راجعوا شهادة CNAS.',
    title: { fr: 'NAS sans clé CNAS possible', ar: 'رقم ضمان لا يقبل مفتاحًا صالحًا' },
  },
  NAS_KEY_MISMATCH: {
    severity: 'warning',
    fixIn: 'review',
    fr: "NAS {digits} : clé {statedKey} incohérente (clé calculée {computedKey}) — vérifier l'attestation CNAS.",
    ar: 'رقم الضمان {digits}: المفتاح {statedKey} غير متسق (المفتاح المحسوب {computedKey}) — راجعوا شهادة CNAS.',
    title: { fr: 'NAS à clé incohérente', ar: 'رقم ضمان بمفتاح غير متسق' },
  },
  NAS_NO_CLE: {
    severity: 'warning',
    fixIn: 'review',
    fr: "NAS {digits} sans clé — saisir les 12 chiffres de l'attestation CNAS{keyHint}.",
    ar: 'رقم الضمان {digits} بلا مفتاح — أدخلوا الـ12 رقمًا من شهادة CNAS{keyHint}.',
    title: { fr: 'NAS sans clé (10 chiffres)', ar: 'رقم ضمان بلا مفتاح (10 أرقام)' },
  },
  NAS_BAD_LENGTH: {
    severity: 'error',
    fixIn: 'review',
    fr: 'N° de sécurité sociale invalide ("{nas}") : 10 ou 12 chiffres attendus.',
    ar: 'رقم الضمان الاجتماعي غير صالح ("{nas}"): يُنتظَر 10 أو 12 رقمًا.',
    title: { fr: 'N° de sécurité sociale manquant ou invalide', ar: 'رقم ضمان ناقص أو غير صالح' },
  },
  // "{who}" differs by language: "Nom" / "اللقب", "Prénom" / "الاسم".
  NAME_MISSING: {
    severity: 'error',
    fixIn: 'review',
    fr: '{who} obligatoire.',
    ar: '{who} إلزامي.',
    title: { fr: 'Nom ou prénom manquant', ar: 'لقب أو اسم ناقص' },
  },
  NAME_NON_LATIN: {
    severity: 'warning',
    fixIn: 'review',
    fr: "{label} contient des caractères hors latin — saisir la forme figurant sur l'attestation CNAS.",
    ar: '{label} يحوي أحرفًا غير لاتينية — أدخلوا الصيغة الواردة في شهادة CNAS.',
    title: { fr: 'Nom/Prénom contient des caractères hors latin', ar: 'اللقب/الاسم يحوي أحرفًا غير لاتينية' },
  },
  NAISSANCE_MISSING: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Date de naissance obligatoire.',
    ar: 'تاريخ الميلاد إلزامي.',
    title: { fr: 'Date de naissance manquante', ar: 'تاريخ الميلاد ناقص' },
  },
  NAISSANCE_FORMAT: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Date de naissance illisible ("{date}") — format JJ/MM/AAAA.',
    ar: 'تاريخ الميلاد غير مقروء ("{date}") — الصيغة JJ/MM/AAAA.',
    title: { fr: 'Date de naissance illisible', ar: 'تاريخ ميلاد غير مقروء' },
  },
  NAISSANCE_INVALID: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Date de naissance impossible ("{date}").',
    ar: 'تاريخ ميلاد مستحيل ("{date}").',
    title: { fr: 'Date de naissance impossible', ar: 'تاريخ ميلاد مستحيل' },
  },
  NAISSANCE_PARTIAL: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'Date de naissance à jour/mois inconnus ("{date}") — tolérée par le portail, vérifier l\'attestation CNAS.',
    ar: 'تاريخ ميلاد بيوم/شهر مجهولين ("{date}") — تقبله البوابة، لكن راجعوا شهادة CNAS.',
    title: { fr: 'Date de naissance à jour/mois inconnus', ar: 'تاريخ ميلاد بيوم/شهر مجهولين' },
  },
  AGE_IMPLAUSIBLE: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'Année de naissance {birthYear} improbable — année de saisie au lieu de naissance ?',
    ar: 'سنة ميلاد {birthYear} غير معقولة — هل كُتبت سنة الإدخال مكان الميلاد؟',
    title: { fr: 'Année de naissance improbable', ar: 'سنة ميلاد غير معقولة' },
  },
  NAS_BIRTH_MISMATCH: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'NAS {digits} : préfixe {prefix} ≠ année de naissance {birthYear2} — vérifier le NAS ou la date.',
    ar: 'رقم الضمان {digits}: البادئة {prefix} ≠ سنة الميلاد {birthYear2} — راجعوا الرقم أو التاريخ.',
    title: { fr: 'Préfixe du NAS ≠ année de naissance', ar: 'بادئة رقم الضمان ≠ سنة الميلاد' },
  },
  DATE_FORMAT: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: 'Date {which} illisible ("{date}") — exportée vide.',
    ar: 'تاريخ {which} غير مقروء ("{date}") — يُصدَّر فارغًا.',
    title: { fr: "Date d'entrée ou de sortie illisible", ar: 'تاريخ دخول أو خروج غير مقروء' },
  },
  DATE_INVALID: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: 'Date {which} impossible ("{date}").',
    ar: 'تاريخ {which} مستحيل ("{date}").',
    title: { fr: "Date d'entrée ou de sortie impossible", ar: 'تاريخ دخول أو خروج مستحيل' },
  },
  DATE_PARTIAL: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: 'Date {which} à jour/mois inconnus ("{date}") — vérifier.',
    ar: 'تاريخ {which} بيوم/شهر مجهولين ("{date}") — راجعوه.',
    title: { fr: "Date d'entrée ou de sortie à jour/mois inconnus", ar: 'تاريخ دخول أو خروج بيوم/شهر مجهولين' },
  },
  DATES_INCOHERENT: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: "Date de sortie antérieure à la date d'entrée.",
    ar: 'تاريخ الخروج يسبق تاريخ الدخول.',
    title: { fr: "Date de sortie antérieure à la date d'entrée", ar: 'تاريخ الخروج يسبق تاريخ الدخول' },
  },
  DAYS_INVALID: {
    severity: 'error',
    fixIn: 'payroll',
    fr: "{quarter} : {duration} {unitWord} (plafond {cap} pour l'unité {unit}) — corriger la paie puis relire le dossier.",
    ar: '{quarter}: المدة {duration} (السقف {cap} للوحدة {unit}) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.',
    title: { fr: 'Durée de trimestre hors plafond', ar: 'مدة فصل خارج السقف' },
  },
  SALARY_NEGATIVE: {
    severity: 'error',
    fixIn: 'payroll',
    fr: '{quarter} : montant négatif — corriger la paie puis relire le dossier.',
    ar: '{quarter}: مبلغ سالب — صحّحوا الأجور ثم أعيدوا قراءة المجلد.',
    title: { fr: 'Montant trimestriel négatif', ar: 'مبلغ فصلي سالب' },
  },
  DAYS_WITHOUT_SALARY: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: '{quarter} : {duration} {unitWord} déclaré(s) mais salaire nul.',
    ar: '{quarter}: مدة {duration} مصرَّح بها لكن الأجر معدوم.',
    title: { fr: 'Durée déclarée mais salaire nul', ar: 'مدة مصرَّح بها لكن الأجر معدوم' },
  },
  SALARY_WITHOUT_DAYS: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: '{quarter} : salaire déclaré mais durée nulle.',
    ar: '{quarter}: أجر مصرَّح به لكن المدة معدومة.',
    title: { fr: 'Salaire déclaré mais durée nulle', ar: 'أجر مصرَّح به لكن المدة معدومة' },
  },
  SALARY_BELOW_SNMG: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: '{quarter} : salaire mensuel moyen sous le SNMG ({snmg} DA) — montant net saisi ?',
    ar: '{quarter}: متوسط الأجر الشهري دون الأجر الأدنى SNMG ({snmg} دج) — هل أُدخل الصافي؟',
    title: {
      fr: 'Salaire mensuel moyen sous le SNMG — montant net saisi ?',
      ar: 'متوسط الأجر الشهري دون الأجر الأدنى SNMG — هل أُدخل الصافي؟',
    },
  },
  SALARY_ZERO: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: "Salarié sans aucune durée ni salaire sur l'année.",
    ar: 'أجير بلا مدة ولا أجر على مدار السنة.',
    title: { fr: "Salarié sans durée ni salaire sur l'année", ar: 'أجير بلا مدة ولا أجر على مدار السنة' },
  },
  PERIOD_GAP: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: '{quarter} renseigné alors que le trimestre précédent est vide.',
    ar: '{quarter} معبَّأ بينما الفصل السابق فارغ.',
    title: { fr: 'Trimestre renseigné après un trimestre vide', ar: 'فصل معبَّأ بعد فصل فارغ' },
  },
  NAS_DUPLICATE: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'NAS {base} déclaré deux fois (lignes {firstLine} et {line}).',
    ar: 'رقم الضمان {base} مصرَّح به مرتين (السطران {firstLine} و{line}).',
    title: { fr: 'NAS déclaré deux fois', ar: 'رقم ضمان مصرَّح به مرتين' },
  },
  // Raised on an employee with months or a negative amount in the year but no
  // positive quarter: such an employee yields no line, and so no other issue.
  SALARY_NON_POSITIVE: {
    severity: 'warning',
    fixIn: 'payroll',
    fr: "Non déclaré : salaire de l'année nul ou négatif ({quarters}) — corriger la paie puis relire le dossier.",
    ar: 'غير مصرَّح به: أجر السنة معدوم أو سالب ({quarters}) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.',
    title: { fr: 'Non déclarés : salaire nul ou négatif', ar: 'غير مصرَّح بهم: أجر معدوم أو سالب' },
  },
  // A payroll table read short of what its header announces; blocks the
  // export until the folder is read again or said to be complete.
  TABLE_CUT: {
    severity: 'error',
    fixIn: 'folder',
    fr: "Table {table} incomplète : {read} enregistrements lus pour {announced} annoncés par son en-tête.{lastCut} Relisez le dossier une fois la copie complète, ou confirmez qu'il est complet.",
    ar: 'الجدول {table} ناقص: عدد التسجيلات المقروءة {read} من أصل {announced} أعلنتها ترويسته.{lastCut} أعيدوا قراءة المجلد بعد اكتمال نسخه، أو أكّدوا أنه كامل.',
    title: { fr: 'Table de paie incomplète', ar: 'جدول أجور ناقص' },
  },
  // The cross-checks: warnings, their texts beside the checks themselves.
  DAC_DIFFERENCE: {
    severity: 'warning',
    fixIn: 'dac',
    ...CHECK_MESSAGES.DAC_DIFFERENCE,
    title: CHECK_GROUP_TITLES.DAC_DIFFERENCE,
  },
  YEAR_EMPLOYEE_ABSENT: {
    severity: 'warning',
    fixIn: 'payroll',
    ...CHECK_MESSAGES.YEAR_EMPLOYEE_ABSENT,
    title: CHECK_GROUP_TITLES.YEAR_EMPLOYEE_ABSENT,
  },
  YEAR_HEADCOUNT_MOVED: {
    severity: 'warning',
    fixIn: 'payroll',
    ...CHECK_MESSAGES.YEAR_HEADCOUNT_MOVED,
    title: CHECK_GROUP_TITLES.YEAR_HEADCOUNT_MOVED,
  },
  YEAR_MASS_MOVED: {
    severity: 'warning',
    fixIn: 'payroll',
    ...CHECK_MESSAGES.YEAR_MASS_MOVED,
    title: CHECK_GROUP_TITLES.YEAR_MASS_MOVED,
  },
  PAY_STOPPED: {
    severity: 'warning',
    fixIn: 'payroll',
    ...CHECK_MESSAGES.PAY_STOPPED,
    title: CHECK_GROUP_TITLES.PAY_STOPPED,
  },
  ENTREE_MISSING: {
    severity: 'warning',
    fixIn: 'review',
    ...CHECK_MESSAGES.ENTREE_MISSING,
    title: CHECK_GROUP_TITLES.ENTREE_MISSING,
  },
  DAS_MATRICULE: {
    severity: 'error',
    fixIn: 'employer',
    fr: 'Fichier DAS : le N° employeur "{value}" doit compter exactement 10 chiffres.',
    ar: 'ملف DAS: رقم المستخدم "{value}" يجب أن يتكوّن من 10 أرقام بالضبط.',
    title: { fr: 'N° employeur non écrivable dans le fichier DAS', ar: 'رقم المستخدم لا يُكتب في ملف DAS' },
  },
  DAS_TYPE: {
    severity: 'error',
    fixIn: 'employer',
    fr: "Fichier DAS : type de déclaration \"{value}\" — 'N' ou 'C' attendu.",
    ar: "ملف DAS: نوع التصريح \"{value}\" — يُنتظَر 'N' أو 'C'.",
    title: { fr: 'Type de déclaration non écrivable dans le fichier DAS', ar: 'نوع التصريح لا يُكتب في ملف DAS' },
  },
  DAS_ANNEE: {
    severity: 'error',
    fixIn: 'year',
    fr: 'Fichier DAS : année {year} hors de la plage 2000–9999.',
    ar: 'ملف DAS: السنة {year} خارج المجال 2000–9999.',
    title: { fr: 'Année hors de la plage du fichier DAS', ar: 'السنة خارج مجال ملف DAS' },
  },
  DAS_CENTRE: {
    severity: 'error',
    fixIn: 'employer',
    fr: 'Fichier DAS : le centre payeur "{value}" doit compter de 1 à 5 chiffres.',
    ar: 'ملف DAS: مركز الدفع "{value}" يجب أن يتكوّن من 1 إلى 5 أرقام.',
    title: { fr: 'Centre payeur non écrivable dans le fichier DAS', ar: 'مركز الدفع لا يُكتب في ملف DAS' },
  },
  DAS_TEXT_MISSING: {
    severity: 'error',
    fixIn: 'review',
    fr: '{label} vide — obligatoire dans le fichier DAS.',
    ar: '{label} فارغ — إلزامي في ملف DAS.',
    title: { fr: 'Texte obligatoire vide dans le fichier DAS', ar: 'نص إلزامي فارغ في ملف DAS' },
  },
  DAS_TEXT_NOT_ASCII: {
    severity: 'error',
    fixIn: 'review',
    fr: '{label} "{value}" : caractères impossibles à écrire dans le fichier DAS (lettres arabes, symboles) — saisir la forme latine.',
    ar: '{label} "{value}": أحرف لا يمكن كتابتها في ملف DAS (حروف عربية، رموز) — أدخلوا الصيغة اللاتينية.',
    title: { fr: 'Texte impossible à écrire dans le fichier DAS', ar: 'نص لا يمكن كتابته في ملف DAS' },
  },
  DAS_NAME_NOT_LATIN: {
    severity: 'error',
    fixIn: 'review',
    fr: '{label} "{value}" : caractères impossibles à écrire dans le fichier DAS — saisir la forme latine figurant sur l\'attestation CNAS.',
    ar: '{label} "{value}": أحرف لا يمكن كتابتها في ملف DAS — أدخلوا الصيغة اللاتينية الواردة في شهادة CNAS.',
    title: { fr: 'Nom ou prénom sans forme latine', ar: 'لقب أو اسم دون صيغة لاتينية' },
  },
  DAS_TEXT_CUT: {
    severity: 'warning',
    fixIn: 'review',
    fr: '{label} : plus de {width} caractères, le fichier DAS n\'en garde que "{kept}".',
    ar: '{label}: أكثر من {width} حرفًا، لا يحتفظ ملف DAS إلا بـ"{kept}".',
    title: { fr: 'Texte coupé à la largeur du fichier DAS', ar: 'نص مقطوع بعرض ملف DAS' },
  },
  DAS_OBSERVATION_DROPPED: {
    severity: 'warning',
    fixIn: 'review',
    fr: 'Fonction "{value}" impossible à écrire dans le fichier DAS — laissée vide.',
    ar: 'الوظيفة "{value}" لا يمكن كتابتها في ملف DAS — تُترك فارغة.',
    title: { fr: 'Fonction laissée vide dans le fichier DAS', ar: 'وظيفة تُركت فارغة في ملف DAS' },
  },
  DAS_NO_LINES: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Fichier DAS : aucun salarié déclaré.',
    ar: 'ملف DAS: لا يوجد أي أجير مصرَّح به.',
    title: { fr: 'Aucun salarié déclaré', ar: 'لا يوجد أجير مصرَّح به' },
  },
  DAS_TOO_MANY_LINES: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Fichier DAS : {count} salariés, au plus 999 999 par fichier.',
    ar: 'ملف DAS: {count} أجيرًا، 999 999 كحدّ أقصى في الملف.',
    title: { fr: 'Trop de salariés pour un fichier DAS', ar: 'أجراء أكثر مما يسعه ملف DAS' },
  },
  DAS_TOTAL_TOO_LARGE: {
    severity: 'error',
    fixIn: 'payroll',
    fr: 'Fichier DAS : total {quarter} trop grand (16 chiffres au plus).',
    ar: 'ملف DAS: مجموع {quarter} كبير جدًا (16 رقمًا كحدّ أقصى).',
    title: { fr: 'Total trop grand pour le fichier DAS', ar: 'مجموع كبير جدًا لملف DAS' },
  },
  DAS_NAS: {
    severity: 'error',
    fixIn: 'review',
    fr: 'NAS "{nas}" : le fichier DAS demande les 12 chiffres de l\'attestation CNAS (numéro et clé).',
    ar: 'رقم الضمان "{nas}": ملف DAS يتطلب الـ12 رقمًا من شهادة CNAS (الرقم والمفتاح).',
    title: { fr: 'N° SS sans ses 12 chiffres', ar: 'رقم الضمان دون أرقامه الـ12' },
  },
  DAS_DATE_MISSING: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Date de naissance absente — obligatoire dans le fichier DAS.',
    ar: 'تاريخ الميلاد غائب — إلزامي في ملف DAS.',
    title: { fr: 'Date de naissance absente', ar: 'تاريخ الميلاد غائب' },
  },
  DAS_DATE: {
    severity: 'error',
    fixIn: 'review',
    fr: 'Date {which} "{date}" impossible à écrire dans le fichier DAS (JJMMAAAA).',
    ar: 'تاريخ {which} "{date}" لا يمكن كتابته في ملف DAS (JJMMAAAA).',
    title: { fr: 'Date impossible à écrire dans le fichier DAS', ar: 'تاريخ لا يمكن كتابته في ملف DAS' },
  },
  DAS_DURATION: {
    severity: 'error',
    fixIn: 'payroll',
    fr: '{quarter} : durée {duration} impossible à écrire dans le fichier DAS (0 à 999).',
    ar: '{quarter}: المدة {duration} لا يمكن كتابتها في ملف DAS (من 0 إلى 999).',
    title: { fr: 'Durée hors de la plage du fichier DAS', ar: 'مدة خارج مجال ملف DAS' },
  },
  DAS_SALARY: {
    severity: 'error',
    fixIn: 'payroll',
    fr: '{quarter} : montant {amount} DA impossible à écrire dans le fichier DAS (0 à 99999999.99).',
    ar: '{quarter}: المبلغ {amount} دج لا يمكن كتابته في ملف DAS (من 0 إلى 99999999.99).',
    title: { fr: 'Montant trimestriel hors de la plage du fichier DAS', ar: 'مبلغ فصلي خارج مجال ملف DAS' },
  },
  DAS_YEAR_SALARY: {
    severity: 'error',
    fixIn: 'payroll',
    fr: "Salaire de l'année {amount} DA trop grand pour le fichier DAS (12 chiffres au plus).",
    ar: 'أجر السنة {amount} دج كبير جدًا لملف DAS (12 رقمًا كحدّ أقصى).',
    title: { fr: "Salaire de l'année trop grand pour le fichier DAS", ar: 'أجر السنة كبير جدًا لملف DAS' },
  },
} as const satisfies Record<IssueCode, IssueFacts>;

/** Where an issue of this code is mended; "review" for a code the table does not know. */
export function fixPlaceOf(code: string): FixPlace {
  const facts: Record<string, IssueFacts | undefined> = ISSUES;
  return facts[code]?.fixIn ?? 'review';
}
