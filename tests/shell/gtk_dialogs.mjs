// Drives GTK's dialogs in a virtual display as a user would, with xdotool:
// found by their title, given the keyboard, sent keys until they close.
// No step is paced by a fixed pause: each waits, within a bound, on what the
// display shows.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

export function findWindow(title) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).toString().trim().split('\n')[0];
  } catch {
    return '';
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

// The window titled `title` once it is shown: xdotool's --sync returns as
// soon as the window is mapped, and the search ends with a clear failure
// when none comes.
export function shownWindow(title, timeout = 20000) {
  try {
    return execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], { timeout })
      .toString()
      .trim()
      .split('\n')[0];
  } catch {
    throw new Error(`no window titled ${title} was shown within ${timeout} ms`);
  }
}

// Gives the keyboard to window `id` (waiting until the display says it has
// it) and sends it `keys` as a user would type them; false once it is gone.
export function typeInto(id, keys) {
  try {
    execFileSync('xdotool', ['windowfocus', '--sync', id], { stdio: 'ignore', timeout: 5000 });
    for (const [how, what] of keys) {
      if (how === 'key') execFileSync('xdotool', ['key', '--clearmodifiers', ...what], { stdio: 'ignore' });
      else execFileSync('xdotool', ['type', '--delay', '20', what], { stdio: 'ignore' });
    }
    return true;
  } catch {
    // The window closed, or was replaced, between the search and the keys.
    return false;
  }
}

// The window on which GTK writes the X time of the last key or click it
// read for toplevel `id` (_NET_WM_USER_TIME, on the window that
// _NET_WM_USER_TIME_WINDOW names, or on the toplevel itself).
function keyClockOf(id) {
  try {
    const named = execFileSync('xprop', ['-id', id, '_NET_WM_USER_TIME_WINDOW']).toString();
    return (named.match(/window id # (0x[0-9a-f]+)/i) ?? [null, id])[1];
  } catch {
    return id;
  }
}

// That time, '' before any key, null once the window is gone.
function lastKeyTime(clock) {
  try {
    const text = execFileSync('xprop', ['-id', clock, '_NET_WM_USER_TIME'], { stdio: ['ignore', 'pipe', 'ignore'] })
      .toString();
    return (text.match(/= (\d+)/) ?? [null, ''])[1];
  } catch {
    return null;
  }
}

// Sends window `title` the user's keys until it closes. Shown and focused,
// a GTK dialog still tells nothing of whether its widgets listen yet (the
// file chooser builds its list and may take the focus back to it as it
// loads), but GTK writes on the window the time of each key it reads: the
// keys are sent again only once GTK has read them, the window did not
// close, and the same window is still shown. So no key is ever left queued
// to land on the window that comes next (the question after a save).
export async function typeUntilClosed(title, keys, timeout = 30000) {
  const id = shownWindow(title);
  const clock = keyClockOf(id);
  const started = performance.now();
  const closed = () => findWindow(title) !== id;
  for (let wait = 1000; ; wait = Math.min(wait * 2, 8000)) {
    if (closed()) break;
    const before = lastKeyTime(clock);
    if (!typeInto(id, keys)) break;
    const read = await waitUntil(() => closed() || lastKeyTime(clock) !== before, timeout);
    assert.ok(read, `the window titled ${title} read none of ${JSON.stringify(keys)} within ${timeout} ms`);
    if (await waitUntil(closed, wait)) break;
    if (performance.now() - started > timeout) break;
  }
  assert.ok(closed(), `the window titled ${title} did not close after ${JSON.stringify(keys)}`);
}

// Finds the dialog by its title and sends it a key as a user would.
export function pressInWindow(title, key) {
  return typeUntilClosed(title, [['key', [key]]]);
}

// Types a folder into the folder picker's location entry and accepts it.
// Ctrl+A first: should the keys come again, it selects what the entry holds
// (or the list, where "/" opens the entry afresh), so the path typed anew
// replaces a path the chooser took only in part.
export function chooseFolder(title, folder) {
  return typeUntilClosed(title, [['key', ['ctrl+a']], ['type', folder], ['key', ['Return']]]);
}

