import { memo } from 'preact/compat';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { TableRow } from '../app/review';
import { employeeTag, quarterCell } from '../app/review';
import { fill, FIXED } from '../i18n/texts';
import { useLang, useModels, type LangAccess } from './context';

const NAS_MAX_LENGTH = 14;

// Up to 400 rows may match, but the box shows about ten. Drawing only the rows in
// view (plus a margin) keeps each keystroke cheap; every row has the same height
// (ROW_HEIGHT in px, held by the style sheet) so the hidden ones are plain spacers.
const ROW_HEIGHT = 38;
const OVERSCAN = 5;
// The box is at most 20rem high (320 px; the root size is fixed). Once the rows fill it, its height no longer
// depends on them, and the style sheet then isolates its layout and paint from the page.
const BOX_HEIGHT = 320;
const FILLS_BOX = Math.ceil(BOX_HEIGHT / ROW_HEIGHT);

function NasCell({ row, access }: { row: TableRow; access: LangAccess }) {
  const { wf } = useModels();
  const { matricule } = row.employee;
  if (row.showEditor) {
    return (
      <input
        type="text"
        inputMode="numeric"
        class="nas-editor mono"
        dir="ltr"
        maxLength={NAS_MAX_LENGTH}
        placeholder={FIXED.nasPlaceholder}
        aria-label={`${access.t('colNas')} — ${employeeTag(row.employee)}`}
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
    );
  }
  return (
    <>
      <span dir="ltr">{row.shownNas || '—'}</span>
      {row.employee.nasFixed && (
        <>
          {' '}
          <span class="badge badge-fixed" title={access.t('nasFixedTip')}>
            {access.t('nasFixedBadge')}
          </span>
        </>
      )}
    </>
  );
}

function RowView({ row, access }: { row: TableRow; access: LangAccess }) {
  const { wf } = useModels();
  const e = row.employee;
  const look = row.excluded ? 'excluded' : !row.hasSalary ? 'idle' : row.needsNumber || row.bad ? 'bad' : undefined;
  return (
    <tr data-look={look} data-nocnas={e.noCnas || undefined} data-matricule={e.matricule}>
      <td class="col-nas mono">
        <NasCell row={row} access={access} />
      </td>
      <td class="col-name">
        <span class="name">{e.nom || e.matricule}</span> {e.prenom}
        {e.fromPaiesOnly && (
          <>
            {' '}
            <span class="badge badge-paies">{access.t('paiesOnlyBadge')}</span>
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
          <span dir="ltr">{quarterCell(quarter)}</span>
        </td>
      ))}
      <td class="col-action">
        <button
          type="button"
          class="row-toggle"
          data-excluded={row.excluded}
          title={access.t(row.excluded ? 'reinclude' : 'exclude')}
          aria-label={`${access.t(row.excluded ? 'reinclude' : 'exclude')} — ${employeeTag(e)}`}
          onClick={() => wf.toggleExcluded(e.matricule)}
        >
          {row.excluded ? '↩' : '✕'}
        </button>
      </td>
    </tr>
  );
}

// Rows are rebuilt on every change of the table's inputs; an unchanged row skips its redraw.
const Row = memo(RowView, (a, b) => {
  if (a.access.lang !== b.access.lang) return false;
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
    x.hasSalary === y.hasSalary &&
    x.quarters.every((quarter, q) => quarter === y.quarters[q])
  );
});

function Toolbar() {
  const { wf } = useModels();
  const { t } = useLang();
  const badCount = wf.badEmpIdx.value.size;
  const badOnly = wf.badOnly.value;
  const excludedCount = wf.excluded.value.size;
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
      {excludedCount > 0 && (
        <button type="button" class="chip chip-restore" onClick={() => wf.restoreExcluded()}>
          {fill(t('restoreExcluded'), { count: excludedCount })}
        </button>
      )}
    </div>
  );
}

function Spacer({ rows }: { rows: number }) {
  if (rows <= 0) return null;
  return <tr class="spacer" aria-hidden="true" style={{ height: `${rows * ROW_HEIGHT}px` }} />;
}

export function EmployeeTable() {
  const { wf } = useModels();
  const access = useLang();
  const { t } = access;
  const { rows, more } = wf.table.value;
  const search = wf.search.value;
  const badOnly = wf.badOnly.value;
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  // A new search or filter starts from the top, where a located employee shows.
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
    setScrollTop(0);
  }, [search, badOnly]);

  const first = Math.min(rows.length, Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN));
  const last = Math.min(rows.length, Math.ceil((scrollTop + BOX_HEIGHT) / ROW_HEIGHT) + OVERSCAN);
  return (
    <div class="table-box" id="employee-table">
      <Toolbar />
      <div
        class="table-scroll"
        ref={scroller}
        data-full={rows.length >= FILLS_BOX || undefined}
        onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      >
        <table class="employees">
          <thead>
            <tr>
              <th class="col-nas">{t('colNas')}</th>
              <th class="col-name">{t('colName')}</th>
              <th class="col-fonction">{t('colFonction')}</th>
              {FIXED.quarters.map((label) => (
                <th class="col-quarter" key={label}>
                  <span dir="ltr">{label}</span>
                </th>
              ))}
              <th class="col-action" />
            </tr>
          </thead>
          <tbody>
            <Spacer rows={first} />
            {rows.slice(first, last).map((row) => (
              <Row key={row.employee.matricule + '\u0000' + row.index} row={row} access={access} />
            ))}
            <Spacer rows={rows.length - last} />
          </tbody>
        </table>
      </div>
      {more > 0 && <p class="more-rows">{fill(t('moreRows'), { n: more })}</p>}
    </div>
  );
}
