import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  counted,
  formatAmount,
  isolateLtr,
  pad2,
  QUARTER_LABELS,
  type Correction,
  type DeclarationSummary,
  type Lang,
} from '../domain';
import { FIXED, type TextKey } from '../i18n/texts';
import { useLang, useModels } from './context';
import { fillIsolated } from './Isolate';
import { paginate, type FlowItem, type Piece } from './printPages';

/** A4 within the print margins (12 mm each side), in millimetres. */
const PORTRAIT = { width: 186, height: 273 } as const;
const LANDSCAPE = { width: 273, height: 186 } as const;
/** Kept free at the foot of every page for its number, and as slack for rounding. */
const FOOTER_MM = 9;
const PX_PER_MM = 96 / 25.4;

const FIELD_LABELS: Record<string, TextKey> = {
  nas: 'printFieldNas',
  nom: 'printFieldNom',
  prenom: 'printFieldPrenom',
  dateNaissance: 'printFieldBirth',
  dateEntree: 'printFieldEntry',
};

function printedAt(now: Date): string {
  return `${pad2(now.getDate())}/${pad2(now.getMonth() + 1)}/${now.getFullYear()} ${pad2(now.getHours())}:${pad2(now.getMinutes())}`;
}

const Amount = ({ cent, lang }: { cent: number; lang: Lang }) => (
  <span class="num" dir="ltr">
    {formatAmount(cent, lang)}
  </span>
);

/** A table printed in slices: the same headings above each, the totals under the last. */
interface SlicedTable {
  readonly title: TextKey;
  readonly count: number;
  readonly className?: string;
  readonly empty?: TextKey;
  readonly head: () => ComponentChildren;
  readonly row: (i: number) => ComponentChildren;
  readonly foot: () => ComponentChildren;
}

function tables(summary: DeclarationSummary, t: (key: TextKey) => string, lang: Lang): Record<string, SlicedTable> {
  return {
    employees: {
      title: 'printEmployees',
      count: summary.rows.length,
      className: 'print-employees-table',
      head: () => (
        <>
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
        </>
      ),
      row: (i) => {
        const row = summary.rows[i]!;
        return (
          <tr key={row.number}>
            <td class="num">{row.number}</td>
            <td>
              <span class="mono" dir="ltr">
                {row.nas}
              </span>
            </td>
            <td>
              <bdi>{row.nom}</bdi>
            </td>
            <td>
              <bdi>{row.prenom}</bdi>
            </td>
            <td>
              <span class="mono" dir="ltr">
                {row.dateNaissance}
              </span>
            </td>
            {row.quarters.map((q, k) => [
              <td key={`${k}m`} class="num">
                {q.months}
              </td>,
              <td key={`${k}s`} class="num">
                <Amount cent={q.salaireCent} lang={lang} />
              </td>,
            ])}
            <td class="num">
              <Amount cent={row.yearCent} lang={lang} />
            </td>
          </tr>
        );
      },
      foot: () => (
        <tr>
          <th colSpan={5}>
            {t('printTotals')} — {counted(summary.count, 'declared', lang)}
          </th>
          {summary.totalsCent.map((cent, k) => [
            <td key={`${k}m`} />,
            <td key={`${k}s`} class="num">
              <Amount cent={cent} lang={lang} />
            </td>,
          ])}
          <td class="num">
            <Amount cent={summary.yearTotalCent} lang={lang} />
          </td>
        </tr>
      ),
    },
    corrections: {
      title: 'printCorrections',
      count: summary.corrections.length,
      empty: 'printNone',
      head: () => (
        <tr>
          <th>{t('printColMatricule')}</th>
          <th>{t('printColField')}</th>
          <th>{t('printColBefore')}</th>
          <th>{t('printColAfter')}</th>
        </tr>
      ),
      row: (i) => {
        const c: Correction = summary.corrections[i]!;
        return (
          <tr key={`${c.matricule}-${c.field}`}>
            <td>
              <span class="mono" dir="ltr">
                {c.matricule}
              </span>
            </td>
            <td>{FIELD_LABELS[c.field] ? t(FIELD_LABELS[c.field]!) : c.field}</td>
            <td>
              <bdi>{c.before}</bdi>
            </td>
            <td>
              <bdi>{c.after}</bdi>
            </td>
          </tr>
        );
      },
      foot: () => null,
    },
    excluded: {
      title: 'printExcluded',
      count: summary.excluded.length,
      empty: 'printNoneExcluded',
      head: () => (
        <tr>
          <th>{t('printColMatricule')}</th>
          <th>{t('printColNom')}</th>
          <th>{t('printColPrenom')}</th>
          <th>{t('printColReason')}</th>
          <th>{t('printColYear')}</th>
        </tr>
      ),
      row: (i) => {
        const e = summary.excluded[i]!;
        return (
          <tr key={e.matricule}>
            <td>
              <span class="mono" dir="ltr">
                {e.matricule}
              </span>
            </td>
            <td>
              <bdi>{e.nom}</bdi>
            </td>
            <td>
              <bdi>{e.prenom}</bdi>
            </td>
            <td>{t(e.reason === 'noCnas' ? 'printReasonNoCnas' : 'printReasonExcluded')}</td>
            <td class="num">
              <Amount cent={e.salaireCent} lang={lang} />
            </td>
          </tr>
        );
      },
      foot: () => (
        <tr>
          <th colSpan={4}>{t('printExcludedTotal')}</th>
          <td class="num">
            <Amount cent={summary.excludedCent} lang={lang} />
          </td>
        </tr>
      ),
    },
  };
}

/** The order in which the summary is printed. */
const FLOW: readonly { kind: 'block' | 'table'; id: string }[] = [
  { kind: 'block', id: 'title' },
  { kind: 'block', id: 'employer' },
  { kind: 'block', id: 'completes' },
  { kind: 'block', id: 'totals' },
  { kind: 'block', id: 'dac' },
  { kind: 'table', id: 'employees' },
  { kind: 'table', id: 'corrections' },
  { kind: 'table', id: 'excluded' },
  { kind: 'block', id: 'files' },
  { kind: 'block', id: 'closing' },
];

function Blocks({ summary, now, id }: { summary: DeclarationSummary; now: Date; id: string }) {
  const { t, lang } = useLang();
  const e = summary.employer;
  const fact = (label: TextKey, value: string, ltr = true) => (
    <tr>
      <th>{t(label)}</th>
      <td>
        {ltr ? (
          <span class="mono" dir="ltr">
            {value || FIXED.unknownName}
          </span>
        ) : (
          <bdi>{value || FIXED.unknownName}</bdi>
        )}
      </td>
    </tr>
  );
  switch (id) {
    case 'title':
      return (
        <>
          <h1>
            {fillIsolated(t(summary.completes ? 'printTitleComplementary' : 'printTitle'), { annee: summary.annee })}
          </h1>
          <p class="print-date">{fillIsolated(t('printDate'), { date: isolateLtr(printedAt(now)) })}</p>
        </>
      );
    case 'employer': {
      const type = summary.typeDeclaration.toUpperCase() === 'C' ? t('printTypeC') : t('printTypeN');
      return (
        <>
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
        </>
      );
    }
    case 'completes': {
      const c = summary.completes;
      if (c === null) return null;
      return (
        <>
          <h2>{t('printCompletes')}</h2>
          <p>
            {fillIsolated(t('printCompletesText'), {
              annee: summary.annee,
              date: isolateLtr(printedAt(new Date(c.at))),
              kind: c.kind === 'pack' ? t('complementaryKindPack') : t('complementaryKindDas'),
            })}
          </p>
          <p>{fillIsolated(t('printCompletesCounts'), { added: c.added, changed: c.changed })}</p>
          <table class="print-table print-files">
            <thead>
              <tr>
                <th>{t('printColFile')}</th>
                <th>{t('printColSha')}</th>
              </tr>
            </thead>
            <tbody>
              {c.files.map((f) => (
                <tr key={f.name}>
                  <td>
                    <span class="mono" dir="ltr">
                      {f.name}
                    </span>
                  </td>
                  <td>
                    <span class="mono print-sha" dir="ltr">
                      {f.sha256}
                    </span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      );
    }
    case 'totals':
      return (
        <>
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
                    <Amount cent={cent} lang={lang} />
                  </td>
                ))}
                <td class="num">
                  <Amount cent={summary.yearTotalCent} lang={lang} />
                </td>
                <td class="num">{summary.count}</td>
              </tr>
            </tbody>
          </table>
        </>
      );
    case 'dac': {
      if (summary.dac === null) return null;
      return (
        <>
          <h2>{t('dacHeading')}</h2>
          <table class="print-table print-dac">
            <thead>
              <tr>
                <th>{t('dacQuarter')}</th>
                <th>{t('dacDeclared')}</th>
                <th>{t('dacTyped')}</th>
                <th>{t('dacDifference')}</th>
              </tr>
            </thead>
            <tbody>
              {summary.dac.map((q) => (
                <tr key={q.quarter} data-differs={q.difference !== null && q.difference !== 0}>
                  <th scope="row">{QUARTER_LABELS[q.quarter]}</th>
                  <td class="num">
                    <Amount cent={q.declared} lang={lang} />
                  </td>
                  <td class="num">{q.dac === null ? t('dacPlaceholder') : <Amount cent={q.dac} lang={lang} />}</td>
                  <td class="num">{q.difference === null ? '—' : <Amount cent={q.difference} lang={lang} />}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      );
    }
    case 'files': {
      const { pack, das } = summary.files;
      const files: { label: TextKey; name: string; sha256: string }[] = [];
      if (pack) files.push({ label: 'printFilePack', name: pack.name, sha256: pack.sha256 });
      das.forEach((f, i) => files.push({ label: i === 0 ? 'printFileDasHeader' : 'printFileDasDetail', ...f }));
      return (
        <>
          <h2>{t('printFiles')}</h2>
          {files.length === 0 ? (
            <p>{t('printNoSignature')}</p>
          ) : (
            <table class="print-table print-files">
              <thead>
                <tr>
                  <th>{t('printColFile')}</th>
                  <th>{t('printColSha')}</th>
                </tr>
              </thead>
              <tbody>
                {files.map((f) => (
                  <tr key={f.name}>
                    <td>
                      {t(f.label)}
                      <br />
                      <span class="mono" dir="ltr">
                        {f.name}
                      </span>
                    </td>
                    <td>
                      <span class="mono print-sha" dir="ltr">
                        {f.sha256}
                      </span>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
          {pack && (
            <p class="print-signature">
              {t('printPackSignature')}
              <br />
              <span class="mono print-sha" dir="ltr">
                {pack.signature}
              </span>
            </p>
          )}
        </>
      );
    }
    case 'closing':
      return (
        <>
          <div class="print-stamp">
            <p class="print-stamp-title">{t('printStamp')}</p>
            <p class="print-stamp-place">{t('printStampPlace')}</p>
          </div>
          <p class="print-date">{fillIsolated(t('printDate'), { date: isolateLtr(printedAt(now)) })}</p>
        </>
      );
    default:
      return null;
  }
}

function TableSlice({
  table,
  from,
  to,
  title,
  foot,
}: {
  table: SlicedTable;
  from: number;
  to: number;
  title: boolean;
  foot: boolean;
}) {
  const { t } = useLang();
  if (table.count === 0 && table.empty) {
    return (
      <>
        <h2 data-part="title">{t(table.title)}</h2>
        <p data-part="head">{t(table.empty)}</p>
      </>
    );
  }
  const rows: ComponentChildren[] = [];
  for (let i = from; i < to; i++) rows.push(table.row(i));
  return (
    <>
      {title && <h2 data-part="title">{t(table.title)}</h2>}
      <table class={`print-table ${table.className ?? ''}`}>
        <thead data-part="head">{table.head()}</thead>
        <tbody>{rows}</tbody>
        {foot && <tfoot data-part="foot">{table.foot()}</tfoot>}
      </table>
    </>
  );
}

/** Everything in one flow, each part marked, so that its height can be measured. */
function Measured({
  summary,
  now,
  sliced,
}: {
  summary: DeclarationSummary;
  now: Date;
  sliced: Record<string, SlicedTable>;
}) {
  return (
    <>
      {FLOW.map((part) =>
        part.kind === 'block' ? (
          <div key={part.id} class="print-block" data-block={part.id}>
            <Blocks summary={summary} now={now} id={part.id} />
          </div>
        ) : (
          <div key={part.id} class="print-block" data-table={part.id}>
            <TableSlice table={sliced[part.id]!} from={0} to={sliced[part.id]!.count} title foot />
          </div>
        ),
      )}
    </>
  );
}

function outerHeight(el: Element | null | undefined): number {
  if (!el) return 0;
  const style = getComputedStyle(el);
  return el.getBoundingClientRect().height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
}

/** The measured flow of the laid-out summary, in pixels. */
function measureFlow(root: HTMLElement): FlowItem[] {
  return FLOW.map((part): FlowItem => {
    if (part.kind === 'block') {
      return { kind: 'block', id: part.id, height: outerHeight(root.querySelector(`[data-block="${part.id}"]`)) };
    }
    const box = root.querySelector(`[data-table="${part.id}"]`);
    const rows = [...(box?.querySelectorAll(':scope > table > tbody > tr') ?? [])].map(
      (tr) => tr.getBoundingClientRect().height,
    );
    return {
      kind: 'table',
      id: part.id,
      title: outerHeight(box?.querySelector('[data-part="title"]')),
      head: outerHeight(box?.querySelector('[data-part="head"]')),
      rows,
      foot: outerHeight(box?.querySelector('[data-part="foot"]')),
    };
  });
}

function Pages({
  summary,
  now,
  pages,
  sliced,
}: {
  summary: DeclarationSummary;
  now: Date;
  pages: Piece[][];
  sliced: Record<string, SlicedTable>;
}) {
  const { t } = useLang();
  return (
    <>
      {pages.map((pieces, n) => (
        <div key={n} class="print-page">
          <div class="print-page-body">
            {pieces.map((piece) =>
              piece.kind === 'block' ? (
                <div key={piece.id} class="print-block">
                  <Blocks summary={summary} now={now} id={piece.id} />
                </div>
              ) : (
                <div key={`${piece.id}-${piece.from}`} class="print-block">
                  <TableSlice table={sliced[piece.id]!} {...piece} />
                </div>
              ),
            )}
          </div>
          <p class="print-page-number">{fillIsolated(t('printPage'), { n: n + 1, count: pages.length })}</p>
        </div>
      ))}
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

/** The layout decided before printing: the orientation and the pages. */
interface Layout {
  readonly wide: boolean;
  readonly pages: Piece[][];
}

/**
 * The summary while it is printed. Mounted when printing starts, so "Imprimé
 * le" is the moment of printing. Lays itself out unseen at the width of a
 * portrait page, turns every page landscape when the employee table is wider,
 * cuts the pages, then opens the platform's print dialog under a document
 * title that names the client and the year (the name proposed for a PDF).
 */
function PrintJob({ summary, onDone }: { summary: DeclarationSummary; onDone: () => void }) {
  const { t, lang } = useLang();
  const root = useRef<HTMLDivElement>(null);
  const [now] = useState(() => new Date());
  const [wide, setWide] = useState<boolean | null>(null);
  const [layout, setLayout] = useState<Layout | null>(null);
  const sliced = tables(summary, t, lang);

  // First pass: the orientation, from the employee table's natural width.
  useLayoutEffect(() => {
    if (wide !== null) return;
    const table = root.current?.querySelector<HTMLTableElement>('.print-employees-table');
    const probe = root.current?.querySelector<HTMLElement>('.print-width');
    if (!table || !probe) return;
    setWide(table.scrollWidth > probe.getBoundingClientRect().width + 0.5);
  }, [wide]);

  // Second pass: at the chosen page width, measure and cut the pages.
  useLayoutEffect(() => {
    if (wide === null || layout !== null || !root.current) return;
    const page = wide ? LANDSCAPE : PORTRAIT;
    const flow = measureFlow(root.current);
    setLayout({ wide, pages: paginate(flow, (page.height - FOOTER_MM) * PX_PER_MM) });
  }, [wide, layout]);

  useEffect(() => {
    if (layout === null) return;
    const title = document.title;
    const done = () => {
      document.title = title;
      onDone();
    };
    window.addEventListener('afterprint', done);
    let cancelled = false;
    // Fonts must be in before the page is handed to the printer.
    void document.fonts.ready.then(() => {
      if (cancelled) return;
      document.title = summary.documentName;
      window.print();
    });
    return () => {
      cancelled = true;
      document.title = title;
      window.removeEventListener('afterprint', done);
    };
  }, [layout !== null]);

  const page = wide ? LANDSCAPE : PORTRAIT;
  return (
    <div
      class="print-view"
      ref={root}
      style={{ inlineSize: `${page.width}mm` }}
      data-wide={wide === null ? undefined : String(wide)}
      data-ready={layout !== null ? 'true' : undefined}
      data-pages={layout?.pages.length}
    >
      <div class="print-width" style={{ width: `${PORTRAIT.width}mm` }} />
      {wide && <style>{'@page { size: A4 landscape; margin: 12mm; }'}</style>}
      {layout === null ? (
        <Measured summary={summary} now={now} sliced={sliced} />
      ) : (
        <Pages summary={summary} now={now} pages={layout.pages} sliced={sliced} />
      )}
    </div>
  );
}

/** The printed summary: built only while printing, gone once printing ends. */
export function PrintSummary() {
  const { wf, filing } = useModels();
  const summary = filing.summary.value;
  usePrintShortcut(() => {
    if (wf.screen.value !== 2 || wf.blocked.value || wf.lines.value.length === 0) return false;
    filing.startPrint();
    return true;
  });
  if (!summary) return null;
  return <PrintJob summary={summary} onDone={() => filing.endPrint()} />;
}
