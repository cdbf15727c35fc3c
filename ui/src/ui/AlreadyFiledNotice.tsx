import { isolateLtr } from '../domain';
import { dayText, hourText } from '../clients/texts';
import { useLang, useModels } from './context';
import { fillIsolated } from './Isolate';

/**
 * Over a normal action, once the year's normal declaration was filed and the
 * one on screen differs from it: saving it again would replace the filed one,
 * where the fund expects the complementary declaration.
 */
export function AlreadyFiledNotice() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  const filed = filing.complementary.alreadyFiled.value;
  if (filed === null) return null;
  return (
    <p class="already-filed" role="note">
      {fillIsolated(t('alreadyFiledNotice'), {
        annee: wf.annee.value,
        date: isolateLtr(`${dayText(filed.at)} ${hourText(filed.at)}`),
      })}
    </p>
  );
}
