import { FIXED } from '../i18n/texts';
import { PLATFORM_URL } from '../platform/links';
import { useLang, useModels } from './context';
import { ExternalLink } from './ExternalLink';
import { DasExport } from './DasExport';
import { IssuePanel } from './IssuePanel';
import { PrintButton } from './PrintButton';
import { fillIsolated, withLtrExtension } from './Isolate';

function SavedPanel({ path }: { path: string }) {
  const { t } = useLang();
  return (
    <section class="saved-panel" role="status">
      <p class="saved-title">✓ {t('savedTitle')}</p>
      <p class="saved-path mono" dir="ltr">
        {path}
      </p>
      <ol class="saved-steps">
        <li>
          {t('savedOpen')} <ExternalLink href={PLATFORM_URL}>{PLATFORM_URL}</ExternalLink> {t('savedStart')}
        </li>
        <li>{withLtrExtension(t('savedImport'))}</li>
        <li>{t('savedPrefilled')}</li>
      </ol>
    </section>
  );
}

function ExportAction() {
  const { wf } = useModels();
  const { t } = useLang();
  const errors = wf.errors.value;
  if (errors.length > 0) {
    return <IssuePanel tone="error" title={t('exportErrorsTitle')} issues={errors} />;
  }
  const saved = wf.savedPath.value;
  if (saved !== null) return <SavedPanel path={saved} />;
  const busy = wf.busy.value;
  return (
    <button type="button" class="btn btn-primary btn-large" disabled={busy} onClick={() => void wf.exportPack()}>
      <span>{busy ? t('saveBusy') : withLtrExtension(t('saveButton'))}</span>
    </button>
  );
}

export function ExportStep() {
  const { wf } = useModels();
  const { t } = useLang();
  const form = wf.form.value;
  const summary = fillIsolated(t('exportSummary'), {
    annee: wf.annee.value,
    count: wf.lines.value.length,
    raisonSociale: form.raisonSociale || FIXED.unknownName,
    matricule: form.matriculeEmployeur || FIXED.unknownMatricule,
  });
  const [hintBefore, hintAfter] = t('exportHint').split('{platform}');
  return (
    <section class="card" aria-labelledby="export-heading">
      <h2 id="export-heading">{t('exportHeading')}</h2>
      <p class="lead export-summary">{summary}</p>
      <p class="hint">
        {hintBefore}
        <span dir="ltr">{PLATFORM_URL}</span>
        {hintAfter}
      </p>
      <ExportAction />
      <DasExport />
      <PrintButton />
      <div class="nav-row">
        <button type="button" class="btn btn-secondary" onClick={() => wf.goTo(1)}>
          <span class="arrow">←</span> {t('back')}
        </button>
      </div>
    </section>
  );
}
