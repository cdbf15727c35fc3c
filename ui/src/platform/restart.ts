// When the page's web process dies, the window loads the page again with
// this fragment: everything the user had done is gone with it.

/** The fragment the window adds to the page's address after such a reload. */
export const RESTARTED_FRAGMENT = '#restarted';

/** The parts of the window this reads and tidies. */
export interface RestartWindow {
  readonly location: Pick<Location, 'hash' | 'pathname' | 'search'>;
  readonly history: Pick<History, 'replaceState'>;
}

/**
 * Whether the page was loaded again after its web process died. The fragment
 * is taken off the address, so that a later reload does not say it again.
 */
export function takeRestartFlag(win: RestartWindow): boolean {
  if (win.location.hash !== RESTARTED_FRAGMENT) return false;
  win.history.replaceState(null, '', win.location.pathname + win.location.search);
  return true;
}
