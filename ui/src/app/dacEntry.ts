// The masses of the contribution returns (DAC) the user typed or imported,
// per declaration year, so that a change of year shows that year's returns.
// They belong to the folder in hand: a different folder starts them afresh.
import { action, batch, computed, signal, type ReadonlySignal } from '@preact/signals';
import { importDacCsv, NO_DAC, type DacMasses, type DacRefusal } from '../domain';

/** What the last import of a DAC file did: the quarters it filled, or the lines it refused. */
export type DacImportOutcome =
  | { readonly kind: 'imported'; readonly quarters: readonly number[] }
  | { readonly kind: 'refused'; readonly refused: readonly DacRefusal[] }
  | { readonly kind: 'empty' }
  | { readonly kind: 'failed'; readonly message: string };

/** The four quarters with one changed. */
export function withDacQuarter(masses: DacMasses, quarter: number, centimes: number | null): DacMasses {
  const next = [...masses] as [number | null, number | null, number | null, number | null];
  next[quarter] = centimes;
  return next;
}

/**
 * The masses after an import: each quarter the file names takes the file's
 * mass, the others keep what was typed. A file with a refused line changes
 * nothing: a month left out would make its quarter wrong without a word.
 */
export function afterDacImport(
  masses: DacMasses,
  text: string,
  year: number,
): { masses: DacMasses; outcome: DacImportOutcome } {
  const read = importDacCsv(text, year);
  if (read.refused.length > 0) return { masses, outcome: { kind: 'refused', refused: read.refused } };
  let next = masses;
  const quarters: number[] = [];
  read.masses.forEach((mass, q) => {
    if (mass === null) return;
    next = withDacQuarter(next, q, mass);
    quarters.push(q);
  });
  return { masses: next, outcome: quarters.length === 0 ? { kind: 'empty' } : { kind: 'imported', quarters } };
}

export function createDacEntry(annee: ReadonlySignal<number>) {
  const byYear = signal<ReadonlyMap<number, DacMasses>>(new Map());
  /** The returns of the year on screen. */
  const dac = computed(() => byYear.value.get(annee.value) ?? NO_DAC);
  const lastImport = signal<{ year: number; outcome: DacImportOutcome } | null>(null);
  /** What the last import did, while its year is on screen. */
  const dacImport = computed(() => {
    const last = lastImport.value;
    return last !== null && last.year === annee.value ? last.outcome : null;
  });

  function put(year: number, masses: DacMasses) {
    const next = new Map(byYear.value);
    if (masses.every((m) => m === null)) next.delete(year);
    else next.set(year, masses);
    byYear.value = next;
  }

  /** Records one quarter's mass for the year on screen; null forgets it. */
  const setDacQuarter = action((quarter: number, centimes: number | null) => {
    put(annee.value, withDacQuarter(dac.value, quarter, centimes));
  });

  /** Sets a year's four quarters (as the client file kept them). */
  const setDacYear = action((year: number, masses: DacMasses) => put(year, masses));

  /** Reads the text of a DAC file into the year on screen. */
  const importDacText = action((text: string) => {
    const { masses, outcome } = afterDacImport(dac.value, text, annee.value);
    batch(() => {
      put(annee.value, masses);
      lastImport.value = { year: annee.value, outcome };
    });
  });

  /** The file could not be read: nothing changes, the reason shows. */
  const dacImportFailed = action((message: string) => {
    lastImport.value = { year: annee.value, outcome: { kind: 'failed', message } };
  });

  const dismissDacImport = action(() => {
    lastImport.value = null;
  });

  /** Forgets the returns: a different folder is another employer's. */
  function reset() {
    batch(() => {
      byYear.value = new Map();
      lastImport.value = null;
    });
  }

  return {
    dacByYear: byYear,
    dac,
    dacImport,
    setDacQuarter,
    setDacYear,
    importDacText,
    dacImportFailed,
    dismissDacImport,
    reset,
  };
}
