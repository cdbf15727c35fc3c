import { formatCentimes, type ValidationIssue } from '../domain';
import type { EmployerField } from '../app/model';
import { WARNINGS_SHOWN } from '../app/review';
import { scanTextIn } from '../i18n/scanTexts';
import { FIXED, type TextKey } from '../i18n/texts';
import { useLang, useModels } from './context';
import { EmployeeTable } from './EmployeeTable';
import { IssuePanel } from './IssuePanel';

const FIELDS: readonly { field: EmployerField; label: TextKey; ltr?: boolean; placeholder?: string }[] = [
  { field: 'matriculeEmployeur', label: 'labelMatricule', ltr: true, placeholder: FIXED.matriculePlaceholder },
  { field: 'centrePayeur', label: 'labelCentre', ltr: true },
  { field: 'raisonSociale', label: 'labelRaison' },
  { field: 'adresse', label: 'labelAdresse' },
];

function EmployerFields() {
  const { wf } = useModels();
  const { t } = useLang();
  const form = wf.form.value;
  return (
    <div class="fields">
      {FIELDS.map(({ field, label, ltr, placeholder }) => (
        <label class="field" key={field}>
          <span class="field-label">{t(label)}</span>
          <input
            type="text"
            name={field}
            class={ltr ? 'mono' : undefined}
            dir={ltr ? 'ltr' : 'auto'}
            placeholder={placeholder}
            value={form[field]}
            onInput={(e) => wf.setField(field, e.currentTarget.value)}
            autocomplete="off"
            spellcheck={false}
          />
        </label>
      ))}
    </div>
  );
}

function ScanWarnings() {
  const { wf } = useModels();
  const { lang } = useLang();
  const warnings = wf.scan.value?.warnings ?? [];
  if (warnings.length === 0) return null;
  return (
    <ul class="scan-warnings">
      {warnings.map((text, i) => (
        <li key={i}>
          ⚠ <bdi>{scanTextIn(lang, text)}</bdi>
        </li>
      ))}
    </ul>
  );
}

function EmployerCard() {
  const { wf } = useModels();
  const { t } = useLang();
  return (
    <section class="card" aria-labelledby="employer-heading">
      <div class="card-head">
        <h2 id="employer-heading">{t('employerHeading')}</h2>
        <button type="button" class="btn btn-secondary btn-small" onClick={() => wf.goTo(0)}>
          {t('changeFolder')}
        </button>
      </div>
      <p class="path muted" dir="ltr">
        {wf.folderPath.value}
      </p>
      <EmployerFields />
      <ScanWarnings />
    </section>
  );
}

function YearChips() {
  const { wf } = useModels();
  const annee = wf.annee.value;
  return (
    <div class="year-chips">
      {(wf.scan.value?.years ?? []).map((year) => (
        <button
          type="button"
          key={year}
          class="chip-year"
          aria-pressed={year === annee}
          data-selected={year === annee}
          onClick={() => wf.setYear(year)}
        >
          {year}
        </button>
      ))}
    </div>
  );
}

function SummaryChips() {
  const { wf } = useModels();
  const { t } = useLang();
  const included = wf.includeNoCnas.value;
  return (
    <div class="summary">
      <span class="chip">
        {wf.lines.value.length} {t('declaredCount')}
      </span>
      <span class="chip">
        {t('salaryMass')}{' '}
        <b class="mono" dir="ltr">
          {formatCentimes(wf.mass.value)}
          {FIXED.currency}
        </b>
      </span>
      <span class="chip">
        {wf.scan.value?.stats.paiesRecords ?? 0} {t('slipsRead')}
      </span>
      {wf.hasNoCnas.value && (
        <button
          type="button"
          class="chip chip-nocnas"
          aria-pressed={included}
          data-on={included}
          onClick={() => wf.toggleNoCnas()}
        >
          {t(included ? 'noCnasIncluded' : 'noCnasExcluded')}
        </button>
      )}
    </div>
  );
}

// Brings the table into view after a locate, since the panels can push it off screen.
function locateAndShow(wf: ReturnType<typeof useModels>['wf'], issue: ValidationIssue) {
  wf.locate(issue);
  document.getElementById('employee-table')?.scrollIntoView({ block: 'nearest' });
}

function ReviewErrors() {
  const { wf } = useModels();
  const { t } = useLang();
  const errors = wf.errors.value;
  if (errors.length === 0) return null;
  return (
    <IssuePanel
      tone="error"
      title={t('reviewErrorsTitle')}
      hint={t('reviewErrorsHint')}
      issues={errors}
      onPick={(issue) => locateAndShow(wf, issue)}
    />
  );
}

function ReviewWarnings() {
  const { wf } = useModels();
  const { t } = useLang();
  const warnings = wf.warnings.value;
  if (warnings.length === 0) return null;
  return (
    <IssuePanel
      tone="warning"
      title={t('warningsTitle')}
      issues={warnings.slice(0, WARNINGS_SHOWN)}
      onPick={(issue) => locateAndShow(wf, issue)}
    />
  );
}

function ReviewNav() {
  const { wf } = useModels();
  const { t } = useLang();
  return (
    <div class="nav-row">
      <button type="button" class="btn btn-secondary" onClick={() => wf.goTo(0)}>
        {t('back')}
      </button>
      <button
        type="button"
        class="btn btn-primary"
        disabled={wf.lines.value.length === 0}
        onClick={() => wf.goTo(2)}
      >
        {t('continueExport')} <span class="arrow">→</span>
      </button>
    </div>
  );
}

export function ReviewStep() {
  const { t } = useLang();
  return (
    <>
      <EmployerCard />
      <section class="card" aria-labelledby="year-heading">
        <div class="card-head card-head-start">
          <h2 id="year-heading">{t('yearHeading')}</h2>
          <YearChips />
        </div>
        <SummaryChips />
        <ReviewErrors />
        <ReviewWarnings />
        <EmployeeTable />
        <ReviewNav />
      </section>
    </>
  );
}
