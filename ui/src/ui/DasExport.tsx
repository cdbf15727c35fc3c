import { useRef } from 'preact/hooks';
import { counted, dasYearDigits, fill, type ValidationIssue } from '../domain';
import { AlreadyFiledNotice } from './AlreadyFiledNotice';
import { useLang, useModels } from './context';
import { IssueGroups } from './IssueGroups';
import { IssuePanel } from './IssuePanel';
import { useFocusOnArrival } from './savedFocus';

/** `again`: after a save of this session; `filed`: a normal declaration of the year was filed before. */
function DasSaveButton({ again = false, filed = false }: { again?: boolean; filed?: boolean }) {
  const { wf, filing } = useModels();
  const { t } = useLang();
  const busy = wf.busy.value;
  const yy = dasYearDigits(wf.annee.value);
  const label = again ? t('saveAgain') : fill(t(filed ? 'dasNormalAgain' : 'dasButton'), { yy });
  return (
    <button
      type="button"
      class={again || filed ? 'btn btn-secondary' : 'btn btn-secondary btn-large das-button'}
      disabled={busy}
      onClick={() => void filing.exportDas()}
    >
      <span>{busy ? t('dasBusy') : label}</span>
    </button>
  );
}

function DasSavedPanel({ headerPath, detailPath }: { headerPath: string; detailPath: string }) {
  const { t } = useLang();
  const panel = useRef<HTMLElement>(null);
  useFocusOnArrival(panel);
  return (
    <section class="saved-panel das-saved" role="status" tabIndex={-1} ref={panel}>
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
      <div class="saved-again">
        <DasSaveButton again />
      </div>
    </section>
  );
}

/** Why nothing was written after the header was renamed in the dialog. */
function RenamedHeader({ expected, chosen }: { expected: string; chosen: string }) {
  const { t } = useLang();
  const [before, between, after] = t('dasRenamed').split(/\{chosen\}|\{expected\}/);
  return (
    <p class="das-renamed" role="alert">
      {before}
      <bdi class="mono" dir="ltr">
        {chosen}
      </bdi>
      {between}
      <bdi class="mono" dir="ltr">
        {expected}
      </bdi>
      {after}
    </p>
  );
}

/**
 * The fund's file pair, beside the pack: offered only when neither the
 * declaration's rules nor the files' own checks find an error.
 */
/** From the files' name errors to the list that gives every Latin form at once. */
function LatinNamesAction() {
  const { wf, names } = useModels();
  const { t, lang } = useLang();
  const left = names.left.value;
  if (left === 0) return null;
  return (
    <div class="panel-action">
      <span>{fill(t('latinNoticeLeft'), { left: counted(left, 'name', lang), total: names.total.value })}</span>
      <button
        type="button"
        class="btn btn-secondary btn-small"
        onClick={() => {
          wf.goTo(1);
          names.open(true);
        }}
      >
        {t('latinOpen')}
      </button>
    </div>
  );
}

export function DasExport() {
  const { wf, filing } = useModels();
  const { t, lang } = useLang();
  if (wf.errors.value.length > 0) return null;
  const errors = filing.dasErrors.value;
  const warnings = filing.dasWarnings.value;
  const saved = filing.dasSaved.value;
  const renamed = filing.renamedHeader.value;
  // An employer field, the year or an employee's row: wherever the issue is mended.
  const locate = (issue: ValidationIssue) => wf.pick(issue);
  return (
    <section class="das-export" aria-label={t('dasButton').replace(/ — .*/, '')}>
      <p class="hint">{t('dasHint')}</p>
      <AlreadyFiledNotice />
      {errors.length > 0 ? (
        <IssueGroups
          tone="error"
          id="das-errors"
          title={t('dasErrorsTitle')}
          hint={`${counted(errors.length, 'error', lang)} — ${t('dasPickHint')}`}
          groups={filing.dasErrorGroups.value}
          onPick={locate}
        >
          {errors.some((i) => i.code === 'DAS_NAME_NOT_LATIN') && <LatinNamesAction />}
        </IssueGroups>
      ) : saved !== null ? (
        <DasSavedPanel headerPath={saved.headerPath} detailPath={saved.detailPath} />
      ) : (
        <>
          {filing.dasChanged.value && <p class="das-changed">{t('dasChanged')}</p>}
          {renamed !== null && <RenamedHeader expected={renamed.expected} chosen={renamed.chosen} />}
          <DasSaveButton filed={filing.complementary.alreadyFiled.value !== null} />
        </>
      )}
      {warnings.length > 0 && (
        <IssuePanel
          tone="warning"
          title={t('dasWarningsTitle')}
          hint={t('dasPickHint')}
          issues={warnings}
          onPick={locate}
        />
      )}
    </section>
  );
}
