// The texts of the cross-checks made before filing: the contribution returns
// (DAC), the previous year, and the quarters an employee's pay stops in.
import { formatCentimes } from '../format';
import type { Bilingual } from '../languages';
import { fill } from '../template';
import type { ValidationIssue } from '../types';

/** The codes of the cross-checks; every one is a warning. */
export type CheckCode =
  | 'DAC_DIFFERENCE'
  | 'YEAR_EMPLOYEE_ABSENT'
  | 'YEAR_HEADCOUNT_MOVED'
  | 'YEAR_MASS_MOVED'
  | 'PAY_STOPPED'
  | 'ENTREE_MISSING';

export const CHECK_MESSAGES: Readonly<Record<CheckCode, Bilingual>> = {
  DAC_DIFFERENCE: {
    fr: '{quarter} : masse déclarée {declared} DA, masse des DAC {dac} DA — écart de {difference} DA.',
    ar: '{quarter}: الكتلة المصرَّح بها {declared} دج، كتلة التصريحات الشهرية/الفصلية (DAC) {dac} دج — فارق {difference} دج.',
  },
  YEAR_EMPLOYEE_ABSENT: {
    fr: '{name} (NAS {nas}) déclaré en {previousYear}, absent en {year} et sans date de sortie — omission probable.',
    ar: '{name} (رقم الضمان {nas}) مصرَّح به في {previousYear}، غائب في {year} وبلا تاريخ خروج — إغفال محتمل.',
  },
  YEAR_HEADCOUNT_MOVED: {
    fr: '{quarter} : effectif {current} en {year} contre {previous} en {previousYear} ({change}).',
    ar: '{quarter}: عدد العمال {current} في {year} مقابل {previous} في {previousYear} ({change}).',
  },
  YEAR_MASS_MOVED: {
    fr: '{quarter} : masse salariale {current} DA en {year} contre {previous} DA en {previousYear} ({change}).',
    ar: '{quarter}: الكتلة الأجرية {current} دج في {year} مقابل {previous} دج في {previousYear} ({change}).',
  },
  PAY_STOPPED: {
    fr: 'Payé en {paid}, rien en {unpaid}, sans date de sortie — saisir la date de sortie ou vérifier la paie.',
    ar: 'تقاضى أجراً في {paid} ولا شيء في {unpaid}، بلا تاريخ خروج — أدخلوا تاريخ الخروج أو راجعوا الأجور.',
  },
  ENTREE_MISSING: {
    fr: "Date d'entrée manquante — écrite vide dans le fichier DAS.",
    ar: 'تاريخ الدخول ناقص — يُكتب فارغاً في ملف DAS.',
  },
};

/** What each kind of cross-check is about, as the title of its group of warnings. */
export const CHECK_GROUP_TITLES: Readonly<Record<CheckCode, Bilingual>> = {
  DAC_DIFFERENCE: { fr: 'Écart avec les DAC', ar: 'فارق مع التصريحات (DAC)' },
  YEAR_EMPLOYEE_ABSENT: {
    fr: "Déclarés l'an dernier, absents cette année",
    ar: 'مصرَّح بهم السنة الماضية، غائبون هذه السنة',
  },
  YEAR_HEADCOUNT_MOVED: { fr: "Effectif très différent de l'an dernier", ar: 'عدد عمال مختلف كثيراً عن السنة الماضية' },
  YEAR_MASS_MOVED: {
    fr: "Masse salariale très différente de l'an dernier",
    ar: 'كتلة أجرية مختلفة كثيراً عن السنة الماضية',
  },
  PAY_STOPPED: { fr: 'Paie arrêtée sans date de sortie', ar: 'أجر متوقف بلا تاريخ خروج' },
  ENTREE_MISSING: { fr: "Date d'entrée manquante", ar: 'تاريخ الدخول ناقص' },
};

/** A value quoted in an Arabic sentence, kept in its own direction. */
export function isolated(text: string): string {
  return `\u2068${text}\u2069`;
}

/** An amount of centimes as the page shows amounts. */
export function amountText(centimes: number): string {
  return formatCentimes(centimes);
}

/** A change as a signed percentage, "+30 %" / "-25 %", one decimal when under ten. */
export function changeText(previous: number, current: number): string {
  const percent = ((current - previous) / previous) * 100;
  const shown = Math.abs(percent) < 10 ? Math.round(percent * 10) / 10 : Math.round(percent);
  return `${shown > 0 ? '+' : ''}${shown}\u00a0%`;
}

/** Values for a message: one text for both languages, or one per language. */
type Values = Readonly<Record<string, string | number | Bilingual>>;

/** A cross-check warning with both texts. */
export function checkIssue(
  code: CheckCode,
  values: Values,
  target: Pick<ValidationIssue, 'lineIndex' | 'rowHint' | 'field'> = {},
): ValidationIssue {
  const inLang = (lang: 'fr' | 'ar'): Record<string, string | number> =>
    Object.fromEntries(Object.entries(values).map(([k, v]) => [k, typeof v === 'object' ? v[lang] : v]));
  const issue: ValidationIssue = {
    severity: 'warning',
    code,
    message: fill(CHECK_MESSAGES[code].fr, inLang('fr')),
    messageAr: fill(CHECK_MESSAGES[code].ar, inLang('ar')),
  };
  if (target.field !== undefined) issue.field = target.field;
  if (target.lineIndex !== undefined) issue.lineIndex = target.lineIndex;
  if (target.rowHint !== undefined) issue.rowHint = target.rowHint;
  return issue;
}
