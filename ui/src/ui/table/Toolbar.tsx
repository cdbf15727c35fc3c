import { counted, fill } from '../../domain';
import { useLang, useModels } from '../context';

function FilterChip({ tone, on, label, onToggle }: { tone: string; on: boolean; label: string; onToggle: () => void }) {
  return (
    <button type="button" class={`chip chip-${tone}`} aria-pressed={on} data-on={on} onClick={onToggle}>
      {label}
    </button>
  );
}

/** The search, the filters on rows in error or with a warning, and the way back for excluded employees. */
export function Toolbar() {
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
        <FilterChip
          tone="bad"
          on={badOnly}
          onToggle={wf.toggleBadOnly}
          label={fill(t('badOnlyToggle'), { count: badCount, suffix: badOnly ? t('badOnlySuffix') : '' }).trim()}
        />
      )}
      {warnCount > 0 && (
        <FilterChip
          tone="warn"
          on={warnOnly}
          onToggle={wf.toggleWarnOnly}
          label={fill(t('warnOnlyToggle'), { count: warnCount, suffix: warnOnly ? t('badOnlySuffix') : '' }).trim()}
        />
      )}
      {excludedCount > 0 && (
        <button type="button" class="chip chip-restore" onClick={() => wf.restoreExcluded()}>
          {fill(t('restoreExcluded'), { excluded: counted(excludedCount, 'excluded', lang) })}
        </button>
      )}
    </div>
  );
}
