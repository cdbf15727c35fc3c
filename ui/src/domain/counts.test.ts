import { describe, expect, it } from 'vitest';
import { counted } from './counts';

describe('counted', () => {
  it.each([
    [0, '0 salarié', '0 أجير'],
    [1, '1 salarié', 'أجير واحد'],
    [2, '2 salariés', 'أجيران'],
    [3, '3 salariés', '3 أجراء'],
    [10, '10 salariés', '10 أجراء'],
    [11, '11 salariés', '11 أجيرًا'],
    [99, '99 salariés', '99 أجيرًا'],
    [100, '100 salariés', '100 أجير'],
    [102, '102 salariés', '102 أجير'],
    [105, '105 salariés', '105 أجراء'],
    [2011, '2011 salariés', '2011 أجيرًا'],
  ])('%i employees', (n, fr, ar) => {
    expect(counted(n, 'employee', 'fr')).toBe(fr);
    expect(counted(n, 'employee', 'ar')).toBe(ar);
  });

  it('agrees the adjective with the noun', () => {
    expect([1, 2, 7, 34].map((n) => counted(n, 'declared', 'ar'))).toEqual([
      'أجير واحد مصرَّح به',
      'أجيران مصرَّح بهما',
      '7 أجراء مصرَّح بهم',
      '34 أجيرًا مصرَّحًا بهم',
    ]);
    expect(counted(1, 'declared', 'fr')).toBe('1 salarié déclaré');
  });
});
