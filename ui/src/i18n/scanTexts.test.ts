import { describe, expect, it } from 'vitest';
import { scanTextIn } from './scanTexts';

describe('scanTextIn: the scan warnings, as the scan writes them', () => {
  it.each([
    ['DOSSIER.DTA introuvable — employeur à saisir.', 'DOSSIER.DTA غير موجود — أدخلوا بيانات المستخدم يدويًا.'],
    ['DOSSIER.DTA vide.', 'DOSSIER.DTA فارغ.'],
    [
      'RUBRIQUEX.DTA introuvable — cotisable lu via R500 uniquement.',
      'RUBRIQUEX.DTA غير موجود — الأجر الخاضع للاشتراك مقروء من R500 وحده.',
    ],
    ['PAIES.DTA introuvable — aucun salaire importé.', 'PAIES.DTA غير موجود — لم يُستورَد أي أجر.'],
    [
      '12 enregistrement(s) PAIES à période illisible ignoré(s) (TOT-PAIE inclus).',
      'تسجيلات PAIES بفترة غير مقروءة تُجوهِلت (بما فيها TOT-PAIE): 12.',
    ],
    [
      '1 salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).',
      'أجراء برقم ضمان اجتماعي غائب أو غير قياسي (يُستكمَل في الجدول): 1.',
    ],
    [
      '430 matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.',
      'أرقام أجراء موجودة في PAIES وغائبة عن PERS0 — بطاقات يجب استكمالها: 430.',
    ],
    [
      '2 N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).',
      'أرقام ضمان اجتماعي بأكثر من 12 رقمًا قُصِّرت تلقائيًا (بعد التحقق من مفتاح CNAS): 2.',
    ],
    [
      '18446744073709551615 salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.',
      'أجراء موسومون بغير منتسبين (NO_CNAS) — مستبعَدون افتراضيًا: 18446744073709551615.',
    ],
  ])('%s', (scanned, arabic) => {
    expect(scanTextIn('fr', scanned)).toBe(scanned);
    expect(scanTextIn('ar', scanned)).toBe(arabic);
  });
});

describe('scanTextIn: the scan failures name their file', () => {
  it.each([
    [
      'the missing employee table',
      'PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.',
      'PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.',
      'PERS0.DTA غير موجود — لا يبدو هذا المجلد مجلد PCPAIE.',
    ],
    [
      'a cut header',
      'PERS0.DTA: Cannot read header: unexpected end of file',
      'PERS0.DTA : en-tête illisible (fin de fichier inattendue)',
      'PERS0.DTA: ترويسة الجدول غير مقروءة (نهاية غير متوقعة للملف)',
    ],
    [
      'cut descriptors',
      'RUBRIQUEX.DTA: Cannot read field descriptor: unexpected end of file',
      'RUBRIQUEX.DTA : description des champs illisible (fin de fichier inattendue)',
      'RUBRIQUEX.DTA: وصف الحقول غير مقروء (نهاية غير متوقعة للملف)',
    ],
    [
      'a missing header terminator',
      'DOSSIER.DTA: Cannot read header terminator: unexpected end of file',
      "DOSSIER.DTA : fin d'en-tête illisible (fin de fichier inattendue)",
      'DOSSIER.DTA: نهاية الترويسة غير مقروءة (نهاية غير متوقعة للملف)',
    ],
    [
      'a table that does not open',
      'PAIES.DTA: Cannot open /home/paie/DOSSIER1/PAIES.DTA: Permission denied',
      'PAIES.DTA : ouverture impossible (accès refusé)',
      'PAIES.DTA: تعذّر فتح الملف (الوصول مرفوض)',
    ],
    [
      'a memo file that does not open',
      'PAIES.DTA: Cannot open memo file /home/paie/DOSSIER1/paies.dbt: Is a directory',
      "PAIES.DTA : fichier mémo paies.dbt impossible à ouvrir (c'est un dossier)",
      'PAIES.DTA: تعذّر فتح ملف المذكرات paies.dbt (هذا مجلد)',
    ],
    [
      'a record that cannot be read',
      'PAIES.DTA: Cannot read record: Input/output error',
      "PAIES.DTA : enregistrement illisible (erreur d'entrée-sortie)",
      'PAIES.DTA: تسجيل غير مقروء (خطأ في الإدخال والإخراج)',
    ],
    [
      'a memo block out of reach',
      'PAIES.DTA: Cannot seek to memo block 4096: Invalid argument',
      'PAIES.DTA : bloc mémo 4096 inaccessible (Invalid argument)',
      'PAIES.DTA: تعذّر بلوغ كتلة المذكرات 4096 (Invalid argument)',
    ],
    [
      'a memo block that cannot be read',
      'PAIES.DTA: Cannot read memo block: Input/output error',
      "PAIES.DTA : bloc mémo illisible (erreur d'entrée-sortie)",
      'PAIES.DTA: كتلة المذكرات غير مقروءة (خطأ في الإدخال والإخراج)',
    ],
    [
      'no memo file',
      'PAIES.DTA: No memo file open',
      'PAIES.DTA : aucun fichier mémo ouvert',
      'PAIES.DTA: لا يوجد ملف مذكرات مفتوح',
    ],
    // Without the scan's prefix an opening failure still names its file, from its path.
    [
      'an opening failure from the reader alone',
      'Cannot open C:\\PCPAIE\\DOSSIER1\\PERS0.DTA: No such file or directory',
      'PERS0.DTA : ouverture impossible (fichier absent)',
      'PERS0.DTA: تعذّر فتح الملف (الملف غير موجود)',
    ],
    [
      'a path holding ": "',
      'PERS0.DTA: Cannot open /mnt/paie: 2024/PERS0.DTA: Too many open files',
      'PERS0.DTA : ouverture impossible (trop de fichiers ouverts)',
      'PERS0.DTA: تعذّر فتح الملف (عدد كبير جدًا من الملفات المفتوحة)',
    ],
    // Tolerated: what the page does not know shows as it came, the file still named.
    [
      'a reason the page does not know',
      'PERS0.DTA: Cannot read header: Stale file handle',
      'PERS0.DTA : en-tête illisible (Stale file handle)',
      'PERS0.DTA: ترويسة الجدول غير مقروءة (Stale file handle)',
    ],
    [
      'an unknown text about a named table',
      'PERS0.DTA: résultat trop grand',
      'PERS0.DTA : résultat trop grand',
      'PERS0.DTA: résultat trop grand',
    ],
    [
      'an unknown text',
      'Écriture /x.quartalopack: disque plein',
      'Écriture /x.quartalopack: disque plein',
      'Écriture /x.quartalopack: disque plein',
    ],
    ['an empty text', '', '', ''],
  ])('%s', (_name, scanned, french, arabic) => {
    expect(scanTextIn('fr', scanned)).toBe(french);
    expect(scanTextIn('ar', scanned)).toBe(arabic);
  });
});

describe('scanTextIn: system reasons by their number', () => {
  it.each<[string, string, 'posix' | 'windows', string, string]>([
    [
      'a French Windows wording',
      'PERS0.DTA: Cannot open C:\\PCPAIE\\DOSSIER1\\PERS0.DTA: Le fichier spécifié est introuvable. (os error 2)',
      'windows',
      'PERS0.DTA : ouverture impossible (fichier absent)',
      'PERS0.DTA: تعذّر فتح الملف (الملف غير موجود)',
    ],
    [
      'the same number read on Linux',
      'PERS0.DTA: Cannot open /paie/PERS0.DTA: No such file or directory (os error 2)',
      'posix',
      'PERS0.DTA : ouverture impossible (fichier absent)',
      'PERS0.DTA: تعذّر فتح الملف (الملف غير موجود)',
    ],
    // 5 is access denied on Windows and an input/output error on Linux.
    [
      'access denied on Windows',
      'PAIES.DTA: Cannot open memo file C:\\P\\PAIES.DBT: Accès refusé. (os error 5)',
      'windows',
      'PAIES.DTA : fichier mémo PAIES.DBT impossible à ouvrir (accès refusé)',
      'PAIES.DTA: تعذّر فتح ملف المذكرات PAIES.DBT (الوصول مرفوض)',
    ],
    [
      'an input/output error on Linux',
      'PAIES.DTA: Cannot read record: Input/output error (os error 5)',
      'posix',
      "PAIES.DTA : enregistrement illisible (erreur d'entrée-sortie)",
      'PAIES.DTA: تسجيل غير مقروء (خطأ في الإدخال والإخراج)',
    ],
    [
      'a file in use on Windows',
      'PAIES.DTA: Cannot read record: Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus. (os error 32)',
      'windows',
      'PAIES.DTA : enregistrement illisible (fichier utilisé par un autre programme)',
      'PAIES.DTA: تسجيل غير مقروء (الملف مستعمَل من برنامج آخر)',
    ],
    [
      'a number the page does not know, shown as it came',
      'PAIES.DTA: Cannot read record: Erreur inconnue (os error 9999)',
      'windows',
      'PAIES.DTA : enregistrement illisible (Erreur inconnue (os error 9999))',
      'PAIES.DTA: تسجيل غير مقروء (Erreur inconnue (os error 9999))',
    ],
  ])('%s', (_name, scanned, system, french, arabic) => {
    expect(scanTextIn('fr', scanned, system)).toBe(french);
    expect(scanTextIn('ar', scanned, system)).toBe(arabic);
  });

  it('says a cut table in both languages, with the cut record when there is one', () => {
    const whole = 'Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête.';
    const cut = `${whole} Le dernier enregistrement est coupé.`;
    expect(scanTextIn('fr', cut)).toBe(cut);
    expect(scanTextIn('ar', whole)).toBe(
      'الجدول PAIES.DTA ناقص: عدد التسجيلات المقروءة 1313 من أصل 1517 أعلنتها ترويسته.',
    );
    expect(scanTextIn('ar', cut)).toBe(
      'الجدول PAIES.DTA ناقص: عدد التسجيلات المقروءة 1313 من أصل 1517 أعلنتها ترويسته. آخر تسجيل فيه مبتور.',
    );
  });

  it('says a table found twice under names that differ only by case, naming every file', () => {
    const twice =
      'PAIES.DTA en double : le dossier contient PAIES.DTA et paies.dta, dont les noms ne diffèrent que par la casse des lettres. Gardez-en un seul.';
    expect(scanTextIn('fr', twice)).toBe(twice);
    expect(scanTextIn('ar', twice)).toBe(
      'الملف PAIES.DTA مكرر: يحوي المجلد PAIES.DTA وpaies.dta، ولا تختلف أسماؤها إلا في حالة الأحرف. احتفظوا بواحد منها فقط.',
    );
  });
});
