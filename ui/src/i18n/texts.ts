// Every text the page shows, in both languages. A missing Arabic (or French)
// form is a type error, so a new label cannot ship half-translated.

/** One text in both interface languages. */
export interface Bilingual {
  readonly fr: string;
  readonly ar: string;
}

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
  labelCentre: { fr: 'Centre payeur (optionnel)', ar: 'مركز الدفع (centre payeur — اختياري)' },
  labelRaison: { fr: 'Raison sociale', ar: 'التسمية الاجتماعية (raison sociale)' },
  labelAdresse: { fr: 'Adresse', ar: 'العنوان (adresse)' },
  yearHeading: { fr: 'Année de référence', ar: 'سنة المرجع (année)' },
  declaredCount: { fr: 'salariés déclarés', ar: 'أجيرًا مصرّحًا بهم' },
  salaryMass: { fr: 'masse salariale', ar: 'الكتلة الأجرية' },
  slipsRead: { fr: 'bulletins lus', ar: 'قسيمة أجر مقروءة' },
  noCnasExcluded: { fr: 'NO_CNAS exclus — cliquer pour inclure', ar: 'NO_CNAS مُستبعَدون — انقر للإدراج' },
  noCnasIncluded: { fr: 'NO_CNAS inclus — cliquer pour exclure', ar: 'NO_CNAS مُدرَجون — انقر للاستبعاد' },
  reviewErrorsTitle: { fr: 'À corriger avant de générer', ar: 'أخطاء يجب تصحيحها قبل التوليد' },
  reviewErrorsHint: {
    fr: 'Cliquez une erreur pour retrouver le salarié dans le tableau',
    ar: 'انقر الخطأ للعثور على الأجير في الجدول',
  },
  warningsTitle: { fr: 'Avertissements', ar: 'تحذيرات' },
  back: { fr: 'Retour', ar: 'رجوع' },
  continueExport: { fr: "Continuer vers l'export", ar: 'المواصلة إلى التصدير' },

  searchPlaceholder: { fr: 'Rechercher (nom, matricule, N° SS)…', ar: 'بحث (الاسم، الرقم، N° SS)…' },
  badOnlyToggle: { fr: '{count} en erreur {suffix}', ar: '{count} بأخطاء {suffix}' },
  badOnlySuffix: { fr: '— filtré', ar: '— مُرشَّح' },
  restoreExcluded: { fr: '{count} exclu(s) — rétablir', ar: '{count} مستبعَد — استرجاع' },
  colNas: { fr: 'N° SS', ar: '(N° SS) رقم الضمان' },
  colName: { fr: 'Nom / Prénom', ar: 'اللقب / الاسم' },
  colFonction: { fr: 'Fonction', ar: 'الوظيفة' },
  moreRows: {
    fr: '… et {n} autres salariés — utilisez la recherche',
    ar: '… و {n} أجيرًا آخرين — استخدموا البحث',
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
    fr: 'DAS {annee} — {count} salariés, {raisonSociale} ({matricule})',
    ar: 'DAS {annee} — {count} أجيرًا، {raisonSociale}',
  },
  exportHint: {
    fr: 'Le pack est importé sur {platform} : la validation finale, le paiement et les fichiers officiels se font sur la plateforme.',
    ar: 'تُستورَد الحزمة على {platform}: التحقق النهائي والدفع والملفات الرسمية تتم على المنصة.',
  },
  exportErrorsTitle: { fr: "Corrigez ces erreurs d'abord", ar: 'صحّحوا هذه الأخطاء أولًا' },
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
  pageRestarted: {
    fr: 'La page a dû être relancée après un incident : votre vérification est perdue, reprenez-la depuis le dossier de paie.',
    ar: 'أُعيد تشغيل الصفحة بعد عطل: ضاعت مراجعتكم، أعيدوها انطلاقًا من مجلد الأجور.',
  },
} as const satisfies Record<string, Bilingual>;

/** Key of a text in the bilingual table. */
export type TextKey = keyof typeof texts;

/** Texts that read the same in both languages. */
export const FIXED = {
  folderDialogTitle: 'Choisir le dossier de paie',
  packFilterName: 'Pack Quartalo',
  matriculePlaceholder: '10 chiffres',
  nasPlaceholder: '10 ou 12 chiffres',
  noCnasBadge: 'NO_CNAS',
  quarters: ['T1', 'T2', 'T3', 'T4'],
  monthsSuffix: 'm',
  currency: ' DA',
  unknownName: '—',
  unknownMatricule: 'matricule ?',
} as const;

/** Replaces each `{name}` in `template` by its value; unknown names stay as written. */
export function fill(template: string, values: Readonly<Record<string, string | number>>): string {
  return template.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}
