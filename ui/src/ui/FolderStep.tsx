import { useLang, useModels } from './context';

export function FolderStep() {
  const { wf } = useModels();
  const { t } = useLang();
  const busy = wf.busy.value;
  const failedPath = wf.folderPath.value !== null && wf.scan.value === null && !busy ? wf.folderPath.value : null;
  return (
    <section class="card" aria-labelledby="folder-heading">
      <h2 id="folder-heading">{t('folderHeading')}</h2>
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
    </section>
  );
}
