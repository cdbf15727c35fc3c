import { useLang, useModels } from './context';
import { ClientsPanel } from './clients/ClientsPanel';

export function FolderStep() {
  const { wf } = useModels();
  const { t } = useLang();
  const busy = wf.busy.value;
  const failedPath = wf.folderPath.value !== null && wf.scan.value === null && !busy ? wf.folderPath.value : null;
  const inHand = wf.scan.value !== null ? wf.choicesFolder.value : null;
  return (
    <section class="card" aria-labelledby="folder-heading">
      <h2 id="folder-heading" class="step-heading" tabIndex={-1}>
        {t('folderHeading')}
      </h2>
      <p class="lead">{t('folderIntro')}</p>
      <button type="button" class="btn btn-primary btn-large" disabled={busy} onClick={() => void wf.pickFolder()}>
        {busy ? t('folderBusy') : t('folderButton')}
      </button>
      <p class="hint">{t('folderHint')}</p>
      {failedPath !== null && (
        <p class="path" dir="ltr">
          {failedPath}
        </p>
      )}
      {inHand !== null && !busy && (
        <div class="nav-row">
          <button type="button" class="btn btn-secondary" onClick={() => wf.goTo(1)}>
            <span class="arrow">←</span> {t('backToReview')}
          </button>
          <span class="path muted" dir="ltr">
            {inHand}
          </span>
        </div>
      )}
      <ClientsPanel />
    </section>
  );
}
