import { describe, expect, it } from 'vitest';
import { formatCentimes, frenchGrouped, onlyDigits, plainDecimal, trimText } from './format';

describe('formatCentimes', () => {
  it.each<[number | bigint, string]>([
    [0, '0.00'],
    [-0, '0.00'],
    [7, '0.07'],
    [-7, '-0.07'],
    [99, '0.99'],
    [100, '1.00'],
    [-100, '-1.00'],
    [-250, '-2.50'],
    [45050, '450.50'],
    [123456789, '1234567.89'],
    [Number.MAX_SAFE_INTEGER, '90071992547409.91'],
    [-Number.MAX_SAFE_INTEGER, '-90071992547409.91'],
    [2 ** 60, '11529215046068469.76'],
    [1e21, '10000000000000000000.00'],
    [0n, '0.00'],
    [-5n, '-0.05'],
    [9_223_372_036_854_775_807n, '92233720368547758.07'],
    [-9_223_372_036_854_775_808n, '-92233720368547758.08'],
  ])('%s centimes are %s', (centimes, text) => {
    expect(formatCentimes(centimes)).toBe(text);
  });

  it.each([[0.5], [NaN], [Infinity], [-Infinity]])('refuses %s', (centimes) => {
    expect(() => formatCentimes(centimes)).toThrow(RangeError);
  });
});

describe('trimText', () => {
  const blanks = '\t\n\v\f\r \u00a0\u1680\u2000\u2005\u200a\u2028\u2029\u202f\u205f\u3000\ufeff';

  it('removes every declaration blank at both ends and none inside', () => {
    expect(trimText(`${blanks}a ${blanks} b${blanks}`)).toBe(`a ${blanks} b`);
  });

  it.each([['\u200b'], ['\u180e'], ['\u0085'], ['\u200e']])('keeps %j, which is no blank here', (c) => {
    expect(trimText(`${c}x${c}`)).toBe(`${c}x${c}`);
  });
});

describe('plainDecimal', () => {
  it.each([
    [2024, '2024'],
    [2024.5, '2024.5'],
    [-3, '-3'],
    [1e21, '1000000000000000000000'],
    [1.5e22, '15000000000000000000000'],
    [-2.5e-7, '-0.00000025'],
    [1e-7, '0.0000001'],
    [NaN, 'NaN'],
  ])('%s is %s', (n, text) => {
    expect(plainDecimal(n)).toBe(text);
  });
});

describe('frenchGrouped', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [20000, '20\u202f000'],
    [24000, '24\u202f000'],
    [1234567, '1\u202f234\u202f567'],
  ])('%s is %j', (n, text) => {
    expect(frenchGrouped(n)).toBe(text);
  });
});

describe('onlyDigits', () => {
  it.each([
    ['12 34', '1234'],
    ['85-12.34/56', '85123456'],
    ['١٢٣', ''],
    ['１２', ''],
    ['', ''],
  ])('%s keeps %s', (typed, digits) => {
    expect(onlyDigits(typed)).toBe(digits);
  });
});
