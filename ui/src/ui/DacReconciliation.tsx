import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { DAC_FIELDS, fill, formatAmount, QUARTER_LABELS, quarterMasses, readDinars } from '../domain';
import { useLang, useModels } from './context';
import { useFocusRequest } from './focus';
import { fillIsolated } from './Isolate';
import { Money } from './Money';

/** One quarter's mass on the returns, typed in dinars as the accountant writes it. */
function DacInput({ quarter }: { quarter: number }) {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const stored = wf.dac.value[quarter] ?? null;
  // What the user types stays as typed while they are in the field; the stored value is its reading.
  const [draft, setDraft] = useState<string | null>(null);
  const unreadable = draft !== null && draft.trim() !== '' && readDinars(draft) === null;
  const label = QUARTER_LABELS[quarter]!;
  return (
    <span class="dac-input">
      <input
        type="text"
        inputMode="decimal"
        dir="ltr"
        class="mono"
        data-field={DAC_FIELDS[quarter]}
        aria-label={fill(t('dacFieldLabel'), { quarter: label })}
        aria-invalid={unreadable || undefined}
        placeholder={t('dacPlaceholder')}
        value={draft ?? (stored === null ? '' : formatAmount(stored, lang))}
        onInput={(ev) => {
          const text = ev.currentTarget.value;
          setDraft(text);
          wf.setDacQuarter(quarter, text.trim() === '' ? null : readDinars(text));
        }}
        onBlur={() => {
          if (!unreadable) setDraft(null);
        }}
        autocomplete="off"
        spellcheck={false}
      />
      {unreadable && <span class="field-note">{t('dacUnreadable')}</span>}
    </span>
  );
}

/** What the last import did. */
function ImportOutcome() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const outcome = wf.dacImport.value;
  if (outcome === null) return null;
  let body: ComponentChildren;
  if (outcome.kind === 'imported') {
    const quarters = outcome.quarters.map((q) => QUARTER_LABELS[q]).join(', ');
    body = <p>{fillIsolated(t('dacImported'), { quarters })}</p>;
  } else if (outcome.kind === 'empty') {
    body = <p>{t('dacImportEmpty')}</p>;
  } else if (outcome.kind === 'failed') {
    body = <p>{fillIsolated(t('dacImportFailed'), { reason: outcome.message })}</p>;
  } else {
    body = (
      <>
        <p>{t('dacImportRefused')}</p>
        <ul>
          {outcome.refused.map((r) => (
            <li key={r.line}>{lang === 'ar' ? r.messageAr : r.message}</li>
          ))}
        </ul>
      </>
    );
  }
  return (
    <div class="dac-outcome" role="status" data-kind={outcome.kind}>
      {body}
      <button type="button" class="btn btn-secondary btn-small" onClick={() => wf.dismissDacImport()}>
        {t('dacDismiss')}
      </button>
    </div>
  );
}

/**
 * The salary mass of each quarter on the year's contribution returns, beside
 * the declared one and their difference; a difference is also a warning.
 */
export function DacReconciliation() {
  const { wf, clients } = useModels();
  const { t } = useLang();
  const box = useRef<HTMLElement>(null);
  useFocusRequest(['dac'], (request) => {
    if (request.kind !== 'dac') return;
    const input = box.current?.querySelector<HTMLInputElement>(`[data-field="${request.field}"]`);
    input?.focus();
    input?.scrollIntoView({ block: 'center' });
  });
  const declared = quarterMasses(wf.lines.value);
  const dac = wf.dac.value;
  return (
    <section class="dac" aria-labelledby="dac-heading" ref={box}>
      <h3 id="dac-heading" class="dac-heading">
        {t('dacHeading')}
      </h3>
      <p class="hint">{fill(t('dacHint'), { annee: wf.annee.value })}</p>
      <table class="dac-table">
        <thead>
          <tr>
            <th scope="col">{t('dacQuarter')}</th>
            <th scope="col">{t('dacTyped')}</th>
            <th scope="col">{t('dacDeclared')}</th>
            <th scope="col">{t('dacDifference')}</th>
          </tr>
        </thead>
        <tbody>
          {declared.map((mass, q) => {
            const typed = dac[q] ?? null;
            const difference = typed === null ? null : mass - typed;
            return (
              <tr key={q} data-quarter={q + 1} data-differs={difference !== null && difference !== 0}>
                <th scope="row" class="mono">
                  {QUARTER_LABELS[q]}
                </th>
                <td>
                  <DacInput quarter={q} />
                </td>
                <td>
                  <Money cent={mass} />
                </td>
                <td class="dac-difference">{difference === null ? '—' : <Money cent={difference} />}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <div class="dac-actions">
        <button
          type="button"
          class="btn btn-secondary btn-small"
          disabled={wf.busy.value}
          onClick={() => void clients.importDac()}
        >
          {t('dacImport')}
        </button>
      </div>
      <ImportOutcome />
    </section>
  );
}
