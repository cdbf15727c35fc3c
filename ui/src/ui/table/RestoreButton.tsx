/**
 * A small button that puts back what the folder says. It stays out of the Tab
 * order when `tab` is -1 (beside a field, where Tab must reach the next field;
 * Escape in that field does the same).
 */
export function RestoreButton({ label, onRestore, tab }: { label: string; onRestore: () => void; tab?: number }) {
  return (
    <button
      type="button"
      class="cell-button"
      title={label}
      aria-label={label}
      tabIndex={tab}
      onClick={onRestore}
      data-cell="restore"
    >
      ↺
    </button>
  );
}
