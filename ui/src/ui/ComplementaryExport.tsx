import { useRef } from 'preact/hooks';
import { counted, dasYearDigits, fill, isolateLtr } from '../domain';
import type { ComplementaryOffer } from '../app/complementary';
import { dayText, hourText } from '../clients/texts';
import { useLang, useModels } from './context';
import { IssuePanel } from './IssuePanel';
import { EmployeeTag, fillIsolated, withLtrExtension } from './Isolate';
import { Money } from './Money';
import { useFocusOnArrival } from './savedFocus';

type Filed = Exclude<ComplementaryOffer, { state: 'unfiled' }>['filed'];

/** When and how the normal declaration was filed, and the SHA-256 of what it wrote (the detail, for a pair). */
function FiledLine({ filed }: { filed: Filed }) {
  const { t } = useLang();
  const sha = filed.files.at(-1)?.sha256 ?? '';
  const [before, after = ''] = t('complementaryFiled').split('{sha}');
  return (
    <p class="complementary-filed">
      {fillIsolated(before!, {
        date: isolateLtr(`${dayText(filed.at)} ${hourText(filed.at)}`),
        kind: filed.kind === 'pack' ? t('complementaryKindPack') : t('complementaryKindDas'),
      })}
      <bdi class="mono complementary-sha" dir="ltr">
        {sha}
      </bdi>
      {after}
    </p>
  );
}

function SavedPaths({ title, paths }: { title: string; paths: readonly string[] }) {
  const panel = useRef<HTMLElement>(null);
  useFocusOnArrival(panel);
  return (
    <section class="saved-panel" role="status" tabIndex={-1} ref={panel}>
      <p class="saved-title">✓ {title}</p>
      {paths.map((p) => (
        <p class="saved-path mono" dir="ltr" key={p}>
          {p}
        </p>
      ))}
    </section>
  );
}

/** The complementary declaration's files and its print, once there is something to add. */
function ComplementaryActions() {
  const { wf, filing } = useModels();
  const { t } = useLang();
  const c = filing.complementary;
  const busy = wf.busy.value;
  const packPath = c.pack.saveState.value === 'saved' ? c.pack.savedPath.value : null;
  const pair = c.das.dasSaved.value;
  const dasErrors = c.das.dasErrors.value;
  return (
    <div class="complementary-actions">
      {packPath !== null ? <SavedPaths title={t('complementaryPackSaved')} paths={[packPath]} /> : null}
      <button
        type="button"
        class={packPath !== null ? 'btn btn-secondary' : 'btn btn-primary btn-large'}
        disabled={busy}
        onClick={() => void filing.exportComplementaryPack()}
      >
        <span>
          {busy ? t('saveBusy') : packPath !== null ? t('saveAgain') : withLtrExtension(t('complementaryPackButton'))}
        </span>
      </button>
      <p class="hint">{t('complementaryDasHint')}</p>
      {dasErrors.length > 0 ? (
        <IssuePanel
          tone="error"
          title={t('dasErrorsTitle')}
          hint={t('dasPickHint')}
          issues={dasErrors}
          onPick={wf.pick}
        />
      ) : (
        <>
          {pair !== null && (
            <SavedPaths title={t('complementaryDasSaved')} paths={[pair.headerPath, pair.detailPath]} />
          )}
          <button
            type="button"
            class={pair !== null ? 'btn btn-secondary' : 'btn btn-primary das-button'}
            disabled={busy}
            onClick={() => void filing.exportComplementaryDas()}
          >
            <span>
              {busy
                ? t('dasBusy')
                : pair !== null
                  ? t('saveAgain')
                  : fill(t('complementaryDasButton'), { yy: dasYearDigits(wf.annee.value) })}
            </span>
          </button>
        </>
      )}
      <button
        type="button"
        class="btn btn-secondary"
        disabled={filing.printing.value}
        onClick={() => filing.startPrint('complementary')}
      >
        {t('complementaryPrintButton')}
      </button>
    </div>
  );
}

/**
 * The complementary declaration on the export step: why it is not offered,
 * that there is nothing to add, or who it holds and why, with its pack, its
 * DAS pair and its printed summary.
 */
export function ComplementaryExport() {
  const { wf, filing } = useModels();
  const { t, lang } = useLang();
  const offer = filing.complementary.offer.value;
  return (
    <section class="complementary" aria-labelledby="complementary-heading" data-state={offer.state}>
      <h3 id="complementary-heading" class="complementary-heading">
        {t('complementaryHeading')}
      </h3>
      {offer.state === 'unfiled' ? (
        <p class="why-not">{fillIsolated(t('complementaryUnfiled'), { annee: wf.annee.value })}</p>
      ) : (
        <>
          <FiledLine filed={offer.filed} />
          {offer.state === 'nothing' ? (
            <p class="complementary-nothing" role="status">
              {t('complementaryNothing')}
            </p>
          ) : (
            <>
              <p class="complementary-count">
                {fillIsolated(t('complementaryOffered'), {
                  employees: counted(offer.rows.length, 'employee', lang),
                  added: offer.added,
                  changed: offer.changed,
                })}
                {' · '}
                <span class="complementary-mass">
                  <Money cent={filing.complementary.declaration.value.yearTotalCent} />
                </span>
              </p>
              <ul class="complementary-rows">
                {offer.rows.map((row) => (
                  <li key={row.line.lineIndex} data-reason={row.reason}>
                    <span class="issue-tag" dir="ltr">
                      {row.employee ? <EmployeeTag employee={row.employee} /> : row.line.nom}
                    </span>{' '}
                    <span class={`badge badge-${row.reason}`}>
                      {row.reason === 'added' ? t('complementaryAdded') : t('complementaryChanged')}
                    </span>{' '}
                    <Money
                      cent={
                        row.line.t1SalaireCent +
                        row.line.t2SalaireCent +
                        row.line.t3SalaireCent +
                        row.line.t4SalaireCent
                      }
                    />
                  </li>
                ))}
              </ul>
              {wf.errors.value.length > 0 ? (
                <p class="why-not">{t('complementaryBlocked')}</p>
              ) : (
                <ComplementaryActions />
              )}
            </>
          )}
        </>
      )}
    </section>
  );
}
