import '../../styles/latin.css';
import { useEffect, useRef } from 'preact/hooks';
import { counted, fill } from '../../domain';
import { useLang, useModels } from '../context';
import { LatinNamesList } from './LatinNamesList';

/**
 * Up front on the review: how many names the DAS files cannot write, that
 * they block those files and not the pack, and the list that gives them.
 */
export function LatinNotice() {
  const { names } = useModels();
  const { t, lang } = useLang();
  const total = names.total.value;
  const open = names.isOpen.value;
  const opener = useRef<HTMLButtonElement>(null);
  const wasOpen = useRef(open);
  // The list closed: the focus goes back to the button that opens it, not to the page's start.
  useEffect(() => {
    if (wasOpen.current && !open) opener.current?.focus();
    wasOpen.current = open;
  }, [open]);
  if (total === 0) return null;
  const left = names.left.value;
  return (
    <section class="latin-notice" data-done={left === 0 || undefined} aria-label={t('latinHeading')}>
      <div class="latin-notice-line">
        <p>
          {left > 0 && <>{fill(t('latinNotice'), { names: counted(total, 'name', lang) })} </>}
          <strong role="status">
            {left === 0
              ? fill(t('latinAllDone'), { total: counted(total, 'name', lang) })
              : fill(t('latinNoticeLeft'), { left: counted(left, 'name', lang), total })}
          </strong>
        </p>
        {!open && (
          <button type="button" class="btn btn-secondary btn-small" ref={opener} onClick={() => names.open(true)}>
            {t('latinOpen')}
          </button>
        )}
      </div>
      {open && <LatinNamesList />}
    </section>
  );
}
