import { describe, expect, it } from 'vitest';
import { buildPack, emptyEmployerForm } from '../domain';
import { lineOf } from '../domain/checks/testLines';
import { filedDeclarationOf } from './filed';
import type { KeptFiled } from './types';

describe('filedDeclarationOf', () => {
  const lines = [lineOf(0, [100, 0, 0, 0]), lineOf(1, [0, 0, 0, 250], { observation: 'AGENT' })];
  const kept: KeptFiled = {
    kind: 'das',
    at: 1_700_000_000_000,
    files: [{ path: '/out/D24E1.TXT', sha256: 'ab' }],
    employees: buildPack(emptyEmployerForm(), 2024, lines).pack.employees,
  };

  it('gives back the lines as saved, with when and how they were filed', () => {
    expect(filedDeclarationOf(2024, kept)).toEqual({ year: 2024, kind: 'das', at: kept.at, files: kept.files, lines });
  });

  it.each([
    ['nothing filed', null],
    ['a client file of an older program', undefined],
    ['employees that are not a list', { ...kept, employees: {} as never }],
    ['an employee without a name', { ...kept, employees: [{ ...kept.employees[0]!, nom: 7 as never }] }],
    [
      'a fifth quarter',
      { ...kept, employees: [{ ...kept.employees[0]!, quarters: { 5: { jours: '3', salaire: '1.00' } } as never }] },
    ],
  ])('offers nothing for %s', (_, value) => {
    expect(filedDeclarationOf(2024, value)).toBeNull();
  });
});
