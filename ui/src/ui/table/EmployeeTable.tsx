import { useEffect } from 'preact/hooks';
import { fill } from '../../domain';
import { useLang, useModels } from '../context';
import { useFocusRequest } from '../focus';
import { useRovingFocus } from '../list/useRovingFocus';
import { useWindowedList } from '../list/useWindowedList';
import { Row } from './Row';
import { TableHead, TotalsRow } from './TableHead';
import { Toolbar } from './Toolbar';

// Every matching employee is a row, but only the rows in view (plus a margin)
// are drawn, which keeps each keystroke cheap however many match. Every row has
// the same height (ROW_HEIGHT in px, held by the style sheet), so the others
// are plain spacers; the one row opened for corrections adds EDIT_HEIGHT below it.
const ROW_HEIGHT = 38;
const EDIT_HEIGHT = 64;
const HEAD_HEIGHT = 38;
const OVERSCAN = 3;
// Until the box is measured: its smallest height (16rem; the root size is fixed).
const MIN_BOX_HEIGHT = 256;

function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  // An empty row that only holds the height of the rows not drawn: nothing in it to read or reach.
  // biome-ignore lint/a11y/noAriaHiddenOnFocusable: the spacer row holds no control and takes no focus
  return <tr class="spacer" aria-hidden="true" style={{ height: `${height}px` }} />;
}

function NoMatch({ search }: { search: string }) {
  const { t } = useLang();
  return (
    <tr class="no-match">
      <td colSpan={8}>{fill(t('noMatch'), { search: search.trim() })}</td>
    </tr>
  );
}

export function EmployeeTable() {
  const { wf } = useModels();
  const access = useLang();
  const view = wf.table.value;
  const { positions } = view;
  const search = wf.search.value;
  const scan = wf.scan.value;
  const openRow = wf.openRow.value;
  const atOf = (matricule: string | null) =>
    matricule === null ? -1 : positions.findIndex((p) => scan?.employees[p]?.matricule === matricule);
  const openAt = atOf(openRow);
  const list = useWindowedList<HTMLDivElement>(
    { count: positions.length, itemHeight: ROW_HEIGHT, tallAt: openAt, tallExtra: EDIT_HEIGHT },
    { overscan: OVERSCAN, minHeight: MIN_BOX_HEIGHT, headHeight: HEAD_HEIGHT },
  );
  const roving = useRovingFocus({ count: positions.length, box: list.box, show: list.show });
  // A new search or filter starts from the top, where a located employee shows.
  useEffect(() => list.toTop(), [search, wf.badOnly.value, wf.warnOnly.value]);

  useFocusRequest(['row'], (request) => {
    if (request.kind !== 'row') return;
    const selector = request.field ? `[data-field="${request.field}"]` : 'input, button';
    roving.focusAt(atOf(request.matricule), selector, 'center');
  });

  const onKeyDown = (e: KeyboardEvent) => {
    // Arrow keys in the correction fields stay in their field.
    if ((e.target as HTMLElement).closest('tr[data-matricule]')) roving.onKeyDown(e);
  };
  const drawn = [];
  for (let at = list.first; at < list.last; at++) {
    const row = view.row(at);
    drawn.push(
      <Row
        key={`${row.employee.matricule}\u0000${row.index}`}
        row={row}
        access={access}
        at={at}
        active={at === roving.active}
        open={at === openAt}
      />,
    );
  }
  return (
    <div class="table-box" id="employee-table">
      <Toolbar />
      <div
        class="table-scroll"
        ref={list.box}
        data-full={positions.length * ROW_HEIGHT >= MIN_BOX_HEIGHT || undefined}
        onScroll={list.onScroll}
      >
        <table class="employees">
          <TableHead />
          <tbody onKeyDown={onKeyDown} onFocusIn={roving.onFocusIn}>
            {positions.length === 0 && search.trim() !== '' && <NoMatch search={search} />}
            <Spacer height={list.before} />
            {drawn}
            <Spacer height={list.after} />
          </tbody>
          <TotalsRow />
        </table>
      </div>
    </div>
  );
}
