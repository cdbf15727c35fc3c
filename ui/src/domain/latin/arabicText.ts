// How an Arabic name is read for lookup: the same name typed with or without
// harakat, tatweel, hamza on its alef or a dotted final taa is one name.

/** Harakat, shadda, sukun, superscript alef and the Quranic marks, and tatweel. */
const MARKS_RE = /[\u0610-\u061a\u064b-\u065f\u0670\u06d6-\u06ed\u0640]/g;
const ALEF_RE = /[\u0622\u0623\u0625\u0671\u0672\u0673]/g;
const BLANKS_RE = /[\s\u00a0\u200c-\u200f\u202a-\u202e\u2066-\u2069\ufeff]+/g;
const ARABIC_LETTER_RE = /[\u0621-\u064a\u066e-\u06d3\u06fa-\u06ff\ufb50-\ufdfb\ufe70-\ufefc]/;

/** True when the text holds at least one Arabic letter. */
export function hasArabicLetter(text: string): boolean {
  return ARABIC_LETTER_RE.test(text);
}

/**
 * The name as written, tidied: compatibility forms (presentation forms)
 * decomposed, marks and tatweel removed, direction controls and runs of
 * blanks turned into single spaces, trimmed. Letters are kept as typed.
 *
 * @example tidyArabic(' مُحَمَّـــد  ') // "محمد"
 */
export function tidyArabic(text: string): string {
  return text.normalize('NFKC').replace(MARKS_RE, '').replace(BLANKS_RE, ' ').trim();
}

/**
 * The words of a name with the variants that do not change it folded:
 * أ إ آ ٱ → ا, ى → ي, ة → ه, ؤ → و, ئ → ي, Persian kaf and yeh → ك ي.
 */
export function foldArabicWords(text: string): string[] {
  const tidy = tidyArabic(text)
    .replace(ALEF_RE, '\u0627')
    .replace(/\u0649/g, '\u064a')
    .replace(/\u0629/g, '\u0647')
    .replace(/\u0624/g, '\u0648')
    .replace(/\u0626/g, '\u064a')
    .replace(/\u06a9/g, '\u0643')
    .replace(/\u06cc/g, '\u064a');
  return tidy === '' ? [] : tidy.split(' ');
}

/**
 * The key under which a name is looked up and learned: its folded words
 * joined without spaces, so "عبد القادر" and "عبدالقادر" are one name.
 *
 * @example arabicNameKey('عَبْد الْقَادِر') === arabicNameKey('عبدالقادر') // true
 */
export function arabicNameKey(text: string): string {
  return foldArabicWords(text).join('');
}
