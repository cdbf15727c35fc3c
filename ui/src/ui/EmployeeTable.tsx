import { memo } from 'preact/compat';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { counted, fill, formatAmount, pad2, QUARTER_LABELS, type CorrectionField } from '../domain';
import type { SortKey, TableRow } from '../app/review';
import { employeeTag, quarterCellParts } from '../app/review';
import { FIXED, type TextKey } from '../i18n/texts';
import { useLang, useModels, type LangAccess } from './context';
import { rovingTarget, useFocusRequest } from './focus';

const NAS_MAX_LENGTH = 14;

// Up to 400 rows may match, but the box shows a window's worth. Drawing only the
// rows in view (plus a margin) keeps each keystroke cheap; every row has the same
// height (ROW_HEIGHT in px, held by the style sheet) so the hidden ones are plain
// spacers. The one row opened for corrections adds EDIT_HEIGHT below it.
const ROW_HEIGHT = 38;
const EDIT_HEIGHT = 64;
const OVERSCAN = 3;
// Until the box is measured: its smallest height (16rem; the root size is fixed).
const MIN_BOX_HEIGHT = 256;

/** A small button that puts back what the folder says. */
function RestoreButton({ label, onRestore }: { label: string; onRestore: () => void }) {
  return (
    <button type="button" class="cell-button" title={label} aria-label={label} onClick={onRestore} data-cell="restore">
      ↺
    </button>
  );
}

function NasCell({ row, access, tab }: { row: TableRow; access: LangAccess; tab: number }) {
  const { wf } = useModels();
  const { matricule } = row.employee;
  const { t } = access;
  const scanned = row.employee.nas || t('scannedEmpty');
  const restore = row.nasCorrected && (
    <RestoreButton label={fill(t('restoreScanned'), { scanned })} onRestore={() => wf.restoreNas(matricule)} />
  );
  const key = row.keyToAdd === null ? '' : pad2(row.keyToAdd);
  const addKey = row.keyToAdd !== null && row.hasSalary && (
    <button
      type="button"
      class="cell-button key-button mono"
      tabIndex={tab}
      data-cell="key"
      title={fill(t('nasAddKey'), { key })}
      aria-label={`${fill(t('nasAddKey'), { key })} — ${employeeTag(row.employee)}`}
      // Keeps the focus in the editor, which would otherwise close before the press lands.
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => wf.setNas(matricule, row.shownNas + key)}
    >
      +{key}
    </button>
  );
  if (row.showEditor) {
    return (
      <span class="nas-cell">
        <input
          type="text"
          inputMode="numeric"
          class="nas-editor mono"
          dir="ltr"
          tabIndex={tab}
          data-field="nas"
          data-cell="nas"
          maxLength={NAS_MAX_LENGTH}
          placeholder={FIXED.nasPlaceholder}
          aria-label={`${t('colNas')} — ${employeeTag(row.employee)}`}
          aria-invalid={row.needsNumber || undefined}
          value={row.shownNas}
          onFocus={() => wf.setEditingNas(matricule)}
          onBlur={() => wf.setEditingNas(null)}
          onInput={(e) => {
            const input = e.currentTarget;
            wf.setNas(matricule, input.value);
            // The stored number may not change (a letter typed), so put the shown one back by hand.
            const shown = wf.nasOverrides.value.get(matricule) ?? row.employee.nas;
            if (input.value !== shown) input.value = shown;
          }}
        />
        {addKey}
        {restore}
      </span>
    );
  }
  return (
    <span class="nas-cell">
      <span dir="ltr" class="nas-number">
        {row.shownNas || '—'}
      </span>
      {addKey}
      {row.nasCorrected && (
        <span class="badge badge-fixed" title={fill(t('correctedTip'), { scanned })}>
          {t('correctedBadge')}
        </span>
      )}
      {restore}
      {row.employee.nasFixed && !row.nasCorrected && (
        <span class="badge badge-fixed" title={t('nasFixedTip')}>
          {t('nasFixedBadge')}
        </span>
      )}
      {row.hasSalary && (
        <button
          type="button"
          class="cell-button"
          tabIndex={tab}
          data-cell="edit"
          title={t('nasEdit')}
          aria-label={`${t('nasEdit')} — ${employeeTag(row.employee)}`}
          onClick={(e) => {
            const cell = e.currentTarget.closest('td');
            wf.setEditingNas(matricule);
            requestAnimationFrame(() => cell?.querySelector<HTMLElement>('[data-field="nas"]')?.focus());
          }}
        >
          ✎
        </button>
      )}
    </span>
  );
}

const CORRECTION_FIELDS: readonly { field: CorrectionField; label: TextKey; issueField: string; ltr?: boolean }[] = [
  { field: 'nom', label: 'correctNom', issueField: 'nom' },
  { field: 'prenom', label: 'correctPrenom', issueField: 'prenom' },
  { field: 'naissance', label: 'correctNaissance', issueField: 'dateNaissance', ltr: true },
];

/** The fields that mend a name or a birth date, under the row they belong to. */
function CorrectionRow({ row, access }: { row: TableRow; access: LangAccess }) {
  const { wf } = useModels();
  const { t } = access;
  const e = row.employee;
  const scannedOf = (field: CorrectionField) => (field === 'naissance' ? e.naissance : e[field]);
  return (
    <tr class="row-edit" data-for={e.matricule}>
      <td colSpan={8}>
        <div class="row-edit-fields">
          {CORRECTION_FIELDS.map(({ field, label, issueField, ltr }) => {
            const scanned = scannedOf(field);
            const typed = row.corrections?.[field];
            return (
              <label class="field field-inline" key={field}>
                <span class="field-label">{t(label)}</span>
                <span class="field-with-action">
                  <input
                    type="text"
                    data-field={issueField}
                    dir={ltr ? 'ltr' : 'auto'}
                    class={ltr ? 'mono' : undefined}
                    placeholder={ltr ? t('datePlaceholder') : undefined}
                    value={typed ?? scanned}
                    onInput={(ev) => {
                      const value = ev.currentTarget.value;
                      wf.setCorrection(e.matricule, field, value === scanned ? '' : value);
                    }}
                    autocomplete="off"
                    spellcheck={false}
                  />
                  {typed !== undefined && (
                    <RestoreButton
                      label={fill(t('restoreScanned'), { scanned: scanned || t('scannedEmpty') })}
                      onRestore={() => wf.setCorrection(e.matricule, field, '')}
                    />
                  )}
                </span>
              </label>
            );
          })}
        </div>
      </td>
    </tr>
  );
}

/** Months in the interface language, then the amount, kept left to right. */
function QuarterCell({ parts }: { parts: { months: string; amount: string } | null }) {
  if (parts === null) return <span dir="ltr">—</span>;
  return (
    <>
      <span>{parts.months}</span> · <span dir="ltr">{parts.amount}</span>
    </>
  );
}

function RowView({ row, access, active, open }: { row: TableRow; access: LangAccess; active: boolean; open: boolean }) {
  const { wf } = useModels();
  const { t } = access;
  const e = row.employee;
  const tab = active ? 0 : -1;
  const look = row.excluded ? 'excluded' : !row.hasSalary ? 'idle' : row.needsNumber || row.bad ? 'bad' : undefined;
  const fixed = row.corrections;
  const nom = fixed?.nom ?? e.nom;
  const prenom = fixed?.prenom ?? e.prenom;
  const correctedNames = fixed !== undefined;
  return (
    <>
      <tr
        data-look={look}
        data-nocnas={e.noCnas || undefined}
        data-warn={row.warn || undefined}
        data-matricule={e.matricule}
      >
        <td class="col-nas mono">
          <NasCell row={row} access={access} tab={tab} />
        </td>
        <td class="col-name">
          {row.warn && (
            <>
              <span class="warn-mark" title={t('warnMark')} aria-label={t('warnMark')}>
                ⚠
              </span>{' '}
            </>
          )}
          <span class="name">{nom || e.matricule}</span> {prenom}
          {correctedNames && (
            <>
              {' '}
              <span
                class="badge badge-fixed"
                title={fill(t('correctedTip'), { scanned: `${e.nom} ${e.prenom} ${e.naissance}`.trim() || t('scannedEmpty') })}
              >
                {t('correctedBadge')}
              </span>
            </>
          )}
          {e.fromPaiesOnly && (
            <>
              {' '}
              <span class="badge badge-paies">{t('paiesOnlyBadge')}</span>
            </>
          )}
          {e.noCnas && (
            <>
              {' '}
              <span class="badge badge-nocnas">{FIXED.noCnasBadge}</span>
            </>
          )}
        </td>
        <td class="col-fonction" title={e.fonction || undefined}>
          <span dir="auto">{e.fonction || '—'}</span>
        </td>
        {row.quarters.map((quarter, q) => (
          <td class="col-quarter mono" key={q}>
            <QuarterCell parts={quarterCellParts(quarter, access.lang)} />
          </td>
        ))}
        <td class="col-action">
          {row.hasSalary && (
            <button
              type="button"
              class="row-toggle row-correct"
              tabIndex={tab}
              data-cell="correct"
              aria-expanded={open}
              title={t('correctRow')}
              aria-label={`${t('correctRow')} — ${employeeTag(e)}`}
              onClick={() => wf.setOpenRow(open ? null : e.matricule)}
            >
              ✎
            </button>
          )}
          <button
            type="button"
            class="row-toggle"
            tabIndex={tab}
            data-cell="exclude"
            data-excluded={row.excluded}
            title={t(row.excluded ? 'reinclude' : 'exclude')}
            aria-label={`${t(row.excluded ? 'reinclude' : 'exclude')} — ${employeeTag(e)}`}
            onClick={() => wf.toggleExcluded(e.matricule)}
          >
            {row.excluded ? '↩' : '✕'}
          </button>
        </td>
      </tr>
      {open && <CorrectionRow row={row} access={access} />}
    </>
  );
}

// Rows are rebuilt on every change of the table's inputs; an unchanged row skips its redraw.
const Row = memo(RowView, (a, b) => {
  if (a.access.lang !== b.access.lang || a.active !== b.active || a.open !== b.open) return false;
  const x = a.row;
  const y = b.row;
  return (
    x.employee === y.employee &&
    x.index === y.index &&
    x.shownNas === y.shownNas &&
    x.showEditor === y.showEditor &&
    x.needsNumber === y.needsNumber &&
    x.excluded === y.excluded &&
    x.bad === y.bad &&
    x.warn === y.warn &&
    x.nasCorrected === y.nasCorrected &&
    x.keyToAdd === y.keyToAdd &&
    x.corrections === y.corrections &&
    x.hasSalary === y.hasSalary &&
    x.quarters.every((quarter, q) => quarter === y.quarters[q])
  );
});

function Toolbar() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const badCount = wf.badEmpIdx.value.size;
  const warnCount = wf.warnEmpIdx.value.size;
  const badOnly = wf.badOnly.value;
  const warnOnly = wf.warnOnly.value;
  const excludedCount = wf.excludedHere.value;
  return (
    <div class="toolbar">
      <input
        type="search"
        class="search"
        placeholder={t('searchPlaceholder')}
        aria-label={t('searchPlaceholder')}
        value={wf.search.value}
        onInput={(e) => wf.setSearch(e.currentTarget.value)}
        spellcheck={false}
      />
      {badCount > 0 && (
        <button
          type="button"
          class="chip chip-bad"
          aria-pressed={badOnly}
          data-on={badOnly}
          onClick={() => wf.toggleBadOnly()}
        >
          {fill(t('badOnlyToggle'), { count: badCount, suffix: badOnly ? t('badOnlySuffix') : '' }).trim()}
        </button>
      )}
      {warnCount > 0 && (
        <button
          type="button"
          class="chip chip-warn"
          aria-pressed={warnOnly}
          data-on={warnOnly}
          onClick={() => wf.toggleWarnOnly()}
        >
          {fill(t('warnOnlyToggle'), { count: warnCount, suffix: warnOnly ? t('badOnlySuffix') : '' }).trim()}
        </button>
      )}
      {excludedCount > 0 && (
        <button type="button" class="chip chip-restore" onClick={() => wf.restoreExcluded()}>
          {fill(t('restoreExcluded'), { excluded: counted(excludedCount, 'excluded', lang) })}
        </button>
      )}
    </div>
  );
}

function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return <tr class="spacer" aria-hidden="true" style={{ height: `${height}px` }} />;
}

const SORT_COLUMNS: readonly { key: SortKey; label: (t: LangAccess['t']) => string; className: string }[] = [
  { key: 'nas', label: (t) => t('colNas'), className: 'col-nas' },
  { key: 'name', label: (t) => t('colName'), className: 'col-name' },
];

function SortHeader({ column, label, className }: { column: SortKey; label: string; className: string }) {
  const { wf } = useModels();
  const { t } = useLang();
  const sort = wf.sort.value;
  const on = sort?.key === column;
  return (
    <th class={className} aria-sort={on ? (sort.descending ? 'descending' : 'ascending') : undefined}>
      <button type="button" class="sort-button" title={fill(t('sortBy'), { column: label })} onClick={() => wf.sortBy(column)}>
        <span dir={column.startsWith('t') ? 'ltr' : undefined}>{label}</span>
        <span class="sort-mark" aria-hidden="true">
          {on ? (sort.descending ? '↓' : '↑') : '↕'}
        </span>
      </button>
    </th>
  );
}

function TotalsRow() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const totals = wf.totals.value;
  return (
    <tfoot>
      <tr class="totals">
        <td colSpan={3}>
          {t('totalDeclared')} ({wf.lines.value.length})
        </td>
        {totals.map((amount, q) => (
          <td class="col-quarter mono" key={q}>
            <span dir="ltr">{formatAmount(amount, lang)}</span>
          </td>
        ))}
        <td class="col-action" />
      </tr>
    </tfoot>
  );
}

/** Keeps the height of the scrolling box, which follows the window's. */
function useBoxHeight(box: { current: HTMLDivElement | null }): number {
  const [height, setHeight] = useState(MIN_BOX_HEIGHT);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setHeight(Math.max(MIN_BOX_HEIGHT, el.clientHeight)));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return height;
}

export function EmployeeTable() {
  const { wf } = useModels();
  const access = useLang();
  const { t } = access;
  const { rows, more } = wf.table.value;
  const search = wf.search.value;
  const badOnly = wf.badOnly.value;
  const warnOnly = wf.warnOnly.value;
  const openRow = wf.openRow.value;
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const boxHeight = useBoxHeight(scroller);
  // The row that holds the table's one Tab stop; the first row until another is reached.
  const [activeRow, setActiveRow] = useState<string | null>(null);
  const pendingFocus = useRef<{ matricule: string; selector: string } | null>(null);
  // A new search or filter starts from the top, where a located employee shows.
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
    setScrollTop(0);
  }, [search, badOnly, warnOnly]);

  const rowIndexOf = (matricule: string | null) => (matricule === null ? -1 : rows.findIndex((r) => r.employee.matricule === matricule));
  const activeAt = Math.max(0, rowIndexOf(activeRow));
  const openAt = rowIndexOf(openRow);
  const extraBefore = (i: number) => (openAt >= 0 && openAt < i ? EDIT_HEIGHT : 0);
  const topOf = (i: number) => i * ROW_HEIGHT + extraBefore(i);

  const viewTop = Math.max(0, scrollTop - (openAt >= 0 && topOf(openAt) < scrollTop ? EDIT_HEIGHT : 0));
  const first = Math.min(rows.length, Math.max(0, Math.floor(viewTop / ROW_HEIGHT) - OVERSCAN));
  const last = Math.min(rows.length, Math.ceil((viewTop + boxHeight) / ROW_HEIGHT) + OVERSCAN);
  const total = topOf(rows.length);

  // Before the next key press can arrive, so that held arrow keys move row by row.
  useLayoutEffect(() => {
    const want = pendingFocus.current;
    if (!want) return;
    pendingFocus.current = null;
    const tr = scroller.current?.querySelector<HTMLElement>(`tr[data-matricule="${CSS.escape(want.matricule)}"]`);
    if (!tr) return;
    const edit = scroller.current?.querySelector<HTMLElement>(`tr.row-edit[data-for="${CSS.escape(want.matricule)}"]`);
    const target =
      tr.querySelector<HTMLElement>(want.selector) ??
      edit?.querySelector<HTMLElement>(want.selector) ??
      tr.querySelector<HTMLElement>('input, button');
    target?.focus();
  });

  /** Scrolls row `at` into the drawn window and asks for the focus to land in it once drawn. */
  const goToRow = (at: number, selector: string) => {
    const row = rows[at];
    const el = scroller.current;
    if (!row || !el) return;
    const top = topOf(at);
    // The header row stays on top of the box; keep the row below it.
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT * 2 > el.scrollTop + el.clientHeight) el.scrollTop = top + ROW_HEIGHT * 2 - el.clientHeight;
    setScrollTop(el.scrollTop);
    setActiveRow(row.employee.matricule);
    pendingFocus.current = { matricule: row.employee.matricule, selector };
  };

  useFocusRequest(['row'], (request) => {
    if (request.kind !== 'row') return;
    const at = rowIndexOf(request.matricule);
    if (at < 0) return;
    const selector = request.field ? `[data-field="${request.field}"]` : 'input, button';
    goToRow(at, selector);
    // The request came with the rows already drawn: serve it at once.
    const el = scroller.current?.querySelector<HTMLElement>(`tr[data-matricule="${CSS.escape(request.matricule)}"]`);
    if (el) {
      pendingFocus.current = null;
      const edit = scroller.current?.querySelector<HTMLElement>(`tr.row-edit[data-for="${CSS.escape(request.matricule)}"]`);
      (el.querySelector<HTMLElement>(selector) ?? edit?.querySelector<HTMLElement>(selector) ?? el.querySelector<HTMLElement>('input, button'))?.focus();
    }
  });

  const onKeyDown = (e: KeyboardEvent) => {
    const from = e.target as HTMLElement;
    const tr = from.closest<HTMLElement>('tr[data-matricule]');
    if (!tr) return;
    const at = rowIndexOf(tr.dataset['matricule'] ?? null);
    const next = rovingTarget(e.key, at, rows.length);
    if (next === null || next === at) return;
    e.preventDefault();
    const cell = from.dataset['cell'];
    goToRow(next, cell ? `[data-cell="${cell}"]` : 'input, button');
  };
  const onFocusIn = (e: FocusEvent) => {
    const tr = (e.target as HTMLElement).closest<HTMLElement>('tr[data-matricule]');
    const matricule = tr?.dataset['matricule'];
    if (matricule !== undefined && matricule !== activeRow) setActiveRow(matricule);
  };

  const quarterColumns: { key: SortKey; label: string }[] = QUARTER_LABELS.map((label, q) => ({
    key: `t${q + 1}` as SortKey,
    label,
  }));
  return (
    <div class="table-box" id="employee-table">
      <Toolbar />
      <div
        class="table-scroll"
        ref={scroller}
        data-full={rows.length * ROW_HEIGHT >= boxHeight || undefined}
        onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      >
        <table class="employees">
          <thead>
            <tr>
              {SORT_COLUMNS.map(({ key, label, className }) => (
                <SortHeader key={key} column={key} label={label(t)} className={className} />
              ))}
              <th class="col-fonction">{t('colFonction')}</th>
              {quarterColumns.map(({ key, label }) => (
                <SortHeader key={key} column={key} label={label} className="col-quarter" />
              ))}
              <th class="col-action" />
            </tr>
          </thead>
          <tbody onKeyDown={onKeyDown} onFocusIn={onFocusIn}>
            <Spacer height={topOf(first)} />
            {rows.slice(first, last).map((row, i) => (
              <Row
                key={row.employee.matricule + '\u0000' + row.index}
                row={row}
                access={access}
                active={first + i === activeAt}
                open={first + i === openAt}
              />
            ))}
            <Spacer height={total - topOf(last)} />
          </tbody>
          <TotalsRow />
        </table>
      </div>
      {more > 0 && <p class="more-rows">{fill(t('moreRows'), { n: more })}</p>}
    </div>
  );
}

