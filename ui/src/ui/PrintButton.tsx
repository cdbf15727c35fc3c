import { useLang, useModels } from './context';

/** Opens the print dialog on the declaration's summary; offered while nothing blocks the export. */
export function PrintButton() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  if (wf.errors.value.length > 0) return null;
  return (
    <div class="print-row">
      <button
        type="button"
        class="btn btn-secondary"
        disabled={filing.printing.value || wf.lines.value.length === 0}
        onClick={() => filing.startPrint()}
      >
        {t('printButton')}
      </button>
    </div>
  );
}
