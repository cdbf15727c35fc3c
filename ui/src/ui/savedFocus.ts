import type { RefObject } from 'preact';
import { useLayoutEffect } from 'preact/hooks';

/** Whether nothing in the page holds the focus: it fell to the body when what held it went away. */
function focusIsLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body;
}

/**
 * Puts the focus on a panel that has just replaced the button that made it
 * (the saved panel after a save), where it would otherwise fall to the page
 * body. After a native dialog the window gets its focus back only later, and
 * the web view then leaves it on the body: the panel takes it then, unless
 * the user already went elsewhere. A panel shown by a change of step leaves
 * the focus to that step's heading.
 */
export function useFocusOnArrival(panel: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const take = () => {
      if (focusIsLost()) panel.current?.focus();
    };
    take();
    if (document.hasFocus()) return;
    window.addEventListener('focus', take, { once: true });
    return () => window.removeEventListener('focus', take);
  }, []);
}
