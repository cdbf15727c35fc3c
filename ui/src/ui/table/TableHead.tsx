import { fill, formatAmount, QUARTER_LABELS } from '../../domain';
import type { SortKey } from '../../app/review';
import { useLang, useModels } from '../context';

function SortHeader({ column, label, className }: { column: SortKey; label: string; className: string }) {
  const { wf } = useModels();
  const { t } = useLang();
  const sort = wf.sort.value;
  const on = sort?.key === column;
  return (
    <th class={className} aria-sort={on ? (sort.descending ? 'descending' : 'ascending') : undefined}>
      <button
        type="button"
        class="sort-button"
        title={fill(t('sortBy'), { column: label })}
        onClick={() => wf.sortBy(column)}
      >
        <span dir={column.startsWith('t') ? 'ltr' : undefined}>{label}</span>
        <span class="sort-mark" aria-hidden="true">
          {on ? (sort.descending ? '↓' : '↑') : '↕'}
        </span>
      </button>
    </th>
  );
}

/** The header row; every column but the function and the actions sorts the table. */
export function TableHead() {
  const { t } = useLang();
  return (
    <thead>
      <tr>
        <SortHeader column="nas" label={t('colNas')} className="col-nas" />
        <SortHeader column="name" label={t('colName')} className="col-name" />
        <th class="col-fonction">{t('colFonction')}</th>
        {QUARTER_LABELS.map((label, q) => (
          <SortHeader key={label} column={`t${q + 1}` as SortKey} label={label} className="col-quarter" />
        ))}
        <th class="col-action" />
      </tr>
    </thead>
  );
}

/** The declared total of each quarter, under the rows. */
export function TotalsRow() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  return (
    <tfoot>
      <tr class="totals">
        <td colSpan={3}>
          {t('totalDeclared')} ({wf.lines.value.length})
        </td>
        {wf.totals.value.map((amount, q) => (
          <td class="col-quarter mono" key={q}>
            <span dir="ltr">{formatAmount(amount, lang)}</span>
          </td>
        ))}
        <td class="col-action" />
      </tr>
    </tfoot>
  );
}
