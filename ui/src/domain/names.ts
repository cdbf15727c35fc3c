// Names folded to plain Latin letters, as the fund's files take them.
import { isPrintableAscii, trimText } from './format';

const COMBINING_MARKS_RE = /[\u0300-\u036f]/g;
const LIGATURE_OE_RE = /[œŒ]/g;
const LIGATURE_AE_RE = /[æÆ]/g;

/**
 * A name with its French accents and ligatures folded to plain Latin letters:
 * NFD, combining marks removed, œ/Œ → "oe", æ/Æ → "ae", trimmed.
 *
 * @example foldName(' Œdipe Éloïse ') // "oedipe Eloise"
 */
export function foldName(text: string): string {
  // Plain ASCII has nothing to decompose or replace; most names are.
  if (isPrintableAscii(text)) return trimText(text);
  const folded = text
    .normalize('NFD')
    .replace(COMBINING_MARKS_RE, '')
    .replace(LIGATURE_OE_RE, 'oe')
    .replace(LIGATURE_AE_RE, 'ae');
  return trimText(folded);
}
