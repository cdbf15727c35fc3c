import { describe, expect, it } from 'vitest';
import { fillMessage, hasErrors, issueMessage, makeIssue, MESSAGES, SEVERITY } from './messages';
import type { ValidationIssue } from './types';

describe('fillMessage', () => {
  it.each([
    ['{a} et {b}', { a: 'x', b: 'y' }, 'x et y'],
    ['{a}', { a: '{b}', b: 'no' }, '{b}'],
    ['{a}', { a: "$& $1 $$ $'" }, "$& $1 $$ $'"],
    ['{missing} stays', {}, '{missing} stays'],
    ['{toString}', {}, '{toString}'],
    ['{w}', { w: { fr: 'entrée', ar: 'الدخول' } }, 'entrée'],
  ])('%j with %j gives %j', (template, params, text) => {
    expect(fillMessage(template, params, 'fr')).toBe(text);
  });

  it('picks the Arabic form of a bilingual value', () => {
    expect(fillMessage('[{w}]', { w: { fr: 'entrée', ar: 'الدخول' } }, 'ar')).toBe('[الدخول]');
  });
});

describe('message table', () => {
  it('leaves no placeholder unfilled once its parameters are given', () => {
    for (const [code, { fr, ar }] of Object.entries(MESSAGES)) {
      const names = new Set([...`${fr}${ar}`.matchAll(/\{(\w+)\}/g)].map((m) => m[1]!));
      const params = Object.fromEntries([...names].map((n) => [n, 'X']));
      const issue = makeIssue(code as keyof typeof MESSAGES, params);
      expect(issue.message, code).not.toMatch(/\{\w+\}/);
      expect(issue.messageAr, code).not.toMatch(/\{\w+\}/);
    }
  });

  it('gives the same codes severities and messages', () => {
    expect(Object.keys(SEVERITY).sort()).toEqual(Object.keys(MESSAGES).sort());
  });
});

describe('makeIssue', () => {
  it('leaves absent targets out entirely', () => {
    const issue = makeIssue('SALARY_ZERO', {}, { lineIndex: 0, rowHint: 1 });
    expect(Object.keys(issue)).toEqual(['severity', 'code', 'message', 'messageAr', 'lineIndex', 'rowHint']);
  });
});

describe('issueMessage', () => {
  const issue: ValidationIssue = { severity: 'error', code: 'X', message: 'Bonjour', messageAr: 'مرحبا' };
  it.each([
    ['fr', issue, 'Bonjour'],
    ['ar', issue, 'مرحبا'],
    ['ar', { ...issue, messageAr: '' }, 'Bonjour'],
    ['fr', { ...issue, message: '' }, ''],
  ] as const)('%s of %j is %j', (lang, i, text) => {
    expect(issueMessage(lang, i)).toBe(text);
  });
});

describe('hasErrors', () => {
  it.each([
    [[], false],
    [[{ severity: 'warning' }], false],
    [[{ severity: 'warning' }, { severity: 'error' }], true],
  ] as const)('%j: %s', (issues, blocked) => {
    expect(hasErrors(issues)).toBe(blocked);
  });
});
