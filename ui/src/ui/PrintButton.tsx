import { useEffect, useState } from 'preact/hooks';
import { fill } from '../domain';
import { useLang, useModels } from './context';

/** The event the window sends when printing failed, its detail the system's reason. */
export const PRINT_FAILED_EVENT = 'quartalo-print-failed';

/** The reason a print failed as the window said it, or null while no print has failed. */
function usePrintFailure(): [string | null, () => void] {
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    const failed = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      setFailure(typeof detail === 'string' ? detail : '');
    };
    window.addEventListener(PRINT_FAILED_EVENT, failed);
    return () => window.removeEventListener(PRINT_FAILED_EVENT, failed);
  }, []);
  return [failure, () => setFailure(null)];
}

/**
 * Opens the print dialog on the declaration's summary; offered while nothing
 * blocks the export. It stays usable after a cancelled dialog, and says so
 * when printing failed.
 */
export function PrintButton() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  const [failure, clearFailure] = usePrintFailure();
  if (wf.errors.value.length > 0) return null;
  return (
    <div class="print-row">
      <button
        type="button"
        class="btn btn-secondary"
        disabled={filing.printing.value || wf.lines.value.length === 0}
        onClick={() => {
          clearFailure();
          filing.startPrint();
        }}
      >
        {t('printButton')}
      </button>
      {failure !== null && (
        <p class="print-failed" role="alert">
          {failure === '' ? t('printFailedUnknown') : fill(t('printFailed'), { reason: failure })}
        </p>
      )}
    </div>
  );
}
