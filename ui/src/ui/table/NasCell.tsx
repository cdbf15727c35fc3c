import { useState } from 'preact/hooks';
import { fill, pad2 } from '../../domain';
import { employeeTag, type TableRow } from '../../app/review';
import { visibleControls } from '../../app/visibleText';
import { FIXED } from '../../i18n/texts';
import { useModels, type LangAccess } from '../context';
import { RestoreButton } from './RestoreButton';

const NAS_MAX_LENGTH = 14;

function AddKeyButton({ row, access, tab }: { row: TableRow; access: LangAccess; tab: number }) {
  const { wf } = useModels();
  const { t } = access;
  if (row.keyToAdd === null || !row.hasSalary) return null;
  const key = pad2(row.keyToAdd);
  return (
    <button
      type="button"
      class="cell-button key-button mono"
      tabIndex={tab}
      data-cell="key"
      title={fill(t('nasAddKey'), { key })}
      aria-label={`${fill(t('nasAddKey'), { key })} — ${employeeTag(row.employee, row.corrections)}`}
      // Keeps the focus in the editor, which would otherwise close before the press lands.
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => wf.setNas(row.employee.matricule, row.shownNas + key)}
    >
      +{key}
    </button>
  );
}

function NasEditor({ row, access, tab }: { row: TableRow; access: LangAccess; tab: number }) {
  const { wf } = useModels();
  const { t } = access;
  const { matricule } = row.employee;
  // Emptied by the user: the field stays empty while it has the focus, so that
  // the digits typed next are the number, not the scanned one with more after it.
  const [cleared, setCleared] = useState(false);
  return (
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
      aria-label={`${t('colNas')} — ${employeeTag(row.employee, row.corrections)}`}
      aria-invalid={row.needsNumber || undefined}
      value={cleared ? '' : visibleControls(row.shownNas)}
      onFocus={() => wf.setEditingNas(matricule)}
      onBlur={() => {
        setCleared(false);
        wf.setEditingNas(null);
      }}
      onInput={(e) => {
        const input = e.currentTarget;
        wf.setNas(matricule, input.value);
        const shown = wf.nasOverrides.value.get(matricule);
        setCleared(shown === undefined);
        // The stored number may not change (a letter typed), so put the shown one back by hand.
        const want = shown ?? '';
        if (input.value !== want) input.value = want;
      }}
    />
  );
}

export function NasCell({ row, access, tab }: { row: TableRow; access: LangAccess; tab: number }) {
  const { wf } = useModels();
  const { matricule } = row.employee;
  const { t } = access;
  const scanned = visibleControls(row.employee.nas) || t('scannedEmpty');
  const restore = row.nasCorrected && (
    <RestoreButton label={fill(t('restoreScanned'), { scanned })} onRestore={() => wf.restoreNas(matricule)} />
  );
  if (row.showEditor) {
    return (
      <span class="nas-cell">
        <NasEditor row={row} access={access} tab={tab} />
        <AddKeyButton row={row} access={access} tab={tab} />
        {restore}
      </span>
    );
  }
  return (
    <span class="nas-cell">
      <bdi dir="ltr" class="nas-number">
        {visibleControls(row.shownNas) || '—'}
      </bdi>
      <AddKeyButton row={row} access={access} tab={tab} />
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
          aria-label={`${t('nasEdit')} — ${employeeTag(row.employee, row.corrections)}`}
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
