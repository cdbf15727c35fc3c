import { describe, expect, it } from 'vitest';
import { LANG_STORAGE_KEY, LanguageModel, type LangStorage } from './language';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  const writes: [string, string][] = [];
  const storage: LangStorage = {
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => {
      writes.push([key, value]);
      data.set(key, value);
    },
  };
  return { storage, writes };
}

const failing: LangStorage = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('denied');
  },
};

describe('LanguageModel', () => {
  it('starts from the stored choice and writes only real changes', () => {
    const { storage, writes } = memoryStorage({ [LANG_STORAGE_KEY]: 'ar' });
    const model = new LanguageModel({ storage, root: null });
    expect(model.lang.value).toBe('ar');
    model.setLang('ar');
    expect(writes).toEqual([]);
    model.setLang('fr');
    model.setLang('fr');
    expect(writes).toEqual([[LANG_STORAGE_KEY, 'fr']]);
  });

  it('stays usable in French when the storage refuses reads and writes', () => {
    const model = new LanguageModel({ storage: failing, root: null });
    expect(model.lang.value).toBe('fr');
    model.setLang('ar');
    expect(model.lang.value).toBe('ar');
  });

  it('mirrors the language onto the root element, French included', () => {
    const root = { lang: '', dir: '' } as HTMLElement;
    const model = new LanguageModel({ storage: null, root });
    expect([root.lang, root.dir]).toEqual(['fr', 'ltr']);
    model.setLang('ar');
    expect([root.lang, root.dir]).toEqual(['ar', 'rtl']);
  });
});
