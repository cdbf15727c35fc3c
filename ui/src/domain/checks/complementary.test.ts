import { describe, expect, it } from 'vitest';
import { buildPack } from '../pack';
import type { EmployerForm } from '../types';
import { complementaryDeclaration, linesFromPack } from './complementary';
import { lineOf } from './testLines';

const S = 6_000_000;
const form: EmployerForm = {
  matriculeEmployeur: '0123456789',
  raisonSociale: 'SARL T',
  adresse: 'ALGER',
  centrePayeur: '16000',
  typeDeclaration: 'N',
};

describe('complementaryDeclaration', () => {
  const filed = [0, 1, 2].map((i) => lineOf(i, [S, S, S, S]));
  it('keeps only the employees added or changed since the filed declaration, numbered again, type C', () => {
    const today = [
      lineOf(0, [S, S, S, S]),
      lineOf(1, [S, S, S, S + 100]),
      lineOf(2, [S, S, S, S], { lineIndex: 5 }),
      lineOf(3, [0, 0, S, S], { empIndex: 7 }),
      lineOf(4, [0, 0, 0, S], { nas: '', nom: 'NOUVEAU', prenom: 'ALI' }),
    ];
    const c = complementaryDeclaration(form, filed, today);
    expect(c.form).toEqual({ ...form, typeDeclaration: 'C' });
    expect([c.added, c.changed]).toEqual([2, 1]);
    expect(c.lines.map((l) => [l.lineIndex, l.empIndex, l.nom])).toEqual([
      [0, 1, 'NOM1'],
      [1, 7, 'NOM3'],
      [2, 4, 'NOUVEAU'],
    ]);
    expect(c.lines[0]!.t4SalaireCent).toBe(S + 100);
  });

  it('has no line when nothing changed, whatever the order, and leaves out who has gone', () => {
    const c = complementaryDeclaration(form, filed, [filed[2]!, filed[0]!]);
    expect(c.lines).toEqual([]);
  });

  it('compares with a filed declaration read back from its pack', () => {
    const withDates = [
      lineOf(0, [S, S, 0, 0], { dateSortie: '2024-06-30', observation: 'CHAUFFEUR' }),
      lineOf(1, [S, S + 1, S, S]),
    ];
    const fromPack = linesFromPack(buildPack(form, 2024, withDates).pack);
    expect(fromPack).toEqual(withDates);
    const today = [...withDates, lineOf(2, [0, 0, 0, S])];
    expect(complementaryDeclaration(form, fromPack, today).lines.map((l) => l.nom)).toEqual(['NOM2']);
  });
});
