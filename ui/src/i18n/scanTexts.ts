// The back end speaks French in its warnings and, in its table reader's
// failures, English; it knows nothing of the interface language. The page
// recognises each of those texts by its template and shows it in the
// interface language. A text it does not know is shown as it came.

import { fill, type Bilingual, type Lang } from '../domain';
import { baseName } from '../platform/paths';

interface Template {
  readonly pattern: RegExp;
  readonly text: Bilingual;
}

// {count} is the only value in a warning.
const WARNINGS: readonly Template[] = [
  {
    pattern: /^DOSSIER\.DTA introuvable — employeur à saisir\.$/,
    text: { fr: 'DOSSIER.DTA introuvable — employeur à saisir.', ar: 'DOSSIER.DTA غير موجود — أدخلوا بيانات المستخدم يدويًا.' },
  },
  {
    pattern: /^DOSSIER\.DTA vide\.$/,
    text: { fr: 'DOSSIER.DTA vide.', ar: 'DOSSIER.DTA فارغ.' },
  },
  {
    pattern: /^RUBRIQUEX\.DTA introuvable — cotisable lu via R500 uniquement\.$/,
    text: {
      fr: 'RUBRIQUEX.DTA introuvable — cotisable lu via R500 uniquement.',
      ar: 'RUBRIQUEX.DTA غير موجود — الأجر الخاضع للاشتراك مقروء من R500 وحده.',
    },
  },
  {
    pattern: /^PAIES\.DTA introuvable — aucun salaire importé\.$/,
    text: { fr: 'PAIES.DTA introuvable — aucun salaire importé.', ar: 'PAIES.DTA غير موجود — لم يُستورَد أي أجر.' },
  },
  {
    pattern: /^PERS0\.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE\.$/,
    text: {
      fr: 'PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.',
      ar: 'PERS0.DTA غير موجود — لا يبدو هذا المجلد مجلد PCPAIE.',
    },
  },
  {
    pattern: /^(?<count>\d+) enregistrement\(s\) PAIES à période illisible ignoré\(s\) \(TOT-PAIE inclus\)\.$/,
    text: {
      fr: '{count} enregistrement(s) PAIES à période illisible ignoré(s) (TOT-PAIE inclus).',
      ar: 'تُجوهِل {count} من تسجيلات PAIES بفترة غير مقروءة (بما فيها TOT-PAIE).',
    },
  },
  {
    pattern: /^(?<count>\d+) salarié\(s\) avec N° SS absent ou non standard \(à compléter dans le tableau\)\.$/,
    text: {
      fr: '{count} salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).',
      ar: '{count} أجير برقم ضمان اجتماعي غائب أو غير قياسي (يُستكمَل في الجدول).',
    },
  },
  {
    pattern: /^(?<count>\d+) matricule\(s\) présent\(s\) dans PAIES mais absent\(s\) de PERS0 — fiche\(s\) à compléter\.$/,
    text: {
      fr: '{count} matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.',
      ar: '{count} رقم أجير موجود في PAIES وغائب عن PERS0 — بطاقات يجب استكمالها.',
    },
  },
  {
    pattern: /^(?<count>\d+) N° SS à plus de 12 chiffres raccourci\(s\) automatiquement \(clé CNAS vérifiée\)\.$/,
    text: {
      fr: '{count} N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).',
      ar: '{count} رقم ضمان اجتماعي بأكثر من 12 رقمًا قُصِّر تلقائيًا (بعد التحقق من مفتاح CNAS).',
    },
  },
  {
    pattern: /^(?<count>\d+) salarié\(s\) marqué\(s\) non affilié\(s\) \(NO_CNAS\) — exclus par défaut\.$/,
    text: {
      fr: '{count} salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.',
      ar: '{count} أجير موسوم بغير منتسب (NO_CNAS) — مستبعَد افتراضيًا.',
    },
  },
];

// The table reader's failures. {path} is the file it was opening; {error}
// the system's reason, itself translated when it is a known one.
const READER_FAILURES: readonly Template[] = [
  {
    pattern: /^Cannot open memo file (?<path>.+): (?<error>.+)$/,
    text: { fr: 'fichier mémo {memo} impossible à ouvrir ({error})', ar: 'تعذّر فتح ملف المذكرات {memo} ({error})' },
  },
  {
    pattern: /^Cannot open (?<path>.+): (?<error>.+)$/,
    text: { fr: 'ouverture impossible ({error})', ar: 'تعذّر فتح الملف ({error})' },
  },
  {
    pattern: /^Cannot read header: (?<error>.+)$/,
    text: { fr: 'en-tête illisible ({error})', ar: 'ترويسة الجدول غير مقروءة ({error})' },
  },
  {
    pattern: /^Cannot read field descriptor: (?<error>.+)$/,
    text: { fr: 'description des champs illisible ({error})', ar: 'وصف الحقول غير مقروء ({error})' },
  },
  {
    pattern: /^Cannot read header terminator: (?<error>.+)$/,
    text: { fr: "fin d'en-tête illisible ({error})", ar: 'نهاية الترويسة غير مقروءة ({error})' },
  },
  {
    pattern: /^Cannot read record: (?<error>.+)$/,
    text: { fr: 'enregistrement illisible ({error})', ar: 'تسجيل غير مقروء ({error})' },
  },
  {
    pattern: /^Cannot seek to memo block (?<block>\d+): (?<error>.+)$/,
    text: { fr: 'bloc mémo {block} inaccessible ({error})', ar: 'تعذّر بلوغ كتلة المذكرات {block} ({error})' },
  },
  {
    pattern: /^Cannot read memo block: (?<error>.+)$/,
    text: { fr: 'bloc mémo illisible ({error})', ar: 'كتلة المذكرات غير مقروءة ({error})' },
  },
  {
    pattern: /^No memo file open$/,
    text: { fr: 'aucun fichier mémo ouvert', ar: 'لا يوجد ملف مذكرات مفتوح' },
  },
];

// The reader's own end of data, and the system's reasons seen on a payroll folder.
const REASONS: Readonly<Record<string, Bilingual>> = {
  'unexpected end of file': { fr: 'fin de fichier inattendue', ar: 'نهاية غير متوقعة للملف' },
  'Permission denied': { fr: 'accès refusé', ar: 'الوصول مرفوض' },
  'No such file or directory': { fr: 'fichier absent', ar: 'الملف غير موجود' },
  'Is a directory': { fr: "c'est un dossier", ar: 'هذا مجلد' },
  'Input/output error': { fr: "erreur d'entrée-sortie", ar: 'خطأ في الإدخال والإخراج' },
  'Too many open files': { fr: 'trop de fichiers ouverts', ar: 'عدد كبير جدًا من الملفات المفتوحة' },
};

// The scan names the table a failure concerns in front of the reader's text.
const TABLE_PREFIX = /^(?<file>[A-Za-z0-9_]+\.(?:DTA|DBT)): (?<rest>.+)$/s;

function reasonIn(lang: Lang, reason: string): string {
  return Object.hasOwn(REASONS, reason) ? REASONS[reason]![lang] : reason;
}

function matchTemplate(templates: readonly Template[], text: string) {
  for (const template of templates) {
    const found = template.pattern.exec(text);
    if (found) return { template, groups: found.groups ?? {} };
  }
  return null;
}

// "FILE : reason" in French typography, "FILE: reason" in Arabic.
function namingFile(lang: Lang, file: string, body: string): string {
  return lang === 'fr' ? `${file} : ${body}` : `${file}: ${body}`;
}

function readerFailureIn(lang: Lang, text: string, file: string | null): string | null {
  const found = matchTemplate(READER_FAILURES, text);
  if (!found) return null;
  const { path, error, block } = found.groups;
  const memo = path === undefined ? '' : baseName(path);
  const body = fill(found.template.text[lang], {
    memo,
    block: block ?? '',
    error: error === undefined ? '' : reasonIn(lang, error),
  });
  // An opening failure names its file in its path when the scan did not.
  const named = file ?? (path === undefined ? null : baseName(path));
  return named === null ? body : namingFile(lang, named, body);
}

/**
 * A warning or a failure of the folder scan in the interface language.
 *
 * @example
 * scanTextIn('fr', 'PERS0.DTA: Cannot read header: unexpected end of file')
 * // → 'PERS0.DTA : en-tête illisible (fin de fichier inattendue)'
 * scanTextIn('ar', '3 salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.')
 * // → '3 أجير موسوم بغير منتسب (NO_CNAS) — مستبعَد افتراضيًا.'
 */
export function scanTextIn(lang: Lang, text: string): string {
  const warning = matchTemplate(WARNINGS, text);
  if (warning) return fill(warning.template.text[lang], { count: warning.groups['count'] ?? '' });

  const prefixed = TABLE_PREFIX.exec(text);
  if (prefixed?.groups) {
    const file = prefixed.groups['file']!;
    const rest = prefixed.groups['rest']!;
    return readerFailureIn(lang, rest, file) ?? namingFile(lang, file, rest);
  }
  return readerFailureIn(lang, text, null) ?? text;
}
