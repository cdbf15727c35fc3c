import { describe, expect, it } from 'vitest';
import { wholeCentimes } from './quarters';

describe('wholeCentimes', () => {
  it.each([
    [0, 0],
    [100, 100],
    [100.4, 100],
    [100.5, 101],
    [-100.5, -100],
    [-100.6, -101],
    // The largest double below 0.5: adding 0.5 first would round it up to 1.
    [0.49999999999999994, 0],
    [2 ** 53, 2 ** 53],
  ])('%d centimes are %d whole', (centimes, whole) => {
    expect(wholeCentimes(centimes)).toBe(whole);
  });

  it('never gives -0', () => {
    expect(Object.is(wholeCentimes(-0.5), 0)).toBe(true);
    expect(Object.is(wholeCentimes(-0.2), 0)).toBe(true);
  });
});
