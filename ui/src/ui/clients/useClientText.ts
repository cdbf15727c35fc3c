import { clientCountText, clientText, type ClientTextKey } from '../../clients/texts';
import { useLang } from '../context';

/** The client file's texts in the current language. */
export function useClientText() {
  const { lang, rtl } = useLang();
  return {
    lang,
    rtl,
    ct: (key: ClientTextKey, values?: Record<string, string | number>) => clientText(lang, key, values),
    cc: (key: Parameters<typeof clientCountText>[1], n: number, values?: Record<string, string | number>) =>
      clientCountText(lang, key, n, values),
  };
}
