import { describe, expect, it } from 'vitest';
import { visibleControls } from './visibleText';

describe('visibleControls', () => {
  it('writes out every direction control and leaves other text alone', () => {
    const cases: [string, string][] = [
      ['1234', '1234'],
      ['\u202E1234', '[U+202E]1234'],
      ['12\u061C34', '12[U+061C]34'],
      ['\u200E\u200F', '[U+200E][U+200F]'],
      ['\u202A\u202B\u202C\u202D', '[U+202A][U+202B][U+202C][U+202D]'],
      ['\u2066a\u2067b\u2068c\u2069', '[U+2066]a[U+2067]b[U+2068]c[U+2069]'],
      // Joiners and Arabic letters are not direction controls.
      ['\u200D\u0628', '\u200D\u0628'],
    ];
    for (const [text, shown] of cases) expect(visibleControls(text), JSON.stringify(text)).toBe(shown);
  });
});
