import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { directionOf, type Lang } from '../domain';
import type { Language } from '../i18n/language';
import { texts, type TextKey } from '../i18n/texts';
import type { Workflow } from '../app/model';
import type { Filing } from '../app/filing';
import type { ClientModel } from '../clients/model';
import type { LatinNames } from '../app/latinNames';

/** The models the components draw from. */
export interface Models {
  readonly wf: Workflow;
  readonly language: Language;
  readonly filing: Filing;
  readonly clients: ClientModel;
  readonly names: LatinNames;
}

export const ModelsContext = createContext<Models | null>(null);

/** The page's models; only valid under the provider. */
export function useModels(): Models {
  const models = useContext(ModelsContext);
  if (!models) throw new Error('useModels outside ModelsContext');
  return models;
}

/** The language accessor: the current code, the text lookup and the writing direction. */
export interface LangAccess {
  readonly lang: Lang;
  readonly t: (key: TextKey) => string;
  readonly rtl: boolean;
}

/** Reads the current language, so the calling component redraws when it changes. */
export function useLang(): LangAccess {
  const lang = useModels().language.lang.value;
  return { lang, t: (key) => texts[key][lang], rtl: directionOf(lang) === 'rtl' };
}
