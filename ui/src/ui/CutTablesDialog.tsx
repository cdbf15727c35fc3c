import { useEffect, useRef } from 'preact/hooks';
import { useLang, useModels } from './context';
import { fillIsolated } from './Isolate';

/**
 * Asks whether a folder with a cut table is complete all the same. Names each
 * table with the records read and announced; the user reads the folder again
 * or confirms, and until then the export stays blocked.
 */
export function CutTablesDialog() {
  const { wf } = useModels();
  const { t } = useLang();
  const open = wf.confirmingCut.value;
  const cuts = wf.cuts.value;
  const dialog = useRef<HTMLDialogElement>(null);

  useEffect(() => {
    const el = dialog.current;
    if (!el) return;
    if (open && !el.open) el.showModal();
    if (!open && el.open) el.close();
  }, [open]);

  return (
    <dialog ref={dialog} class="cut-dialog" aria-labelledby="cut-dialog-title" onClose={() => wf.askCutTables(false)}>
      {open && (
        <>
          <h2 id="cut-dialog-title">{t('cutDialogTitle')}</h2>
          <ul>
            {cuts.map((cut) => (
              <li key={cut.table}>
                {fillIsolated(t('cutDialogTable'), { table: cut.table, read: cut.read, announced: cut.announced })}
                {cut.lastCut && <> {t('cutDialogLastCut')}</>}
              </li>
            ))}
          </ul>
          <p>{t('cutDialogQuestion')}</p>
          <div class="cut-dialog-actions">
            <button
              type="button"
              class="btn btn-primary"
              disabled={wf.busy.value}
              onClick={() => void wf.rereadFolder()}
            >
              {t('rereadFolder')}
            </button>
            <button type="button" class="btn btn-secondary" onClick={() => wf.confirmCutTables()}>
              {t('cutDialogConfirm')}
            </button>
            <button type="button" class="btn btn-secondary" onClick={() => wf.askCutTables(false)}>
              {t('cutDialogCancel')}
            </button>
          </div>
        </>
      )}
    </dialog>
  );
}
