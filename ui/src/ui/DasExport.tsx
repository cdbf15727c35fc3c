import { dasYearDigits, fill, type ValidationIssue } from '../domain';
import { useLang, useModels } from './context';
import { IssuePanel } from './IssuePanel';

function DasSavedPanel({ headerPath, detailPath }: { headerPath: string; detailPath: string }) {
  const { t } = useLang();
  return (
    <section class="saved-panel das-saved" role="status">
      <p class="saved-title">✓ {t('dasSavedTitle')}</p>
      <dl class="das-paths">
        <dt>{t('dasSavedHeader')}</dt>
        <dd>
          <span class="saved-path mono" dir="ltr">
            {headerPath}
          </span>
        </dd>
        <dt>{t('dasSavedDetail')}</dt>
        <dd>
          <span class="saved-path mono" dir="ltr">
            {detailPath}
          </span>
        </dd>
      </dl>
      <ol class="saved-steps">
        <li>{t('dasPortalOpen')}</li>
        <li>{t('dasPortalUpload')}</li>
        <li>{t('dasPortalKeep')}</li>
      </ol>
    </section>
  );
}

/**
 * The fund's file pair, beside the pack: offered only when neither the
 * declaration's rules nor the files' own checks find an error.
 */
export function DasExport() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  if (wf.errors.value.length > 0) return null;
  const errors = filing.dasErrors.value;
  const warnings = filing.dasWarnings.value;
  const saved = filing.dasSaved.value;
  const busy = wf.busy.value;
  const locate = (issue: ValidationIssue) => {
    wf.locate(issue);
    wf.goTo(1);
  };
  return (
    <section class="das-export" aria-label={t('dasButton').replace(/ — .*/, '')}>
      <p class="hint">{t('dasHint')}</p>
      {errors.length > 0 ? (
        <IssuePanel tone="error" title={t('dasErrorsTitle')} hint={t('dasPickHint')} issues={errors} onPick={locate} />
      ) : saved !== null ? (
        <DasSavedPanel headerPath={saved.headerPath} detailPath={saved.detailPath} />
      ) : (
        <>
          {filing.dasChanged.value && <p class="das-changed">{t('dasChanged')}</p>}
          <button type="button" class="btn btn-secondary btn-large das-button" disabled={busy} onClick={() => void filing.exportDas()}>
            <span>{busy ? t('dasBusy') : fill(t('dasButton'), { yy: dasYearDigits(wf.annee.value) })}</span>
          </button>
        </>
      )}
      {warnings.length > 0 && (
        <IssuePanel tone="warning" title={t('dasWarningsTitle')} hint={t('dasPickHint')} issues={warnings} onPick={locate} />
      )}
    </section>
  );
}
