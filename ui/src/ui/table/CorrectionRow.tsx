import { useState } from 'preact/hooks';
import { fill, type CorrectionField, type EmployeeRecord } from '../../domain';
import { birthDateShown, birthDateTyped } from '../../app/birthDate';
import type { TableRow } from '../../app/review';
import type { TextKey } from '../../i18n/texts';
import { useModels, type LangAccess } from '../context';
import { RestoreButton } from './RestoreButton';

interface CorrectionEntry {
  readonly field: CorrectionField;
  readonly label: TextKey;
  readonly issueField: string;
  readonly date?: boolean;
  /** Offered only when the folder lacks the value, or one was typed: the entry date is the payroll's to give. */
  readonly whenMissing?: boolean;
}

const CORRECTION_FIELDS: readonly CorrectionEntry[] = [
  { field: 'nom', label: 'correctNom', issueField: 'nom' },
  { field: 'prenom', label: 'correctPrenom', issueField: 'prenom' },
  { field: 'naissance', label: 'correctNaissance', issueField: 'dateNaissance', date: true },
  { field: 'entree', label: 'correctEntree', issueField: 'dateEntree', date: true, whenMissing: true },
];

/** The value the folder gave, in the form the field shows it. */
function scannedOf(e: EmployeeRecord, field: CorrectionField, date: boolean): string {
  const value = e[field];
  return date ? birthDateShown(value) : value;
}

/** Whether the row offers the field. */
function offered(row: TableRow, entry: CorrectionEntry): boolean {
  if (!entry.whenMissing) return true;
  return row.employee[entry.field].trim() === '' || row.corrections?.[entry.field] !== undefined;
}

function CorrectionInput({ row, access, entry }: { row: TableRow; access: LangAccess; entry: CorrectionEntry }) {
  const { wf } = useModels();
  const { t } = access;
  const { field, label, issueField, date = false } = entry;
  const e = row.employee;
  const scanned = scannedOf(e, field, date);
  const typed = row.corrections?.[field];
  // What the user types stays as typed while they are in the field; the stored
  // value may be its reading (a date's day on two digits).
  const [draft, setDraft] = useState<string | null>(null);
  const restore = () => {
    setDraft(null);
    wf.setCorrection(e.matricule, field, '');
  };
  return (
    <label class="field field-inline">
      <span class="field-label">{t(label)}</span>
      <span class="field-with-action">
        <input
          type="text"
          data-field={issueField}
          dir={date ? 'ltr' : 'auto'}
          class={date ? 'mono' : undefined}
          placeholder={date ? t('datePlaceholder') : undefined}
          value={draft ?? typed ?? scanned}
          aria-keyshortcuts={typed !== undefined ? 'Escape' : undefined}
          onInput={(ev) => {
            const value = ev.currentTarget.value;
            setDraft(value);
            const stored = date ? birthDateTyped(value) : value;
            wf.setCorrection(e.matricule, field, stored === scanned ? '' : stored);
          }}
          onBlur={() => setDraft(null)}
          onKeyDown={(ev) => {
            if (ev.key !== 'Escape' || typed === undefined) return;
            ev.preventDefault();
            restore();
          }}
          autocomplete="off"
          spellcheck={false}
        />
        {typed !== undefined && (
          <RestoreButton
            tab={-1}
            label={fill(t('restoreScanned'), { scanned: scanned || t('scannedEmpty') })}
            onRestore={restore}
          />
        )}
      </span>
    </label>
  );
}

/** The fields that mend a name, a birth date or a missing entry date, under the row they belong to. */
export function CorrectionRow({ row, access, at }: { row: TableRow; access: LangAccess; at: number }) {
  return (
    <tr class="row-edit" data-for={row.employee.matricule} data-at={at}>
      <td colSpan={8}>
        <div class="row-edit-fields">
          {CORRECTION_FIELDS.filter((entry) => offered(row, entry)).map((entry) => (
            <CorrectionInput key={entry.field} row={row} access={access} entry={entry} />
          ))}
        </div>
      </td>
    </tr>
  );
}
