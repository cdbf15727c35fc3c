// The interface languages, once: their codes, the label of their button in
// the language switch and their writing direction. Everything that depends
// on the language (texts, the document's lang and dir, the switch, the
// printed summary) reads it from here.

/** One interface language. */
export interface Language {
  readonly code: string;
  /** What its button in the language switch shows. */
  readonly label: string;
  readonly dir: 'ltr' | 'rtl';
}

/** The languages in the order of the switch; the first is the default. */
export const LANGUAGES = [
  { code: 'fr', label: 'FR', dir: 'ltr' },
  { code: 'ar', label: 'ع', dir: 'rtl' },
] as const satisfies readonly Language[];

/** The code of an interface language. */
export type Lang = (typeof LANGUAGES)[number]['code'];

/** The language of a first run, and of any stored value that names no language. */
export const DEFAULT_LANG: Lang = LANGUAGES[0].code;

/** A text in every interface language; a missing form is a type error. */
export type Bilingual = Readonly<Record<Lang, string>>;

/** The writing direction of `lang`. */
export function directionOf(lang: Lang): 'ltr' | 'rtl' {
  return LANGUAGES.find((l) => l.code === lang)?.dir ?? 'ltr';
}

/**
 * The language a stored text names: only a language's exact code selects it;
 * anything else, a missing entry included, is the default.
 *
 * @example langFromStored('AR') // "fr"
 */
export function langFromStored(stored: string | null | undefined): Lang {
  return LANGUAGES.find((l) => l.code === stored)?.code ?? DEFAULT_LANG;
}
