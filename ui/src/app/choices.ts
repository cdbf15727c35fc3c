// What the user decided about the folder's employees: numbers typed, names and
// birth dates typed, who is left out. Keyed by matricule, so a change of year
// keeps them; a different folder starts them afresh.
import { action, batch, signal } from '@preact/signals';
import { onlyDigits, withCorrection, type CorrectionField, type CorrectionsByMatricule } from '../domain';

export function createChoices() {
  const nasOverrides = signal<ReadonlyMap<string, string>>(new Map());
  const corrections = signal<CorrectionsByMatricule>(new Map());
  const includeNoCnas = signal(false);
  const excluded = signal<ReadonlySet<string>>(new Set());

  /** Records the digits typed for an employee's number; none left brings the scanned number back. */
  const setNas = action((matricule: string, typed: string) => {
    const digits = onlyDigits(typed);
    const next = new Map(nasOverrides.value);
    if (digits) next.set(matricule, digits);
    else next.delete(matricule);
    nasOverrides.value = next;
  });

  /** Brings the scanned number back. */
  const restoreNas = action((matricule: string) => {
    if (!nasOverrides.value.has(matricule)) return;
    const next = new Map(nasOverrides.value);
    next.delete(matricule);
    nasOverrides.value = next;
  });

  /** Records a typed name or birth date; an empty text brings the scanned value back. */
  const setCorrection = action((matricule: string, field: CorrectionField, value: string) => {
    corrections.value = withCorrection(corrections.value, matricule, field, value);
  });

  const toggleNoCnas = action(() => {
    includeNoCnas.value = !includeNoCnas.value;
  });

  const toggleExcluded = action((matricule: string) => {
    const next = new Set(excluded.value);
    if (!next.delete(matricule)) next.add(matricule);
    excluded.value = next;
  });

  const restoreExcluded = action(() => {
    excluded.value = new Set();
  });

  /** Forgets every choice: a different folder's employees are other people. */
  function reset() {
    batch(() => {
      nasOverrides.value = new Map();
      corrections.value = new Map();
      includeNoCnas.value = false;
      excluded.value = new Set();
    });
  }

  return {
    nasOverrides,
    corrections,
    includeNoCnas,
    excluded,
    setNas,
    restoreNas,
    setCorrection,
    toggleNoCnas,
    toggleExcluded,
    restoreExcluded,
    reset,
  };
}

export type Choices = ReturnType<typeof createChoices>;
