// Drives GTK's dialogs in a virtual display as a user would, with xdotool:
// found by their title, given the keyboard, sent keys until they close.
// No step is paced by a fixed pause: each waits, within a bound, on what the
// display shows.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

// xdotool keeps Xlib's own error handler, which ends the program on any X
// error: a search walks every window of the display, and one that goes while
// it looks (GTK tears down a closed dialog's windows as the next one shows)
// ends it as if nothing matched. Such a search is made again.
const X_ERROR = /X Error of failed request/;

function xdotool(args) {
  try {
    return { out: execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString() };
  } catch (error) {
    return { out: '', xError: X_ERROR.test(String(error.stderr)) };
  }
}

// The first window shown titled `title`, '' when there is none.
export function findWindow(title) {
  for (let attempt = 0; attempt < 50; attempt++) {
    const { out, xError } = xdotool(['search', '--onlyvisible', '--name', `^${title}$`]);
    if (!xError) return out.trim().split('\n')[0];
  }
  throw new Error(`the search for a window titled ${title} ended on an X error 50 times running`);
}

// Whether window `id` is still on screen: a dialog that closes is unmapped
// (the file dialogs) or destroyed (the questions). Asked of the window
// itself, so that no other window's coming or going can make it look closed;
// when the display cannot say, it counts as shown and is asked again.
export function isShown(id) {
  try {
    return !/Map State: IsUnMapped/.test(execFileSync('xwininfo', ['-id', id], { stdio: ['ignore', 'pipe', 'pipe'] }).toString());
  } catch (error) {
    return !/No such window/.test(String(error.stderr));
  }
}

// Tries `condition` until it holds or `timeout` ms have passed; true when it held.
export async function waitUntil(condition, timeout) {
  const deadline = performance.now() + timeout;
  for (;;) {
    if (await condition()) return true;
    if (performance.now() > deadline) return false;
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The window titled `title` once it is shown, or a clear failure when none
// comes within `timeout` ms.
export async function shownWindow(title, timeout = 20000) {
  let id = '';
  if (await waitUntil(() => (id = findWindow(title)) !== '', timeout)) return id;
  throw new Error(`no window titled ${title} was shown within ${timeout} ms`);
}

// Gives the keyboard to window `id` (waiting until the display says it has
// it) and sends it `keys` as a user would type them. False, with no key
// sent, when the window could not be given the keyboard (it closed, or the
// display was too slow to say it has it).
export function typeInto(id, keys) {
  try {
    execFileSync('xdotool', ['windowfocus', '--sync', id], { stdio: 'ignore', timeout: 5000 });
  } catch {
    return false;
  }
  for (const [how, what] of keys) {
    if (how === 'key') execFileSync('xdotool', ['key', '--clearmodifiers', ...what], { stdio: 'ignore' });
    else execFileSync('xdotool', ['type', '--delay', '20', what], { stdio: 'ignore' });
  }
  return true;
}

// The X time of the last key or click GTK read for toplevel `id`, which it
// writes as _NET_WM_USER_TIME on the toplevel (or on the window that
// _NET_WM_USER_TIME_WINDOW names): '' before any, null once it is gone.
function lastKeyTime(id) {
  const read = (window, property) =>
    execFileSync('xprop', ['-id', window, property], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  try {
    const own = (read(id, '_NET_WM_USER_TIME').match(/= (\d+)/) ?? [null, ''])[1];
    const named = (read(id, '_NET_WM_USER_TIME_WINDOW').match(/window id # (0x[0-9a-f]+)/i) ?? [null, ''])[1];
    const there = named ? (read(named, '_NET_WM_USER_TIME').match(/= (\d+)/) ?? [null, ''])[1] : '';
    return `${own}/${there}`;
  } catch {
    return null;
  }
}

// Where the keyboard is, for a failure to say: the focused window and the windows shown.
export function whereKeysGo(id) {
  const run = (args) => {
    try {
      return execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
    } catch {
      return '?';
    }
  };
  const focus = run(['getwindowfocus']);
  const shown = run(['search', '--onlyvisible', '--name', '.'])
    .split('\n')
    .map((w) => `${w} ${run(['getwindowname', w])}`);
  return `window ${id}; focus on ${focus} ${run(['getwindowname', focus])}; shown: ${shown.join(', ')}`;
}

// Sends window `title` the user's keys until it closes. Shown and focused,
// a GTK dialog still tells nothing of whether its widgets listen yet (on a
// busy machine the save dialog reads a Return while it still lists its
// folder, and does nothing with it), but GTK writes on the window the time
// of each key it reads. Keys it did not read are sent again after a second,
// then two… Keys it read are sent again only after five seconds, then ten…
// without the window closing: what they do may take a while (the save dialog
// asks the file system before it answers), and keys sent meanwhile would
// reach what comes next, GTK handing them to the question that follows a
// save: where a question follows, `once` keeps keys it read from going again.
export async function typeUntilClosed(title, keys, timeout = 30000, once = false) {
  const id = await shownWindow(title);
  const started = performance.now();
  const left = () => timeout - (performance.now() - started);
  const closed = () => !isShown(id);
  const what = JSON.stringify(keys);
  for (let round = 0; !closed(); round++) {
    const before = lastKeyTime(id);
    if (!typeInto(id, keys)) {
      assert.ok(left() > 0, `the window titled ${title} could not be given the keyboard within ${timeout} ms (${whereKeysGo(id)})`);
      await waitUntil(closed, 250);
      continue;
    }
    const unread = 1000 * 2 ** Math.min(round, 3);
    const read = await waitUntil(() => closed() || lastKeyTime(id) !== before, unread);
    if (read && (await waitUntil(closed, once ? Math.max(left(), 5000) : 5 * unread))) return;
    assert.ok(left() > 0, `the window titled ${title} did not close after ${what} within ${timeout} ms (${
      read ? 'read' : 'never read'}; ${whereKeysGo(id)})`);
  }
}

// Finds the dialog by its title and sends it a key as a user would.
export function pressInWindow(title, key, once = false) {
  return typeUntilClosed(title, [['key', [key]]], 30000, once);
}

// Types a folder into the folder picker's location entry and accepts it.
// Ctrl+A first: should the keys come again (the chooser read none of them),
// it selects what the entry holds (or the list, where "/" opens the entry
// afresh), so the path typed anew replaces anything there.
export function chooseFolder(title, folder) {
  return typeUntilClosed(title, [['key', ['ctrl+a']], ['type', folder], ['key', ['Return']]]);
}

