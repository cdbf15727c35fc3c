import { describe, expect, it } from 'vitest';
import { BoundedMap, TupleMap } from './caches';

describe('BoundedMap', () => {
  it('makes each value once, and starts afresh when full', () => {
    const made: string[] = [];
    const map = new BoundedMap<string, string>(2);
    const get = (key: string) =>
      map.get(key, (k) => {
        made.push(k);
        return k.toUpperCase();
      });
    expect([get('a'), get('b'), get('a')]).toEqual(['A', 'B', 'A']);
    expect(made).toEqual(['a', 'b']);
    get('c'); // full: emptied, then c filed
    get('a');
    expect(made).toEqual(['a', 'b', 'c', 'a']);
  });

  it('keeps a false verdict', () => {
    let calls = 0;
    const map = new BoundedMap<string, boolean>(8);
    map.get('x', () => {
      calls++;
      return false;
    });
    map.get('x', () => {
      calls++;
      return false;
    });
    expect(calls).toBe(1);
  });
});

describe('TupleMap', () => {
  it('files by every key in turn, undefined and objects by identity included', () => {
    const both = { fr: 'T1', ar: 'T1' };
    const map = new TupleMap<string>(16);
    let n = 0;
    const get = (keys: unknown[]) => map.get(keys, () => `v${n++}`);
    expect(get(['CODE', 'T1', undefined])).toBe('v0');
    expect(get(['CODE', 'T1', undefined])).toBe('v0');
    expect(get(['CODE', 'T1', 'x'])).toBe('v1');
    expect(get(['CODE', both])).toBe('v2');
    expect(get(['CODE', { ...both }])).toBe('v3');
    expect(get(['OTHER', 'T1', undefined])).toBe('v4');
  });

  it('starts afresh once it holds its limit', () => {
    const map = new TupleMap<number>(2);
    let n = 0;
    map.get(['a'], () => n++);
    map.get(['b'], () => n++);
    expect(map.get(['a'], () => n++)).toBe(2);
  });
});
