import { describe, expect, it } from 'vitest';
import { signal } from '@preact/signals';
import type { DacMasses } from '../domain';
import { afterDacImport, createDacEntry } from './dacEntry';

const TYPED: DacMasses = [100, null, 300, null];

describe('afterDacImport', () => {
  it.each<[string, string, DacMasses, string]>([
    [
      'monthly returns add up; quarters the file names replace the typed ones',
      'Période;Masse\n01/2024;10\n02/2024;20,50\n2024-03;1\nT3;7\n',
      [3150, null, 700, null],
      'imported T1 T3',
    ],
    ['a file naming no quarter changes nothing', 'Période;Masse\n', TYPED, 'empty'],
    ['one refused line: nothing changes, the line is named', 'T1;10\nT2;dix\n', TYPED, 'refused 2'],
    ['a line of another year is refused', 'T1;10\n05/2023;10\n', TYPED, 'refused 2'],
  ])('%s', (_, text, masses, outcome) => {
    const after = afterDacImport(TYPED, text, 2024);
    expect(after.masses).toEqual(masses);
    const o = after.outcome;
    const shown =
      o.kind === 'imported'
        ? `imported ${o.quarters.map((q) => `T${q + 1}`).join(' ')}`
        : o.kind === 'refused'
          ? `refused ${o.refused.map((r) => r.line).join(' ')}`
          : o.kind;
    expect(shown).toBe(outcome);
  });
});

describe('createDacEntry', () => {
  it('keeps the returns of each year apart, and forgets them all for another folder', () => {
    const annee = signal(2024);
    const dac = createDacEntry(annee);
    dac.setDacQuarter(1, 500);
    annee.value = 2023;
    expect(dac.dac.value).toEqual([null, null, null, null]);
    dac.importDacText('T4;1');
    expect(dac.dac.value).toEqual([null, null, null, 100]);
    expect(dac.dacImport.value).toEqual({ kind: 'imported', quarters: [3] });
    annee.value = 2024;
    expect(dac.dac.value).toEqual([null, 500, null, null]);
    // What an import of 2023 did is not said of 2024.
    expect(dac.dacImport.value).toBe(null);
    // Clearing the last typed quarter leaves the year with nothing kept.
    dac.setDacQuarter(1, null);
    expect(dac.dacByYear.value.has(2024)).toBe(false);
    dac.reset();
    expect([dac.dacByYear.value.size, dac.dacImport.value]).toEqual([0, null]);
  });
});
