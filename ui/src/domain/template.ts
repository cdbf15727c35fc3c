// The one filler of "{name}" placeholders, for the page's texts, the
// validation messages and the scan's texts alike. A template is cut once at
// its placeholders and filled in a single pass, so a value that itself holds
// braces (a hand-typed number, say) is written as it is and never filled again.

/** A template cut at its placeholders: texts[0] names[0] texts[1] … texts[n]. */
export interface Template {
  readonly texts: readonly string[];
  readonly names: readonly string[];
}

const PLACEHOLDER_RE = /\{(\w+)\}/g;

/** Cuts a template at its "{name}" placeholders. */
export function cutTemplate(template: string): Template {
  const texts: string[] = [];
  const names: string[] = [];
  let last = 0;
  for (const m of template.matchAll(PLACEHOLDER_RE)) {
    texts.push(template.slice(last, m.index));
    names.push(m[1] ?? '');
    last = m.index + m[0].length;
  }
  texts.push(template.slice(last));
  return { texts, names };
}

/**
 * Fills a cut template with what `valueFor` gives for each name. A name it
 * gives nothing for stays visible as "{name}" rather than vanishing.
 */
export function fillCut(template: Template, valueFor: (name: string) => string | undefined): string {
  const { texts, names } = template;
  let out = texts[0] ?? '';
  for (let i = 0; i < names.length; i++) {
    const name = names[i] ?? '';
    out += valueFor(name) ?? `{${name}}`;
    out += texts[i + 1] ?? '';
  }
  return out;
}

/** A value of `values` by name, own properties only, written as text. */
export function valueIn(values: Readonly<Record<string, string | number>>, name: string): string | undefined {
  return Object.hasOwn(values, name) ? String(values[name]) : undefined;
}

/**
 * Replaces each "{name}" of `template` by its value; unknown names stay as written.
 *
 * @example fill('{count} en erreur', { count: 3 }) // "3 en erreur"
 */
export function fill(template: string, values: Readonly<Record<string, string | number>>): string {
  return fillCut(cutTemplate(template), (name) => valueIn(values, name));
}
