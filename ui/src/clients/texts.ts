// The client file's texts, in both languages.
import { counted, pad2, type Bilingual, type CountedNoun, type Lang } from '../domain';

/** What the client file puts in the native dialogs, which speak the page's language. */
export const CLIENT_DIALOG_TEXTS = {
  backupFilter: { fr: 'Sauvegarde client Quartalo', ar: 'نسخة احتياطية لزبون Quartalo' },
  importTitle: { fr: 'Choisir une sauvegarde de client', ar: 'اختيار نسخة احتياطية لزبون' },
  rootTitle: {
    fr: 'Choisir le dossier qui contient les dossiers de paie',
    ar: 'اختيار المجلد الذي يحتوي على مجلدات الأجور',
  },
  dacTitle: {
    fr: 'Choisir le fichier des DAC (période ; masse salariale)',
    ar: 'اختيار ملف تصريحات DAC (الفترة ؛ الكتلة الأجرية)',
  },
} as const satisfies Record<string, Bilingual>;

export const clientTexts = {
  recentHeading: { fr: 'Clients récents', ar: 'الزبائن الأخيرون' },
  reopen: { fr: 'Ouvrir', ar: 'فتح' },
  folderMissing: { fr: 'Dossier introuvable', ar: 'المجلد غير موجود' },
  pickNewPlace: { fr: 'Choisir son nouvel emplacement…', ar: 'اختيار موقعه الجديد…' },
  campaignButton: { fr: 'Campagne DAS', ar: 'حملة DAS' },
  campaignHeading: { fr: 'Campagne', ar: 'حملة' },
  backToFolder: { fr: 'Retour au dossier', ar: 'الرجوع إلى المجلد' },
  addFolder: { fr: 'Ajouter un dossier…', ar: 'إضافة مجلد…' },
  addRoot: { fr: 'Ajouter tous les dossiers d’une racine…', ar: 'إضافة كل مجلدات جذر…' },
  importBackup: { fr: 'Importer une sauvegarde…', ar: 'استيراد نسخة احتياطية…' },
  exportBackup: { fr: 'Sauvegarder', ar: 'حفظ نسخة' },
  colClient: { fr: 'Client', ar: 'الزبون' },
  colEmployer: { fr: 'N° employeur', ar: 'رقم المستخدم' },
  colState: { fr: 'État', ar: 'الحالة' },
  colYear: { fr: 'Année', ar: 'السنة' },
  stateUnread: { fr: 'pas encore lu', ar: 'لم يُقرأ بعد' },
  stateReady: { fr: 'prêt', ar: 'جاهز' },
  statePack: { fr: 'pack enregistré le {d}', ar: 'حُفظت الحزمة في {d}' },
  stateDas: { fr: 'fichiers DAS écrits le {d}', ar: 'كُتبت ملفات DAS في {d}' },
  statePrint: { fr: 'imprimé le {d}', ar: 'طُبع في {d}' },
  // {n} in the counted texts is the count with its noun (clientCountText).
  daysLeft: { fr: 'J-{count} avant le 31 janvier {y}', ar: 'بقي {n} قبل 31 جانفي {y}' },
  daysPassed: { fr: 'Échéance du 31 janvier {y} dépassée de {n}', ar: 'مضى {n} على أجل 31 جانفي {y}' },
  noClients: {
    fr: 'Aucun client encore : chaque dossier lu s’ajoute ici.',
    ar: 'لا يوجد زبون بعد: كل مجلد يُقرأ يُضاف هنا.',
  },
  // {corrections} is the count with its noun; {done} agrees with it in French.
  restored: { fr: '{corrections} du {d} à {h} {done}', ar: 'استُرجع {corrections} بتاريخ {d} على الساعة {h}' },
  carried: {
    fr: '{n} noms et numéros saisis pour {y} proposés',
    ar: 'يُقترح {n} اسمًا ورقمًا أُدخلت لسنة {y}',
  },
  carriedRefused: {
    fr: '{n} : rien repris',
    ar: '{n}: لم يُسترجع شيء',
  },
  applyOffers: { fr: 'Reprendre', ar: 'استرجاع' },
  ignoreOffers: { fr: 'Ignorer', ar: 'تجاهل' },
  seeCorrections: { fr: 'Voir', ar: 'عرض' },
  hideCorrections: { fr: 'Masquer', ar: 'إخفاء' },
  discardCorrections: { fr: 'Abandonner ces corrections', ar: 'التخلي عن هذه التصحيحات' },
  doneCorrections: {
    fr: '{n}',
    ar: '{n}',
  },
  conflictsTitle: {
    fr: '{n} à confirmer : la paie a changé depuis',
    ar: '{n} للتأكيد: تغيّرت الأجور منذ ذلك',
  },
  conflictLine: {
    fr: 'saisi {v} · paie alors {a} · paie maintenant {b}',
    ar: 'المُدخل {v} · الأجور آنذاك {a} · الأجور الآن {b}',
  },
  keepMine: { fr: 'Garder ma correction', ar: 'الإبقاء على تصحيحي' },
  takePayroll: { fr: 'Prendre la paie', ar: 'اعتماد الأجور' },
  fieldNas: { fr: 'N° SS', ar: 'رقم الضمان' },
  fieldNom: { fr: 'Nom', ar: 'اللقب' },
  fieldPrenom: { fr: 'Prénom', ar: 'الاسم' },
  fieldNaissance: { fr: 'Naissance', ar: 'تاريخ الميلاد' },
  fieldEntree: { fr: 'Entrée', ar: 'تاريخ الدخول' },
  writeFailed: {
    fr: 'Le fichier des clients n’a pas pu être écrit ; votre travail reste à l’écran. {e}',
    ar: 'تعذّرت كتابة ملف الزبائن؛ يبقى عملكم على الشاشة. {e}',
  },
  movedDamaged: {
    fr: 'Le fichier des clients était endommagé : il a été mis de côté ({p}) et un nouveau a été commencé.',
    ar: 'كان ملف الزبائن تالفًا: وُضع جانبًا ({p}) وبُدئ ملف جديد.',
  },
  movedNewer: {
    fr: 'Le fichier des clients vient d’une version plus récente : il a été mis de côté ({p}) et un nouveau a été commencé.',
    ar: 'ملف الزبائن من إصدار أحدث: وُضع جانبًا ({p}) وبُدئ ملف جديد.',
  },
  close: { fr: 'Fermer', ar: 'إغلاق' },
} satisfies Record<string, Bilingual>;

export type ClientTextKey = keyof typeof clientTexts;

/** A text with its {placeholders} filled. */
export function clientText(lang: Lang, key: ClientTextKey, values: Record<string, string | number> = {}): string {
  return clientTexts[key][lang].replace(/\{(\w+)\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  );
}

/** The texts that begin with a count, and the noun each one counts. */
const COUNTED_NOUN = {
  daysLeft: 'day',
  daysPassed: 'day',
  carriedRefused: 'reusedMatricule',
  doneCorrections: 'forgottenCorrection',
  conflictsTitle: 'correction',
} as const satisfies Partial<Record<ClientTextKey, CountedNoun>>;

/** A text that begins with a count: {n} becomes the count with its noun agreeing, {count} the bare number. */
export function clientCountText(
  lang: Lang,
  key: keyof typeof COUNTED_NOUN,
  n: number,
  values: Record<string, string | number> = {},
): string {
  return clientText(lang, key, { ...values, n: counted(n, COUNTED_NOUN[key], lang), count: n });
}

/** dd/mm/yyyy of a time, local. */
export function dayText(at: number): string {
  const d = new Date(at);
  return `${pad2(d.getDate())}/${pad2(d.getMonth() + 1)}/${d.getFullYear()}`;
}

/** hh:mm of a time, local. */
export function hourText(at: number): string {
  const d = new Date(at);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

export const FIELD_TEXT = {
  nas: 'fieldNas',
  nom: 'fieldNom',
  prenom: 'fieldPrenom',
  naissance: 'fieldNaissance',
  entree: 'fieldEntree',
} as const;
