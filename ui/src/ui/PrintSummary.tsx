import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { formatCentimes, pad2, QUARTER_LABELS, type Correction, type DeclarationSummary } from '../domain';
import { FIXED, type TextKey } from '../i18n/texts';
import { useLang, useModels } from './context';
import { fillIsolated } from './Isolate';

/** Width of the text on a portrait A4 page within the print margins (210 − 2 × 12 mm). */
const PORTRAIT_WIDTH_MM = 186;

const FIELD_LABELS: Record<string, TextKey> = {
  nas: 'printFieldNas',
  nom: 'printFieldNom',
  prenom: 'printFieldPrenom',
  dateNaissance: 'printFieldBirth',
};

function printedAt(now: Date): string {
  return `${pad2(now.getDate())}/${pad2(now.getMonth() + 1)}/${now.getFullYear()} ${pad2(now.getHours())}:${pad2(now.getMinutes())}`;
}

const Amount = ({ cent }: { cent: number }) => (
  <span class="num" dir="ltr">
    {formatCentimes(cent)}
  </span>
);

function EmployeeTable({ summary }: { summary: DeclarationSummary }) {
  const { t } = useLang();
  return (
    <table class="print-table print-employees-table">
      <thead>
        <tr>
          <th rowSpan={2}>{t('printColNumber')}</th>
          <th rowSpan={2}>{t('printColNas')}</th>
          <th rowSpan={2}>{t('printColNom')}</th>
          <th rowSpan={2}>{t('printColPrenom')}</th>
          <th rowSpan={2}>{t('printColBirth')}</th>
          {QUARTER_LABELS.map((q) => (
            <th key={q} colSpan={2} class="q-head">
              {q}
            </th>
          ))}
          <th rowSpan={2}>{t('printColYear')}</th>
        </tr>
        <tr>
          {QUARTER_LABELS.map((q) => [
            <th key={`${q}m`} class="sub">
              {t('printColMonths')}
            </th>,
            <th key={`${q}s`} class="sub">
              {t('printColSalary')}
            </th>,
          ])}
        </tr>
      </thead>
      <tbody>
        {summary.rows.map((row) => (
          <tr key={row.number}>
            <td class="num">{row.number}</td>
            <td>
              <span class="mono" dir="ltr">{row.nas}</span>
            </td>
            <td>
              <bdi>{row.nom}</bdi>
            </td>
            <td>
              <bdi>{row.prenom}</bdi>
            </td>
            <td>
              <span class="mono" dir="ltr">{row.dateNaissance}</span>
            </td>
            {row.quarters.map((q, k) => [
              <td key={`${k}m`} class="num">
                {q.months}
              </td>,
              <td key={`${k}s`} class="num">
                <Amount cent={q.salaireCent} />
              </td>,
            ])}
            <td class="num">
              <Amount cent={row.yearCent} />
            </td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <th colSpan={5}>
            {t('printTotals')} — {summary.count} {t('declaredCount')}
          </th>
          {summary.totalsCent.map((cent, k) => [
            <td key={`${k}m`} />,
            <td key={`${k}s`} class="num">
              <Amount cent={cent} />
            </td>,
          ])}
          <td class="num">
            <Amount cent={summary.yearTotalCent} />
          </td>
        </tr>
      </tfoot>
    </table>
  );
}

function Corrections({ corrections }: { corrections: readonly Correction[] }) {
  const { t } = useLang();
  if (corrections.length === 0) return <p>{t('printNone')}</p>;
  return (
    <table class="print-table">
      <thead>
        <tr>
          <th>{t('printColMatricule')}</th>
          <th>{t('printColField')}</th>
          <th>{t('printColBefore')}</th>
          <th>{t('printColAfter')}</th>
        </tr>
      </thead>
      <tbody>
        {corrections.map((c) => (
          <tr key={`${c.matricule}-${c.field}`}>
            <td>
              <span class="mono" dir="ltr">{c.matricule}</span>
            </td>
            <td>{FIELD_LABELS[c.field] ? t(FIELD_LABELS[c.field]!) : c.field}</td>
            <td>
              <span class="mono" dir="ltr">{c.before}</span>
            </td>
            <td>
              <span class="mono" dir="ltr">{c.after}</span>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Excluded({ summary }: { summary: DeclarationSummary }) {
  const { t } = useLang();
  if (summary.excluded.length === 0) return <p>{t('printNoneExcluded')}</p>;
  const left = summary.excluded.reduce((sum, e) => sum + e.salaireCent, 0);
  return (
    <table class="print-table">
      <thead>
        <tr>
          <th>{t('printColMatricule')}</th>
          <th>{t('printColNom')}</th>
          <th>{t('printColPrenom')}</th>
          <th>{t('printColYear')}</th>
        </tr>
      </thead>
      <tbody>
        {summary.excluded.map((e) => (
          <tr key={e.matricule}>
            <td>
              <span class="mono" dir="ltr">{e.matricule}</span>
            </td>
            <td>{e.nom}</td>
            <td>{e.prenom}</td>
            <td class="num">
              <Amount cent={e.salaireCent} />
            </td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <th colSpan={3}>{t('printExcludedTotal')}</th>
          <td class="num">
            <Amount cent={left} />
          </td>
        </tr>
      </tfoot>
    </table>
  );
}

function Summary({ summary, now }: { summary: DeclarationSummary; now: Date }) {
  const { t } = useLang();
  const e = summary.employer;
  const type = summary.typeDeclaration.toUpperCase() === 'C' ? t('printTypeC') : t('printTypeN');
  const fact = (label: TextKey, value: string, ltr = true) => (
    <tr>
      <th>{t(label)}</th>
      <td>
        {ltr ? (
          <span class="mono" dir="ltr">
            {value || FIXED.unknownName}
          </span>
        ) : (
          <span dir="auto">{value || FIXED.unknownName}</span>
        )}
      </td>
    </tr>
  );
  return (
    <>
      <section class="print-part">
        <h1>{fillIsolated(t('printTitle'), { annee: summary.annee })}</h1>
        <p class="print-date">{fillIsolated(t('printDate'), { date: printedAt(now) })}</p>
        <h2>{t('printEmployer')}</h2>
        <table class="print-facts">
          <tbody>
            {fact('printMatricule', e.matricule)}
            {fact('printRaison', e.raisonSociale, false)}
            {fact('printAdresse', e.adresse, false)}
            {fact('printCentre', e.centrePayeur)}
            {fact('printYear', String(summary.annee))}
            {fact('printType', type, false)}
          </tbody>
        </table>
        <h2>{t('printTotals')}</h2>
        <table class="print-table print-totals">
          <thead>
            <tr>
              {QUARTER_LABELS.map((q) => (
                <th key={q}>{q}</th>
              ))}
              <th>{t('printYearTotal')}</th>
              <th>{t('printCount')}</th>
            </tr>
          </thead>
          <tbody>
            <tr>
              {summary.totalsCent.map((cent, k) => (
                <td key={k} class="num">
                  <Amount cent={cent} />
                </td>
              ))}
              <td class="num">
                <Amount cent={summary.yearTotalCent} />
              </td>
              <td class="num">{summary.count}</td>
            </tr>
          </tbody>
        </table>
      </section>
      <section class="print-part print-employees" data-page="employees">
        <h2>{t('printEmployees')}</h2>
        <EmployeeTable summary={summary} />
      </section>
      <section class="print-part print-closing">
        <h2>{t('printCorrections')}</h2>
        <Corrections corrections={summary.corrections} />
        <h2>{t('printExcluded')}</h2>
        <Excluded summary={summary} />
        <h2>{t('printSignature')}</h2>
        {summary.signature ? (
          <p class="print-signature">
            <span class="mono" dir="ltr">
              {summary.signature}
            </span>
          </p>
        ) : (
          <p>{t('printNoSignature')}</p>
        )}
        <div class="print-stamp">
          <p class="print-stamp-title">{t('printStamp')}</p>
          <p class="print-stamp-place">{t('printStampPlace')}</p>
        </div>
        <p class="print-date">{fillIsolated(t('printDate'), { date: printedAt(now) })}</p>
      </section>
    </>
  );
}

/**
 * Ctrl+P (⌘P) prints the declaration's summary where the export step offers
 * it, and the page as it stands elsewhere; the window has no print menu.
 */
function usePrintShortcut(onPrint: () => boolean) {
  const handler = useRef(onPrint);
  handler.current = onPrint;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.key.toLowerCase() !== 'p') return;
      e.preventDefault();
      if (!handler.current()) window.print();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

/**
 * The printed summary. Built only while printing: it lays itself out unseen,
 * puts the employee table on landscape pages when it is wider than a portrait
 * page, opens the platform's print dialog and goes away once printing ends.
 */
export function PrintSummary() {
  const { wf, filing } = useModels();
  const summary = filing.summary.value;
  usePrintShortcut(() => {
    if (wf.screen.value !== 2 || wf.blocked.value || wf.lines.value.length === 0) return false;
    filing.startPrint();
    return true;
  });
  const root = useRef<HTMLDivElement>(null);
  const [wide, setWide] = useState<boolean | null>(null);
  const [now] = useState(() => new Date());

  useLayoutEffect(() => {
    if (!summary || wide !== null) return;
    const table = root.current?.querySelector<HTMLTableElement>('.print-employees-table');
    const probe = root.current?.querySelector<HTMLElement>('.print-width');
    if (!table || !probe) return;
    setWide(table.scrollWidth > probe.getBoundingClientRect().width + 0.5);
  }, [summary, wide]);

  useEffect(() => {
    if (!summary || wide === null) return;
    const done = () => filing.endPrint();
    window.addEventListener('afterprint', done);
    let cancelled = false;
    // Fonts must be in before the page is handed to the printer.
    void document.fonts.ready.then(() => {
      if (!cancelled) window.print();
    });
    return () => {
      cancelled = true;
      window.removeEventListener('afterprint', done);
    };
  }, [summary !== null, wide]);

  if (!summary) return null;
  return (
    <div class="print-view" ref={root} data-wide={wide === null ? undefined : String(wide)} data-ready={wide !== null ? 'true' : undefined}>
      <div class="print-width" style={{ width: `${PORTRAIT_WIDTH_MM}mm` }} />
      <Summary summary={summary} now={now} />
    </div>
  );
}
