import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DEFAULT_LANG, directionOf, langFromStored, LANGUAGES } from './languages';

describe('langFromStored', () => {
  it.each([
    ['ar', 'ar'],
    ['fr', 'fr'],
    ['AR', 'fr'],
    [' ar', 'fr'],
    ['', 'fr'],
    [null, 'fr'],
    [undefined, 'fr'],
  ] as const)('%o reads as %s', (stored, lang) => {
    expect(langFromStored(stored)).toBe(lang);
  });
});

describe('LANGUAGES', () => {
  it('starts with French, written left to right, and writes Arabic right to left', () => {
    expect(DEFAULT_LANG).toBe('fr');
    expect(LANGUAGES.map((l) => [l.code, l.label, directionOf(l.code)])).toEqual([
      ['fr', 'FR', 'ltr'],
      ['ar', 'ع', 'rtl'],
    ]);
  });

  // The page head sets the direction before any module loads, so it cannot
  // read the list: it must name every right-to-left language itself.
  it('agrees with the early script of the page head', () => {
    const html = readFileSync(resolve(import.meta.dirname, '../../index.html'), 'utf8');
    const script = /<script>([\s\S]*?)<\/script>/.exec(html)?.[1] ?? '';
    for (const { code, dir } of LANGUAGES) {
      if (dir === 'rtl') expect(script).toContain(`==="${code}"`);
    }
    expect(script).toContain('dir="rtl"');
  });
});
