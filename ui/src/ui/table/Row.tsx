import { memo } from 'preact/compat';
import { fill } from '../../domain';
import { employeeTag, quarterCellParts, type TableRow } from '../../app/review';
import { birthDateShown } from '../../app/birthDate';
import { visibleControls } from '../../app/visibleText';
import { FIXED } from '../../i18n/texts';
import { useModels, type LangAccess } from '../context';
import { CorrectionRow } from './CorrectionRow';
import { NasCell } from './NasCell';

function Badge({ kind, title, children }: { kind: string; title?: string; children: string }) {
  return (
    <>
      {' '}
      <span class={`badge badge-${kind}`} title={title}>
        {children}
      </span>
    </>
  );
}

function NameCell({ row, access }: { row: TableRow; access: LangAccess }) {
  const { t } = access;
  const e = row.employee;
  const fixed = row.corrections;
  const nom = fixed?.nom ?? e.nom;
  const prenom = fixed?.prenom ?? e.prenom;
  const scanned = `${e.nom} ${e.prenom} ${birthDateShown(e.naissance)}`.trim() || t('scannedEmpty');
  return (
    <td class="col-name">
      {row.warn && (
        <>
          <span class="warn-mark" role="img" title={t('warnMark')} aria-label={t('warnMark')}>
            ⚠
          </span>{' '}
        </>
      )}
      {nom ? (
        <span class="name">{nom}</span>
      ) : (
        <bdi class="name" dir="ltr">
          {visibleControls(e.matricule)}
        </bdi>
      )}{' '}
      {prenom}
      {fixed !== undefined && (
        <Badge kind="fixed" title={fill(t('correctedTip'), { scanned })}>
          {t('correctedBadge')}
        </Badge>
      )}
      {e.fromPaiesOnly && <Badge kind="paies">{t('paiesOnlyBadge')}</Badge>}
      {e.noCnas && <Badge kind="nocnas">{FIXED.noCnasBadge}</Badge>}
    </td>
  );
}

function RowActions({ row, access, tab, open }: { row: TableRow; access: LangAccess; tab: number; open: boolean }) {
  const { wf } = useModels();
  const { t } = access;
  const e = row.employee;
  const tag = employeeTag(e, row.corrections);
  return (
    <td class="col-action">
      {row.hasSalary && (
        <button
          type="button"
          class="row-toggle row-correct"
          tabIndex={tab}
          data-cell="correct"
          aria-expanded={open}
          title={t('correctRow')}
          aria-label={`${t('correctRow')} — ${tag}`}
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
        aria-label={`${t(row.excluded ? 'reinclude' : 'exclude')} — ${tag}`}
        onClick={() => wf.toggleExcluded(e.matricule)}
      >
        {row.excluded ? '↩' : '✕'}
      </button>
    </td>
  );
}

interface RowProps {
  row: TableRow;
  access: LangAccess;
  /** The row's place in the table's view. */
  at: number;
  active: boolean;
  open: boolean;
}

function RowView({ row, access, at, active, open }: RowProps) {
  const tab = active ? 0 : -1;
  const e = row.employee;
  const look = row.excluded ? 'excluded' : !row.hasSalary ? 'idle' : row.needsNumber || row.bad ? 'bad' : undefined;
  return (
    <>
      <tr
        data-at={at}
        data-look={look}
        data-nocnas={e.noCnas || undefined}
        data-warn={row.warn || undefined}
        data-matricule={e.matricule}
      >
        <td class="col-nas mono">
          <NasCell row={row} access={access} tab={tab} />
        </td>
        <NameCell row={row} access={access} />
        <td class="col-fonction" title={e.fonction || undefined}>
          <span dir="auto">{e.fonction || '—'}</span>
        </td>
        {row.quarters.map((quarter, q) => (
          <td class="col-quarter mono" key={q}>
            <QuarterCell parts={quarterCellParts(quarter, access.lang)} />
          </td>
        ))}
        <RowActions row={row} access={access} tab={tab} open={open} />
      </tr>
      {open && <CorrectionRow row={row} access={access} at={at} />}
    </>
  );
}

// Rows are rebuilt on every change of the table's inputs; an unchanged row skips its redraw.
export const Row = memo(RowView, (a, b) => {
  if (a.access.lang !== b.access.lang || a.at !== b.at || a.active !== b.active || a.open !== b.open) return false;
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

/** Months in the interface language, then the amount, kept left to right. */
function QuarterCell({ parts }: { parts: { months: string; amount: string } | null }) {
  if (parts === null) return <span dir="ltr">—</span>;
  return (
    <>
      <span>{parts.months}</span> · <span dir="ltr">{parts.amount}</span>
    </>
  );
}
