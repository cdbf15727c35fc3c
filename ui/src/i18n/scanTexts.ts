// The back end speaks French in its warnings and, in its table reader's
// failures, English with the system's own reason, which on Windows is often
// in French and ends like everywhere with "(os error N)". The page recognises
// each text by its fixed part and each system reason by its number, and shows
// it in the interface language. A text it does not know is shown as it came.

import { fill, type Bilingual, type Lang } from '../domain';
import { baseName } from '../platform/paths';

interface Template {
  readonly pattern: RegExp;
  readonly text: Bilingual;
}

// The values of a warning are its named groups. A count stands after a colon
// in Arabic, where the noun would otherwise have to agree with it.
const WARNINGS: readonly Template[] = [
  {
    pattern:
      /^Table (?<table>\S+) incomplète : (?<read>\d+) enregistrements lus pour (?<announced>\d+) annoncés par son en-tête\.(?<cut> Le dernier enregistrement est coupé\.)?$/,
    text: {
      fr: 'Table {table} incomplète : {read} enregistrements lus pour {announced} annoncés par son en-tête.{cut}',
      ar: 'الجدول {table} ناقص: عدد التسجيلات المقروءة {read} من أصل {announced} أعلنتها ترويسته.{cut}',
    },
  },
  {
    pattern:
      /^(?<table>\S+) en double : le dossier contient (?<files>.+), dont les noms ne diffèrent que par la casse des lettres\. Gardez-en un seul\.$/,
    text: {
      fr: '{table} en double : le dossier contient {files}, dont les noms ne diffèrent que par la casse des lettres. Gardez-en un seul.',
      ar: 'الملف {table} مكرر: يحوي المجلد {files}، ولا تختلف أسماؤها إلا في حالة الأحرف. احتفظوا بواحد منها فقط.',
    },
  },
  {
    pattern: /^DOSSIER\.DTA introuvable — employeur à saisir\.$/,
    text: {
      fr: 'DOSSIER.DTA introuvable — employeur à saisir.',
      ar: 'DOSSIER.DTA غير موجود — أدخلوا بيانات المستخدم يدويًا.',
    },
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
      ar: 'تسجيلات PAIES بفترة غير مقروءة تُجوهِلت (بما فيها TOT-PAIE): {count}.',
    },
  },
  {
    pattern: /^(?<count>\d+) salarié\(s\) avec N° SS absent ou non standard \(à compléter dans le tableau\)\.$/,
    text: {
      fr: '{count} salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).',
      ar: 'أجراء برقم ضمان اجتماعي غائب أو غير قياسي (يُستكمَل في الجدول): {count}.',
    },
  },
  {
    pattern:
      /^(?<count>\d+) matricule\(s\) présent\(s\) dans PAIES mais absent\(s\) de PERS0 — fiche\(s\) à compléter\.$/,
    text: {
      fr: '{count} matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.',
      ar: 'أرقام أجراء موجودة في PAIES وغائبة عن PERS0 — بطاقات يجب استكمالها: {count}.',
    },
  },
  {
    pattern: /^(?<count>\d+) N° SS à plus de 12 chiffres raccourci\(s\) automatiquement \(clé CNAS vérifiée\)\.$/,
    text: {
      fr: '{count} N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).',
      ar: 'أرقام ضمان اجتماعي بأكثر من 12 رقمًا قُصِّرت تلقائيًا (بعد التحقق من مفتاح CNAS): {count}.',
    },
  },
  {
    pattern: /^(?<count>\d+) salarié\(s\) marqué\(s\) non affilié\(s\) \(NO_CNAS\) — exclus par défaut\.$/,
    text: {
      fr: '{count} salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.',
      ar: 'أجراء موسومون بغير منتسبين (NO_CNAS) — مستبعَدون افتراضيًا: {count}.',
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

/** The system whose error numbers the back end reports. */
export type System = 'posix' | 'windows';

/** The system the page runs on, as far as the window's engine tells. */
export function hostSystem(): System {
  const agent = globalThis.navigator?.userAgent ?? '';
  return /Windows/i.test(agent) ? 'windows' : 'posix';
}

// Every reason the page can say in both languages, in one table: the reader's
// own ("reader:" and its text), then the system's, by number, for each system
// ("posix:13", "windows:5"): the same number means different things on each.
const ABSENT: Bilingual = { fr: 'fichier absent', ar: 'الملف غير موجود' };
const FOLDER_ABSENT: Bilingual = { fr: 'dossier absent', ar: 'المجلد غير موجود' };
const DENIED: Bilingual = { fr: 'accès refusé', ar: 'الوصول مرفوض' };
const IO_ERROR: Bilingual = { fr: "erreur d'entrée-sortie", ar: 'خطأ في الإدخال والإخراج' };
const TOO_MANY: Bilingual = { fr: 'trop de fichiers ouverts', ar: 'عدد كبير جدًا من الملفات المفتوحة' };
const IN_USE: Bilingual = { fr: 'fichier utilisé par un autre programme', ar: 'الملف مستعمَل من برنامج آخر' };
const NO_MEMORY: Bilingual = { fr: 'mémoire insuffisante', ar: 'الذاكرة غير كافية' };
const DISK_FULL: Bilingual = { fr: 'disque plein', ar: 'القرص ممتلئ' };
const NAME_TOO_LONG: Bilingual = { fr: 'chemin trop long', ar: 'المسار طويل جدًا' };
const NETWORK_GONE: Bilingual = { fr: 'partage réseau injoignable', ar: 'تعذّر بلوغ المجلد المشترك على الشبكة' };
const REASONS: Readonly<Record<string, Bilingual>> = {
  'reader:unexpected end of file': { fr: 'fin de fichier inattendue', ar: 'نهاية غير متوقعة للملف' },
  'posix:1': DENIED,
  'posix:2': ABSENT,
  'posix:5': IO_ERROR,
  'posix:12': NO_MEMORY,
  'posix:13': DENIED,
  'posix:20': FOLDER_ABSENT,
  'posix:21': { fr: "c'est un dossier", ar: 'هذا مجلد' },
  'posix:23': TOO_MANY,
  'posix:24': TOO_MANY,
  'posix:28': DISK_FULL,
  'posix:36': NAME_TOO_LONG,
  'posix:112': NETWORK_GONE,
  'posix:116': NETWORK_GONE,
  'windows:2': ABSENT,
  'windows:3': FOLDER_ABSENT,
  'windows:4': TOO_MANY,
  'windows:5': DENIED,
  'windows:8': NO_MEMORY,
  'windows:14': NO_MEMORY,
  'windows:21': { fr: 'lecteur non prêt', ar: 'القارئ غير جاهز' },
  'windows:23': IO_ERROR,
  'windows:32': IN_USE,
  'windows:33': IN_USE,
  'windows:38': { fr: 'fin de fichier inattendue', ar: 'نهاية غير متوقعة للملف' },
  'windows:53': NETWORK_GONE,
  'windows:64': NETWORK_GONE,
  'windows:67': NETWORK_GONE,
  'windows:112': DISK_FULL,
  'windows:206': NAME_TOO_LONG,
  'windows:1117': IO_ERROR,
  'windows:1392': IO_ERROR,
};

// A back end that gives a Linux reason without its number still says it in
// English: these are the ones seen on a payroll folder.
const POSIX_WORDING: Readonly<Record<string, number>> = {
  'Permission denied': 13,
  'No such file or directory': 2,
  'Is a directory': 21,
  'Input/output error': 5,
  'Too many open files': 24,
};

const OS_ERROR = /^(?<text>.*?)\s*\(os error (?<code>\d+)\)$/s;

// The scan names the table a failure concerns in front of the reader's text.
const TABLE_PREFIX = /^(?<file>[A-Za-z0-9_]+\.(?:DTA|DBT)): (?<rest>.+)$/s;

function reasonIn(lang: Lang, reason: string, system: System): string {
  const numbered = OS_ERROR.exec(reason)?.groups;
  const key =
    numbered !== undefined
      ? `${system}:${numbered['code']}`
      : Object.hasOwn(POSIX_WORDING, reason)
        ? `posix:${POSIX_WORDING[reason]}`
        : `reader:${reason}`;
  return Object.hasOwn(REASONS, key) ? REASONS[key]![lang] : reason;
}

// A warning's values as its text takes them: the cut record's sentence in the language.
function warningValues(lang: Lang, groups: Readonly<Record<string, string | undefined>>): Record<string, string> {
  const values: Record<string, string> = {};
  for (const [name, value] of Object.entries(groups)) values[name] = value ?? '';
  if (groups['cut'] !== undefined) values['cut'] = lang === 'fr' ? groups['cut'] : ' آخر تسجيل فيه مبتور.';
  // A list of file names is joined the French way by the scan: "A, B et C".
  if (groups['files'] !== undefined && lang === 'ar') {
    const names = groups['files'].split(/, | et /);
    values['files'] = names.length < 2 ? groups['files'] : `${names.slice(0, -1).join('، ')} و${names.at(-1)}`;
  }
  return values;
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

function readerFailureIn(lang: Lang, text: string, file: string | null, system: System): string | null {
  const found = matchTemplate(READER_FAILURES, text);
  if (!found) return null;
  const { path, error, block } = found.groups;
  const memo = path === undefined ? '' : baseName(path);
  const body = fill(found.template.text[lang], {
    memo,
    block: block ?? '',
    error: error === undefined ? '' : reasonIn(lang, error, system),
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
export function scanTextIn(lang: Lang, text: string, system: System = hostSystem()): string {
  const warning = matchTemplate(WARNINGS, text);
  if (warning) return fill(warning.template.text[lang], warningValues(lang, warning.groups));

  const prefixed = TABLE_PREFIX.exec(text);
  if (prefixed?.groups) {
    const file = prefixed.groups['file']!;
    const rest = prefixed.groups['rest']!;
    return readerFailureIn(lang, rest, file, system) ?? namingFile(lang, file, rest);
  }
  return readerFailureIn(lang, text, null, system) ?? text;
}
