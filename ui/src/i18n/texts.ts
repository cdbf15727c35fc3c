// Every text the page shows, in both languages. A missing Arabic (or French)
// form is a type error, so a new label cannot ship half-translated.
import type { Bilingual } from '../domain';

const RLM = '\u200f';

export const texts = {
  langGroup: { fr: 'Langue / اللغة', ar: 'Langue / اللغة' },
  by: { fr: 'by', ar: 'من' },
  offline: { fr: 'Hors ligne · données locales', ar: 'دون اتصال · بيانات محلية' },
  stepFolder: { fr: 'Dossier de paie', ar: 'مجلد الأجور' },
  stepReview: { fr: 'Aperçu', ar: 'المعاينة' },
  stepExport: { fr: 'Export', ar: 'التصدير' },
  footerProduct: { fr: 'un produit', ar: 'منتج من' },
  footerNote: {
    fr: 'Fonctionne hors ligne — vos données de paie restent sur ce poste.',
    ar: 'يعمل دون اتصال — بيانات أجوركم تبقى على هذا الجهاز.',
  },

  folderHeading: { fr: 'Votre dossier de paie', ar: 'مجلد الأجور الخاص بك' },
  folderIntro: {
    fr: 'Sélectionnez le dossier PCPAIE de votre entreprise (ex. C:\\PCPAIE\\DOSSIER1). Quartalo y lit les salariés et les salaires cotisables, sans envoyer quoi que ce soit en ligne.',
    ar: 'اختاروا مجلد PCPAIE الخاص بمؤسستكم (مثال: C:\\PCPAIE\\DOSSIER1). يقرأ Quartalo منه الأجراء والأجور الخاضعة للاشتراك، دون إرسال أي شيء عبر الإنترنت.',
  },
  folderButton: { fr: 'Choisir le dossier de paie…', ar: 'اختيار مجلد الأجور…' },
  folderBusy: { fr: 'Lecture du dossier…', ar: 'جارٍ قراءة المجلد…' },
  folderHint: {
    fr: 'Le dossier doit contenir PERS0.DTA, PAIES.DTA (+ .DBT) et idéalement DOSSIER.DTA / RUBRIQUEX.DTA.',
    ar: `يجب أن يحتوي المجلد على PERS0.DTA وPAIES.DTA ${RLM}(+ .DBT) ويستحسن DOSSIER.DTA ${RLM}/ RUBRIQUEX.DTA.`,
  },

  employerHeading: { fr: 'Employeur', ar: 'المستخدم (employeur)' },
  changeFolder: { fr: 'Changer de dossier', ar: 'تغيير المجلد' },
  labelMatricule: { fr: 'N° employeur (matricule)', ar: 'رقم التسجيل (matricule)' },
  labelCentre: { fr: 'Centre payeur', ar: 'مركز الدفع (centre payeur)' },
  digitsOnlyNote: {
    fr: 'Seuls les chiffres comptent : retirez les espaces.',
    ar: 'الأرقام وحدها تُحتسب: احذفوا الفراغات.',
  },
  rereadFolder: { fr: 'Relire le dossier', ar: 'إعادة قراءة المجلد' },
  rereadHint: {
    fr: 'Ces erreurs viennent de la paie : corrigez-la dans le logiciel de paie, puis relisez le dossier (vos choix sont gardés).',
    ar: 'هذه الأخطاء مصدرها الأجور: صحّحوها في برنامج الأجور ثم أعيدوا قراءة المجلد (تُحفظ اختياراتكم).',
  },
  backToReview: { fr: "Revenir à l'aperçu du dossier", ar: 'العودة إلى معاينة المجلد' },
  continueWhyNot: { fr: 'Aucun salarié déclaré en {annee}.', ar: 'لا أجير مصرَّح به في {annee}.' },
  yearPill: { fr: 'DAS {annee}', ar: 'DAS {annee}' },
  stepBlocked: { fr: 'erreurs à corriger', ar: 'أخطاء يجب تصحيحها' },
  labelRaison: { fr: 'Raison sociale', ar: 'التسمية الاجتماعية (raison sociale)' },
  labelAdresse: { fr: 'Adresse', ar: 'العنوان (adresse)' },
  yearHeading: { fr: 'Année de référence', ar: 'سنة المرجع (année)' },
  salaryMass: { fr: 'masse salariale', ar: 'الكتلة الأجرية' },
  currencyUnit: { fr: 'DA', ar: 'دج' },
  noCnasExcluded: { fr: 'NO_CNAS exclus — cliquer pour inclure', ar: 'NO_CNAS مُستبعَدون — انقر للإدراج' },
  noCnasIncluded: { fr: 'NO_CNAS inclus — cliquer pour exclure', ar: 'NO_CNAS مُدرَجون — انقر للاستبعاد' },
  reviewErrorsTitle: { fr: 'À corriger avant de générer', ar: 'أخطاء يجب تصحيحها قبل التوليد' },
  reviewErrorsHint: {
    fr: 'Cliquez une erreur pour retrouver le salarié dans le tableau',
    ar: 'انقر الخطأ للعثور على الأجير في الجدول',
  },
  warningsTitle: { fr: 'Avertissements', ar: 'تحذيرات' },
  warningsCount: {
    fr: '{warnings} — cliquez un genre pour voir les salariés',
    ar: '{warnings} — انقروا نوعًا لعرض الأجراء',
  },
  back: { fr: 'Retour', ar: 'رجوع' },
  continueExport: { fr: "Continuer vers l'export", ar: 'المواصلة إلى التصدير' },

  searchPlaceholder: { fr: 'Rechercher (nom, matricule, N° SS)…', ar: 'بحث (الاسم، الرقم، N° SS)…' },
  badOnlyToggle: { fr: '{count} en erreur {suffix}', ar: '{count} بأخطاء {suffix}' },
  badOnlySuffix: { fr: '— filtré', ar: '— مُرشَّح' },
  warnOnlyToggle: { fr: '{count} avec avertissement {suffix}', ar: '{count} بتحذيرات {suffix}' },
  warnMark: { fr: 'Avertissement sur ce salarié', ar: 'تحذير بشأن هذا الأجير' },
  sortBy: { fr: 'Trier par {column}', ar: 'ترتيب حسب {column}' },
  totalDeclared: { fr: 'Total déclaré', ar: 'المجموع المصرَّح به' },
  nasEdit: { fr: 'Modifier le N° SS', ar: 'تعديل رقم الضمان' },
  nasAddKey: { fr: 'Ajouter la clé calculée {key}', ar: 'إضافة المفتاح المحسوب {key}' },
  correctedBadge: { fr: 'modifié', ar: 'مُعدَّل' },
  correctedTip: {
    fr: 'Saisi à la main — lu dans le dossier : {scanned}',
    ar: 'أُدخل يدويًا — المقروء من المجلد: {scanned}',
  },
  scannedEmpty: { fr: 'vide', ar: 'فارغ' },
  restoreScanned: { fr: 'Revenir à la valeur du dossier ({scanned})', ar: 'العودة إلى قيمة المجلد ({scanned})' },
  correctRow: { fr: 'Corriger nom et naissance', ar: 'تصحيح الاسم والميلاد' },
  correctNom: { fr: 'Nom (forme latine de l’attestation)', ar: 'اللقب (بالحروف اللاتينية كما في الشهادة)' },
  correctPrenom: { fr: 'Prénom (forme latine)', ar: 'الاسم (بالحروف اللاتينية)' },
  correctNaissance: { fr: 'Date de naissance', ar: 'تاريخ الميلاد' },
  datePlaceholder: { fr: 'jj/mm/aaaa', ar: 'jj/mm/aaaa' },
  restoreExcluded: { fr: '{excluded} — rétablir', ar: '{excluded} — استرجاع' },
  colNas: { fr: 'N° SS', ar: '(N° SS) رقم الضمان' },
  colName: { fr: 'Nom / Prénom', ar: 'اللقب / الاسم' },
  colFonction: { fr: 'Fonction', ar: 'الوظيفة' },
  nasDuplicateOf: {
    fr: 'N° SS {nas} déjà déclaré pour {other}',
    ar: 'رقم الضمان {nas} مصرَّح به أيضًا لـ {other}',
  },
  noMatch: {
    fr: 'Aucun salarié ne correspond à « {search} ».',
    ar: 'لا يوجد أجير يطابق «{search}».',
  },
  noPayRecords: {
    fr: 'Aucun bulletin de paie dans ce dossier : aucune année à déclarer.',
    ar: 'لا توجد أي قسيمة أجر في هذا المجلد: لا سنة للتصريح بها.',
  },
  folderUnreachable: {
    fr: 'Le dossier {path} est injoignable : la révision reste à l’écran telle quelle. ({reason})',
    ar: 'تعذّر الوصول إلى المجلد {path}: تبقى المعاينة على الشاشة كما هي. ({reason})',
  },
  nasFixedBadge: { fr: 'corrigé', ar: 'مُصحَّح' },
  nasFixedTip: {
    fr: 'N° à >12 chiffres raccourci (clé CNAS vérifiée)',
    ar: 'رقم >12 رقمًا قُصّ تلقائيًا (التحقق بالمفتاح)',
  },
  paiesOnlyBadge: { fr: 'PAIES seul', ar: 'PAIES فقط' },
  reinclude: { fr: 'Réinclure dans la déclaration', ar: 'إعادة الإدراج في التصريح' },
  exclude: { fr: 'Exclure de la déclaration', ar: 'استبعاد من التصريح' },

  exportHeading: { fr: 'Exporter le pack', ar: 'تصدير الحزمة' },
  exportSummary: {
    fr: 'DAS {annee} — {employees}, {raisonSociale} ({matricule})',
    ar: '\u2066DAS {annee}\u2069 — {employees}، {raisonSociale} ({matricule})',
  },
  exportHint: {
    fr: 'Le pack est importé sur {platform} : la validation finale, le paiement et les fichiers officiels se font sur la plateforme.',
    ar: 'تُستورَد الحزمة على {platform}: التحقق النهائي والدفع والملفات الرسمية تتم على المنصة.',
  },
  exportErrorsTitle: { fr: "Corrigez ces erreurs d'abord", ar: 'صحّحوا هذه الأخطاء أولًا' },
  exportErrorsHint: {
    fr: 'Cliquez une erreur pour la corriger dans l’aperçu',
    ar: 'انقر الخطأ لتصحيحه في المعاينة',
  },
  exportWarnings: {
    fr: '⚠ Avertissements restants : {warnings} sur {employees} — sans bloquer l’export.',
    ar: '⚠ يبقى {warnings} على {employees} — لا تمنع التصدير.',
  },
  exportWarningsBack: { fr: 'Revoir les avertissements', ar: 'مراجعة التحذيرات' },
  leftOutTitle: {
    fr: 'Non déclarés : {employees} — {amount} DA de salaire hors de la déclaration',
    ar: 'غير مصرَّح بهم: {employees} — {amount} دج من الأجور خارج التصريح',
  },
  leftOutExcluded: { fr: 'exclu', ar: 'مستبعَد' },
  leftOutNoCnas: { fr: 'NO_CNAS', ar: 'NO_CNAS' },
  savedChanged: {
    fr: 'La déclaration a changé depuis l’enregistrement du fichier :',
    ar: 'تغيّر التصريح منذ حفظ الملف:',
  },
  saveAgain: { fr: 'Enregistrer à nouveau…', ar: 'الحفظ مرة أخرى…' },
  savedTitle: { fr: 'Pack enregistré', ar: 'تم حفظ الحزمة' },
  savedOpen: { fr: 'Ouvrez', ar: 'افتحوا' },
  savedStart: { fr: 'et lancez une déclaration', ar: 'وابدؤوا تصريحًا' },
  savedImport: {
    fr: "À l'étape « Salariés », importez ce fichier .quartalopack (zone d'import)",
    ar: 'في خطوة «الأجراء»، استوردوا ملف .quartalopack هذا (منطقة الاستيراد)',
  },
  savedPrefilled: {
    fr: 'Entreprise, salariés et salaires sont pré-remplis — vérifiez, payez, téléchargez',
    ar: 'الشركة والأجراء والأجور مُعبَّأة مسبقًا — تحقّقوا، ادفعوا، نزّلوا',
  },
  saveButton: { fr: 'Enregistrer le pack (.quartalopack)', ar: 'حفظ الحزمة (.quartalopack)' },
  saveBusy: { fr: 'Export…', ar: 'جارٍ التصدير…' },

  dasHint: {
    fr: 'Pour déposer la DAS vous-même sur le portail de la CNAS : deux fichiers au format de la caisse, écrits dans le même dossier.',
    ar: 'لإيداع التصريح بأنفسكم على بوابة CNAS: ملفان بصيغة الصندوق، يُكتبان في المجلد نفسه.',
  },
  dasButton: { fr: 'Fichiers CNAS (DAS) — D{yy}E / D{yy}S', ar: 'ملفات CNAS (DAS)' },
  dasBusy: { fr: 'Écriture des fichiers DAS…', ar: 'جارٍ كتابة ملفات DAS…' },
  dasErrorsTitle: {
    fr: 'Fichiers CNAS (DAS) — à corriger avant de pouvoir les écrire',
    ar: 'ملفات CNAS (DAS) — يجب التصحيح قبل إمكان كتابتها',
  },
  dasWarningsTitle: { fr: 'Fichiers CNAS (DAS) — avertissements', ar: 'ملفات CNAS (DAS) — تحذيرات' },
  dasPickHint: {
    fr: "Cliquez un point pour retrouver le salarié dans l'aperçu",
    ar: 'انقروا على بند للعثور على الأجير في المعاينة',
  },
  dasChanged: {
    fr: "La déclaration a changé depuis l'enregistrement des fichiers DAS — enregistrez-les à nouveau.",
    ar: 'تغيّر التصريح منذ حفظ ملفات DAS — احفظوها من جديد.',
  },
  dasRenamed: {
    fr: "Rien n'a été écrit : l'en-tête a été nommé {chosen} au lieu de {expected}. Le portail ne lit la paire que sous ses noms officiels, et le détail écrit à côté aurait remplacé celui d'une paire déjà déposée. Enregistrez sans changer le nom, dans un autre dossier pour garder l'ancienne paire.",
    ar: 'لم يُكتب أي شيء: سُمّي ملف الرأسية {chosen} بدلًا من {expected}. لا تقرأ البوابة الزوج إلا بأسمائه الرسمية، وكان ملف التفصيل المكتوب بجانبه سيحلّ محلّ تفصيل زوج سبق إيداعه. احفظوا دون تغيير الاسم، في مجلد آخر للاحتفاظ بالزوج القديم.',
  },
  dasSavedTitle: { fr: 'Fichiers DAS enregistrés', ar: 'تم حفظ ملفات DAS' },
  dasSavedHeader: { fr: 'En-tête', ar: 'الرأسية' },
  dasSavedDetail: { fr: 'Détail', ar: 'التفصيل' },
  dasPortalOpen: {
    fr: 'Sur le portail de télédéclaration de la CNAS, ouvrez le menu D.A.S',
    ar: 'على بوابة التصريح عن بُعد لـCNAS، افتحوا قائمة D.A.S',
  },
  dasPortalUpload: {
    fr: "Déposez les deux fichiers, l'en-tête et le détail, sans les renommer ni les modifier",
    ar: 'ارفعوا الملفين معًا، الرأسية والتفصيل، دون إعادة تسميتهما أو تعديلهما',
  },
  dasPortalKeep: {
    fr: 'Imprimez le récapitulatif, signez-le et gardez-le avec les fichiers',
    ar: 'اطبعوا الملخص ووقّعوه واحتفظوا به مع الملفين',
  },
  printButton: { fr: 'Imprimer le récapitulatif', ar: 'طباعة الملخص' },
  printFailed: { fr: "L'impression a échoué : {reason}", ar: 'تعذّرت الطباعة: {reason}' },
  printFailedUnknown: { fr: "L'impression a échoué.", ar: 'تعذّرت الطباعة.' },

  printTitle: {
    fr: 'Déclaration annuelle des salaires {annee} — récapitulatif',
    ar: 'التصريح السنوي بالأجور {annee} — ملخص',
  },
  printEmployer: { fr: 'Employeur', ar: 'المستخدم' },
  printMatricule: { fr: 'N° employeur', ar: 'رقم المستخدم' },
  printRaison: { fr: 'Raison sociale', ar: 'التسمية الاجتماعية' },
  printAdresse: { fr: 'Adresse', ar: 'العنوان' },
  printCentre: { fr: 'Centre payeur', ar: 'مركز الدفع' },
  printYear: { fr: 'Année', ar: 'السنة' },
  printType: { fr: 'Type de déclaration', ar: 'نوع التصريح' },
  printTypeN: { fr: 'N — normale', ar: 'N — عادي' },
  printTypeC: { fr: 'C — complémentaire', ar: 'C — تكميلي' },
  printEmployees: { fr: 'Salariés déclarés', ar: 'الأجراء المصرَّح بهم' },
  printColNumber: { fr: 'N°', ar: 'الرقم' },
  printColNas: { fr: 'N° SS', ar: 'رقم الضمان' },
  printColNom: { fr: 'Nom', ar: 'اللقب' },
  printColPrenom: { fr: 'Prénom', ar: 'الاسم' },
  printColBirth: { fr: 'Naissance', ar: 'الميلاد' },
  printColMonths: { fr: 'mois', ar: 'أشهر' },
  printColSalary: { fr: 'salaire', ar: 'الأجر' },
  printColYear: { fr: 'Année', ar: 'السنة' },
  printTotals: { fr: 'Totaux', ar: 'المجاميع' },
  printCount: { fr: 'Nombre de salariés', ar: 'عدد الأجراء' },
  printYearTotal: { fr: "Total de l'année", ar: 'مجموع السنة' },
  printCorrections: { fr: 'Corrections faites dans Quartalo', ar: 'تصحيحات أُجريت في Quartalo' },
  printNone: { fr: 'Aucune.', ar: 'لا شيء.' },
  printNoneExcluded: { fr: 'Aucun.', ar: 'لا أحد.' },
  printColMatricule: { fr: 'Matricule', ar: 'رقم التسجيل' },
  printColField: { fr: 'Champ', ar: 'الحقل' },
  printColBefore: { fr: 'Dans la paie', ar: 'في ملف الأجور' },
  printColAfter: { fr: 'Déclaré', ar: 'المصرَّح به' },
  printFieldNas: { fr: 'N° SS', ar: 'رقم الضمان' },
  printFieldNom: { fr: 'Nom', ar: 'اللقب' },
  printFieldPrenom: { fr: 'Prénom', ar: 'الاسم' },
  printFieldBirth: { fr: 'Date de naissance', ar: 'تاريخ الميلاد' },
  printExcluded: { fr: 'Salariés laissés hors de la déclaration', ar: 'الأجراء غير المصرَّح بهم' },
  printExcludedTotal: { fr: 'Salaire non déclaré', ar: 'الأجر غير المصرَّح به' },
  printColReason: { fr: 'Motif', ar: 'السبب' },
  printReasonExcluded: { fr: 'exclu à la main', ar: 'مستبعَد يدويًا' },
  printReasonNoCnas: { fr: 'non affilié (NO_CNAS)', ar: 'غير منتسب (NO_CNAS)' },
  printFiles: { fr: 'Fichiers enregistrés — empreintes SHA-256', ar: 'الملفات المحفوظة — بصمات SHA-256' },
  printColFile: { fr: 'Fichier', ar: 'الملف' },
  printColSha: { fr: 'SHA-256 du fichier tel qu’écrit', ar: 'بصمة SHA-256 للملف كما كُتب' },
  printFilePack: { fr: 'Pack', ar: 'الحزمة' },
  printFileDasHeader: { fr: 'DAS — en-tête', ar: 'DAS — الرأسية' },
  printFileDasDetail: { fr: 'DAS — détail', ar: 'DAS — التفصيل' },
  printPackSignature: {
    fr: 'Signature interne du pack (SHA-256 de son contenu, hors mise en forme)',
    ar: 'التوقيع الداخلي للحزمة (بصمة SHA-256 لمحتواها دون التنسيق)',
  },
  printNoSignature: {
    fr: 'Aucun fichier enregistré pour cette déclaration telle qu’imprimée.',
    ar: 'لم يُحفظ أي ملف لهذا التصريح كما هو مطبوع.',
  },
  printPage: { fr: 'page {n} / {count}', ar: 'الصفحة {n} / {count}' },
  printDate: { fr: 'Imprimé le {date}', ar: 'طُبع في {date}' },
  printStamp: { fr: "Cachet et signature de l'employeur", ar: 'ختم المستخدم وتوقيعه' },
  printStampPlace: { fr: 'Fait à ………………………… le ………………', ar: 'حُرّر بـ ………………………… في ………………' },
  cutDialogTitle: { fr: 'Une table de paie est incomplète', ar: 'جدول أجور ناقص' },
  cutDialogTable: {
    fr: '{table} : {read} enregistrements lus pour {announced} annoncés par son en-tête.',
    ar: '{table}: عدد التسجيلات المقروءة {read} من أصل {announced} أعلنتها ترويسته.',
  },
  cutDialogLastCut: { fr: 'Le dernier enregistrement est coupé.', ar: 'آخر تسجيل فيه مبتور.' },
  cutDialogQuestion: {
    fr: "Les salaires de la fin de l'année peuvent manquer. Relisez le dossier une fois la copie complète, ou confirmez que le dossier est complet tel quel.",
    ar: 'قد تنقص أجور آخر السنة. أعيدوا قراءة المجلد بعد اكتمال نسخه، أو أكّدوا أنه كامل على حاله.',
  },
  cutDialogConfirm: { fr: 'Le dossier est complet', ar: 'المجلد كامل' },
  cutDialogCancel: { fr: 'Annuler', ar: 'إلغاء' },
  pageRestarted: {
    fr: 'La page a dû être relancée après un incident : votre vérification est perdue, reprenez-la depuis le dossier de paie.',
    ar: 'أُعيد تشغيل الصفحة بعد عطل: ضاعت مراجعتكم، أعيدوها انطلاقًا من مجلد الأجور.',
  },
} as const satisfies Record<string, Bilingual>;

/** Key of a text in the bilingual table. */
export type TextKey = keyof typeof texts;

/** What the page puts in the native dialogs, which speak the page's language. */
export const DIALOG_TEXTS = {
  folderTitle: { fr: 'Choisir le dossier de paie', ar: 'اختيار مجلد الأجور' },
  packFilter: { fr: 'Pack Quartalo', ar: 'Pack Quartalo' },
  dasFilter: { fr: 'Fichiers DAS (CNAS)', ar: 'ملفات DAS (CNAS)' },
} as const satisfies Record<string, Bilingual>;

/** Texts that read the same in both languages. */
export const FIXED = {
  matriculePlaceholder: '10 chiffres',
  nasPlaceholder: '10 ou 12 chiffres',
  noCnasBadge: 'NO_CNAS',
  unknownName: '—',
  unknownMatricule: 'matricule ?',
} as const;
