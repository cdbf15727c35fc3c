import { describe, expect, it } from 'vitest';
import { takeRestartFlag, type RestartWindow } from './restart';

function fakeWindow(hash: string) {
  const replaced: string[] = [];
  const win: RestartWindow = {
    location: { hash, pathname: '/index.html', search: '' },
    history: { replaceState: (_data, _unused, url) => void replaced.push(String(url)) },
  };
  return { win, replaced };
}

describe('takeRestartFlag', () => {
  it('says so once, taking the fragment off the address', () => {
    const { win, replaced } = fakeWindow('#restarted');
    expect(takeRestartFlag(win)).toBe(true);
    expect(replaced).toEqual(['/index.html']);
  });

  it.each(['', '#', '#restarted-x', '#other'])('an ordinary load (%j) says nothing and changes nothing', (hash) => {
    const { win, replaced } = fakeWindow(hash);
    expect(takeRestartFlag(win)).toBe(false);
    expect(replaced).toEqual([]);
  });
});
