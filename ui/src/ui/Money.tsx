import { formatAmount } from '../domain';
import { useLang } from './context';

/**
 * An amount and its unit: the number grouped for reading and kept left to
 * right, the unit after it in the interface language ("25 060 997,48 DA",
 * "25.060.997,48 دج" read from the right).
 */
export function Money({ cent, class: className = 'mono' }: { cent: number; class?: string }) {
  const { t, lang } = useLang();
  return (
    <>
      <b class={className} dir="ltr">
        {formatAmount(cent, lang)}
      </b>
      {'\u00a0'}
      {t('currencyUnit')}
    </>
  );
}
