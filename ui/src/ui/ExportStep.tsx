import { useRef, useState } from 'preact/hooks';
import { counted, fill, formatAmount } from '../domain';
import { Money } from './Money';
import { FIXED } from '../i18n/texts';
import { PLATFORM_URL } from '../platform/links';
import { useLang, useModels } from './context';
import { ExternalLink } from './ExternalLink';
import { AlreadyFiledNotice } from './AlreadyFiledNotice';
import { ComplementaryExport } from './ComplementaryExport';
import { DacReconciliation } from './DacReconciliation';
import { DasExport } from './DasExport';
import { IssueGroups } from './IssueGroups';
import { EmployeeTag, fillIsolated, withLtrExtension } from './Isolate';
import { PrintButton } from './PrintButton';
import { useFocusOnArrival } from './savedFocus';

/** `again`: after a save of this session; `filed`: a normal declaration of the year was filed before. */
function SaveButton({ again = false, filed = false }: { again?: boolean; filed?: boolean }) {
  const { wf } = useModels();
  const { t } = useLang();
  const busy = wf.busy.value;
  const label = again ? t('saveAgain') : filed ? t('saveNormalAgain') : withLtrExtension(t('saveButton'));
  return (
    <button
      type="button"
      class={again || filed ? 'btn btn-secondary' : 'btn btn-primary btn-large'}
      disabled={busy}
      onClick={() => void wf.exportPack()}
    >
      <span>{busy ? t('saveBusy') : label}</span>
    </button>
  );
}

function SavedPanel({ path }: { path: string }) {
  const { t } = useLang();
  const panel = useRef<HTMLElement>(null);
  useFocusOnArrival(panel);
  return (
    <section class="saved-panel" role="status" tabIndex={-1} ref={panel}>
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
      <div class="saved-again">
        <SaveButton again />
      </div>
    </section>
  );
}

/** The pack's own action: the errors that hold it back, the saved file, or the save button. */
function PackAction() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  const errors = wf.errors.value;
  if (errors.length > 0) {
    return (
      <IssueGroups
        tone="error"
        title={t('exportErrorsTitle')}
        hint={t('exportErrorsHint')}
        groups={wf.errorGroups.value}
        onPick={wf.pick}
      />
    );
  }
  const saved = wf.savedPath.value;
  const state = wf.saveState.value;
  if (saved !== null && state === 'saved') return <SavedPanel path={saved} />;
  const filed = filing.complementary.alreadyFiled.value !== null;
  return (
    <div class="pack-action" data-filed={filed ? 'true' : undefined}>
      <AlreadyFiledNotice />
      {saved !== null && state === 'changed' && (
        <p class="changed-note" role="status">
          {t('savedChanged')}{' '}
          <span class="mono" dir="ltr">
            {saved}
          </span>
        </p>
      )}
      <SaveButton filed={filed} />
    </div>
  );
}

/** How many warnings stand, with the way back to them. */
function WarningsLine() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const count = wf.warnings.value.length;
  if (count === 0) return null;
  const values = {
    warnings: counted(count, 'warning', lang),
    employees: counted(wf.warnEmpIdx.value.size, 'employee', lang),
  };
  return (
    <p class="export-warnings">
      <span>{fill(t('exportWarnings'), values)}</span>{' '}
      <button type="button" class="btn btn-secondary btn-small" onClick={() => wf.reviewWarnings()}>
        {t('exportWarningsBack')}
      </button>
    </p>
  );
}

/** Who the declaration leaves out, and the salary that goes with them. */
function LeftOutList() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const left = wf.leftOut.value;
  // Hundreds may be left out: the list is drawn only once opened.
  const [open, setOpen] = useState(false);
  if (left.length === 0) return null;
  const amount = wf.declaration.value.leftOutCent;
  return (
    <details class="left-out" onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary>
        {fillIsolated(t('leftOutTitle'), {
          employees: counted(left.length, 'employee', lang),
          amount: formatAmount(amount, lang),
        })}
      </summary>
      {open && (
        <ul>
          {left.map((l) => (
            <li key={l.index}>
              <span class="issue-tag" dir="ltr">
                <EmployeeTag employee={l.employee} />
              </span>{' '}
              <span class="badge badge-nocnas">
                {l.reason === 'noCnas' ? t('leftOutNoCnas') : t('leftOutExcluded')}
              </span>{' '}
              <Money cent={l.centimes} />
            </li>
          ))}
        </ul>
      )}
    </details>
  );
}

export function ExportStep() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const form = wf.form.value;
  const summary = fillIsolated(t('exportSummary'), {
    annee: wf.annee.value,
    employees: counted(wf.lines.value.length, 'employee', lang),
    raisonSociale: form.raisonSociale || FIXED.unknownName,
    matricule: form.matriculeEmployeur || FIXED.unknownMatricule,
  });
  const [hintBefore, hintAfter] = t('exportHint').split('{platform}');
  return (
    <section class="card" aria-labelledby="export-heading">
      <h2 id="export-heading" class="step-heading" tabIndex={-1}>
        {t('exportHeading')}
      </h2>
      <p class="lead export-summary">{summary}</p>
      <p class="hint">
        {hintBefore}
        <span dir="ltr">{PLATFORM_URL}</span>
        {hintAfter}
      </p>
      <WarningsLine />
      <LeftOutList />
      <DacReconciliation />
      <div class="export-actions">
        <PackAction />
        <DasExport />
      </div>
      <PrintButton />
      <ComplementaryExport />
      <div class="nav-row">
        <button type="button" class="btn btn-secondary" onClick={() => wf.goTo(1)}>
          <span class="arrow">←</span> {t('back')}
        </button>
      </div>
    </section>
  );
}
