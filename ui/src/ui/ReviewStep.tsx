import { counted, fill, fixPlaceOf } from '../domain';
import { Money } from './Money';
import type { EmployerField } from '../app/model';
import { scanTextIn } from '../i18n/scanTexts';
import { FIXED, type TextKey } from '../i18n/texts';
import { useLang, useModels } from './context';
import { EmployeeTable } from './table/EmployeeTable';
import { useFocusRequest } from './focus';
import { IssueGroups } from './IssueGroups';
import { WarningGroups } from './WarningGroups';
import { LatinNotice } from './latin/LatinNotice';

const FIELDS: readonly { field: EmployerField; label: TextKey; ltr?: boolean; placeholder?: string }[] = [
  { field: 'matriculeEmployeur', label: 'labelMatricule', ltr: true, placeholder: FIXED.matriculePlaceholder },
  { field: 'centrePayeur', label: 'labelCentre', ltr: true },
  { field: 'raisonSociale', label: 'labelRaison' },
  { field: 'adresse', label: 'labelAdresse' },
];

// Blanks inside a number the rules read as digits only.
const BLANK = /\s/;

function EmployerFields() {
  const { wf } = useModels();
  const { t } = useLang();
  const form = wf.form.value;
  const invalid = new Set(wf.employerErrors.value.map((issue) => issue.field));
  return (
    <div class="fields">
      {FIELDS.map(({ field, label, ltr, placeholder }) => {
        const bad = invalid.has(field);
        const spaced = bad && ltr === true && BLANK.test(form[field]);
        return (
          <label class="field" key={field}>
            <span class="field-label">{t(label)}</span>
            <input
              type="text"
              name={field}
              id={`field-${field}`}
              class={ltr ? 'mono' : undefined}
              dir={ltr ? 'ltr' : 'auto'}
              placeholder={placeholder}
              value={form[field]}
              aria-invalid={bad || undefined}
              aria-describedby={spaced ? `note-${field}` : undefined}
              onInput={(e) => wf.setField(field, e.currentTarget.value)}
              autocomplete="off"
              spellcheck={false}
            />
            {spaced && (
              <span class="field-note" id={`note-${field}`}>
                {t('digitsOnlyNote')}
              </span>
            )}
          </label>
        );
      })}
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
  const busy = wf.busy.value;
  return (
    <section class="card" aria-labelledby="employer-heading">
      <div class="card-head">
        <h2 id="employer-heading" class="step-heading" tabIndex={-1}>
          {t('employerHeading')}
        </h2>
        <div class="card-actions">
          <button
            type="button"
            class="btn btn-secondary btn-small"
            disabled={busy}
            onClick={() => void wf.rereadFolder()}
          >
            {t('rereadFolder')}
          </button>
          <button type="button" class="btn btn-secondary btn-small" onClick={() => wf.goTo(0)}>
            {t('changeFolder')}
          </button>
        </div>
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
  const { t } = useLang();
  const annee = wf.annee.value;
  const years = wf.scan.value?.years ?? [];
  if (years.length === 0) {
    return (
      <p class="year-chips no-years" id="year-chips">
        {t('noPayRecords')}
      </p>
    );
  }
  return (
    <div class="year-chips" id="year-chips">
      {years.map((year) => (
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
  const { t, lang } = useLang();
  const included = wf.includeNoCnas.value;
  return (
    <div class="summary">
      <span class="chip">{counted(wf.lines.value.length, 'declared', lang)}</span>
      <span class="chip">
        {t('salaryMass')} <Money cent={wf.mass.value} />
      </span>
      <span class="chip">{counted(wf.scan.value?.stats.paiesRecords ?? 0, 'slip', lang)}</span>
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

// Errors the program cannot mend: the payroll itself must be corrected and read again.
function ReviewErrors() {
  const { wf } = useModels();
  const { t } = useLang();
  const errors = wf.errors.value;
  if (errors.length === 0) return null;
  const fromPayroll = errors.some((issue) => fixPlaceOf(issue.code) === 'payroll');
  return (
    <IssueGroups
      tone="error"
      title={t('reviewErrorsTitle')}
      hint={t('reviewErrorsHint')}
      groups={wf.errorGroups.value}
      onPick={wf.pick}
    >
      {fromPayroll && (
        <div class="panel-action">
          <span>{t('rereadHint')}</span>
          <button
            type="button"
            class="btn btn-secondary btn-small"
            disabled={wf.busy.value}
            onClick={() => void wf.rereadFolder()}
          >
            {t('rereadFolder')}
          </button>
        </div>
      )}
    </IssueGroups>
  );
}

const EMPLOYER_FIELDS_AND_YEAR = ['field'] as const;

/** Serves the requests to focus an employer field or the year. */
function useFieldFocus() {
  useFocusRequest(EMPLOYER_FIELDS_AND_YEAR, (request) => {
    if (request.kind !== 'field') return;
    const target =
      request.field === 'annee'
        ? document.querySelector<HTMLElement>('#year-chips button')
        : document.getElementById(`field-${request.field}`);
    target?.scrollIntoView({ block: 'center' });
    target?.focus();
  });
}

function ReviewNav() {
  const { wf } = useModels();
  const { t } = useLang();
  const none = wf.lines.value.length === 0;
  return (
    <div class="nav-row">
      <button type="button" class="btn btn-secondary" onClick={() => wf.goTo(0)}>
        {t('back')}
      </button>
      <div class="nav-end">
        {none && (
          <span class="why-not" id="continue-why-not">
            {fill(t('continueWhyNot'), { annee: wf.annee.value })}
          </span>
        )}
        <button
          type="button"
          class="btn btn-primary"
          disabled={none}
          aria-describedby={none ? 'continue-why-not' : undefined}
          onClick={() => wf.goTo(2)}
        >
          {t('continueExport')} <span class="arrow">→</span>
        </button>
      </div>
    </div>
  );
}

export function ReviewStep() {
  const { t } = useLang();
  useFieldFocus();
  return (
    <>
      <EmployerCard />
      <section class="card" aria-labelledby="year-heading">
        <div class="card-head card-head-start">
          <h2 id="year-heading">{t('yearHeading')}</h2>
          <YearChips />
        </div>
        <SummaryChips />
        <LatinNotice />
        <ReviewErrors />
        <WarningGroups />
        <EmployeeTable />
        <ReviewNav />
      </section>
    </>
  );
}
