import { action, createModel, effect, signal } from '@preact/signals';
import { DEFAULT_LANG, directionOf, langFromStored, type Lang } from '../domain';

/** Storage key of the persisted interface language. */
export const LANG_STORAGE_KEY = 'quartalo-lang';

/** The part of the web view's local storage this module uses. */
export type LangStorage = Pick<Storage, 'getItem' | 'setItem'>;

function readStored(storage: LangStorage | null): Lang {
  try {
    return langFromStored(storage?.getItem(LANG_STORAGE_KEY));
  } catch {
    // A storage that cannot be read leaves the page in French.
    return DEFAULT_LANG;
  }
}

/** Sets the root element's `lang` and `dir` for `lang`. */
export function applyLangTo(root: HTMLElement, lang: Lang): void {
  root.lang = lang;
  root.dir = directionOf(lang);
}

/** Where the language model reads, writes and shows the language. */
export interface LanguageEnv {
  readonly storage: LangStorage | null;
  readonly root: HTMLElement | null;
}

/** The interface language: read once from storage, written on change, mirrored onto the document. */
export const LanguageModel = createModel((env: LanguageEnv) => {
  const lang = signal<Lang>(readStored(env.storage));

  if (env.root) {
    const root = env.root;
    effect(() => applyLangTo(root, lang.value));
  }

  const setLang = action((next: Lang) => {
    if (next === lang.value) return;
    lang.value = next;
    try {
      env.storage?.setItem(LANG_STORAGE_KEY, next);
    } catch {
      // The change still holds for this run.
    }
  });

  return { lang, setLang };
});

/** An instance of the language model. */
export type Language = InstanceType<typeof LanguageModel>;
