// Birth dates as the user sees and types them: always jj/mm/aaaa on screen,
// whatever form the payroll stored, and a day or month typed with one digit
// ("1/3/1980") taken as the date it plainly is.

const ISO = /^(\d{4})-(\d{2})-(\d{2})$/;
const PACKED = /^(\d{2})(\d{2})(\d{4})$/;
const SHORT = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;

/** A stored birth date in the form the field shows and asks for (jj/mm/aaaa); other texts as they are. */
export function birthDateShown(text: string): string {
  const t = text.trim();
  const iso = ISO.exec(t);
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const packed = PACKED.exec(t);
  if (packed) return `${packed[1]}/${packed[2]}/${packed[3]}`;
  return text;
}

/** A typed birth date with its day and month on two digits; a text that is not a date stays as typed. */
export function birthDateTyped(text: string): string {
  const short = SHORT.exec(text.trim());
  if (!short) return text;
  return `${short[1]!.padStart(2, '0')}/${short[2]!.padStart(2, '0')}/${short[3]}`;
}
