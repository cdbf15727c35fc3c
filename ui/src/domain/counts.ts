// A count with its noun, agreeing as each language wants: French singular up
// to 1; Arabic with its dual and the forms that follow 3-10, 11-99 and the
// hundreds ("أجير واحد", "أجيران", "3 أجراء", "11 أجيرًا", "100 أجير").
import type { Lang } from './languages';

interface ArabicForms {
  /** 1, said without the number. */
  readonly one: string;
  /** 2, the dual, said without the number. */
  readonly two: string;
  /** After 3 to 10 (and 103…110): the plural. */
  readonly few: string;
  /** After 11 to 99 (and 111…199): the singular in the accusative. */
  readonly many: string;
  /** After 0, 100, 101, 102…: the singular. */
  readonly other: string;
}

interface NounForms {
  readonly fr: readonly [singular: string, plural: string];
  readonly ar: ArabicForms;
}

const NOUNS = {
  employee: {
    fr: ['salarié', 'salariés'],
    ar: { one: 'أجير واحد', two: 'أجيران', few: 'أجراء', many: 'أجيرًا', other: 'أجير' },
  },
  declared: {
    fr: ['salarié déclaré', 'salariés déclarés'],
    ar: {
      one: 'أجير واحد مصرَّح به',
      two: 'أجيران مصرَّح بهما',
      few: 'أجراء مصرَّح بهم',
      many: 'أجيرًا مصرَّحًا بهم',
      other: 'أجير مصرَّح بهم',
    },
  },
  warning: {
    fr: ['avertissement', 'avertissements'],
    ar: { one: 'تحذير واحد', two: 'تحذيران', few: 'تحذيرات', many: 'تحذيرًا', other: 'تحذير' },
  },
  excluded: {
    fr: ['exclu', 'exclus'],
    ar: { one: 'مستبعَد واحد', two: 'مستبعَدان', few: 'مستبعَدين', many: 'مستبعَدًا', other: 'مستبعَد' },
  },
  error: {
    fr: ['erreur', 'erreurs'],
    ar: { one: 'خطأ واحد', two: 'خطآن', few: 'أخطاء', many: 'خطأً', other: 'خطأ' },
  },
  correction: {
    fr: ['correction', 'corrections'],
    ar: { one: 'تصحيح واحد', two: 'تصحيحان', few: 'تصحيحات', many: 'تصحيحًا', other: 'تصحيح' },
  },
  name: {
    fr: ['nom', 'noms'],
    ar: { one: 'اسم واحد', two: 'اسمان', few: 'أسماء', many: 'اسمًا', other: 'اسم' },
  },
  guess: {
    fr: ['proposition devinée', 'propositions devinées'],
    ar: {
      one: 'اقتراح واحد مُخمَّن',
      two: 'اقتراحان مُخمَّنان',
      few: 'اقتراحات مُخمَّنة',
      many: 'اقتراحًا مُخمَّنًا',
      other: 'اقتراح مُخمَّن',
    },
  },
  day: {
    fr: ['jour', 'jours'],
    ar: { one: 'يوم واحد', two: 'يومان', few: 'أيام', many: 'يومًا', other: 'يوم' },
  },
  reusedMatricule: {
    fr: ['matricule repris par une autre personne', 'matricules repris par une autre personne'],
    ar: {
      one: 'رقم تسجيل واحد أُعيد استعماله لشخص آخر',
      two: 'رقما تسجيل أُعيد استعمالهما لشخصين آخرين',
      few: 'أرقام تسجيل أُعيد استعمالها لأشخاص آخرين',
      many: 'رقم تسجيل أُعيد استعمالها لأشخاص آخرين',
      other: 'رقم تسجيل أُعيد استعمالها لأشخاص آخرين',
    },
  },
  forgottenCorrection: {
    fr: ['correction déjà faite dans la paie, oubliée', 'corrections déjà faites dans la paie, oubliées'],
    ar: {
      one: 'تصحيح واحد أُنجز في الأجور، فأُهمل',
      two: 'تصحيحان أُنجزا في الأجور، فأُهملا',
      few: 'تصحيحات أُنجزت في الأجور، فأُهملت',
      many: 'تصحيحًا أُنجزت في الأجور، فأُهملت',
      other: 'تصحيح أُنجزت في الأجور، فأُهملت',
    },
  },
  slip: {
    fr: ['bulletin lu', 'bulletins lus'],
    ar: {
      one: 'قسيمة أجر واحدة مقروءة',
      two: 'قسيمتا أجر مقروءتان',
      few: 'قسائم أجر مقروءة',
      many: 'قسيمة أجر مقروءة',
      other: 'قسيمة أجر مقروءة',
    },
  },
} as const satisfies Record<string, NounForms>;

/** The nouns the page counts. */
export type CountedNoun = keyof typeof NOUNS;

/**
 * `n` and its noun in `lang`.
 *
 * @example counted(2, 'employee', 'ar') // "أجيران"
 * @example counted(34, 'declared', 'fr') // "34 salariés déclarés"
 */
export function counted(n: number, noun: CountedNoun, lang: Lang): string {
  const forms: NounForms = NOUNS[noun];
  if (lang === 'fr') return `${n} ${forms.fr[n <= 1 && n >= -1 ? 0 : 1]}`;
  const ar = forms.ar;
  if (n === 1) return ar.one;
  if (n === 2) return ar.two;
  const rest = Math.abs(n) % 100;
  if (Number.isInteger(n) && rest >= 3 && rest <= 10) return `${n} ${ar.few}`;
  if (Number.isInteger(n) && rest >= 11) return `${n} ${ar.many}`;
  return `${n} ${ar.other}`;
}
