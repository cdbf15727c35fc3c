import { describe, expect, it } from 'vitest';
import type { DeclarationLine, ValidationIssue } from '../domain';
import { firstHolderOf } from './duplicates';

const line = (lineIndex: number, nas: string) => ({ lineIndex, empIndex: lineIndex * 2, nas }) as DeclarationLine;
const duplicate = (lineIndex: number): ValidationIssue => ({
  severity: 'warning',
  code: 'NAS_DUPLICATE',
  message: '',
  messageAr: '',
  lineIndex,
  rowHint: lineIndex * 2 + 1,
});

describe('firstHolderOf', () => {
  it('finds the earlier line of the same ten-digit base, typed with or without key and blanks', () => {
    const lines = [line(0, '851234567826'), line(1, '9011223344'), line(2, '85 12345678'), line(3, '901122334451')];
    expect(firstHolderOf(lines, duplicate(2))?.lineIndex).toBe(0);
    expect(firstHolderOf(lines, duplicate(3))?.lineIndex).toBe(1);
    expect(firstHolderOf(lines, duplicate(1))).toBe(null);
    expect(firstHolderOf(lines, { ...duplicate(2), code: 'NAS_NO_CLE' })).toBe(null);
  });
});
