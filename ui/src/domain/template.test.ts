import { describe, expect, it } from 'vitest';
import { cutTemplate, fill } from './template';

describe('cutTemplate', () => {
  it.each([
    ['', [''], []],
    ['plain', ['plain'], []],
    ['{a}', ['', ''], ['a']],
    ['x {a} y {b_2}.', ['x ', ' y ', '.'], ['a', 'b_2']],
    ['{a}{a}', ['', '', ''], ['a', 'a']],
    ['{not closed', ['{not closed'], []],
    ['{with space}', ['{with space}'], []],
  ])('cuts %j', (template, texts, names) => {
    expect(cutTemplate(template)).toEqual({ texts, names });
  });
});

describe('fill', () => {
  it.each([
    ['{count} exclu(s) — {what}', { count: 3 }, '3 exclu(s) — {what}'],
    // Replacement patterns and braces inside values are written as they are, never filled again.
    ['{n}{n}', { n: '$&' }, '$&$&'],
    ['[{a}]', { a: '{b}', b: 'x' }, '[{b}]'],
    // Only own values count.
    ['{constructor}', {}, '{constructor}'],
    ['{zero}', { zero: 0 }, '0'],
  ])('fills %j', (template, values, text) => {
    expect(fill(template, values)).toBe(text);
  });
});
