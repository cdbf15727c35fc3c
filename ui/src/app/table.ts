// How the employee table is looked at: the search, the filters, the sort, the
// row open for corrections and the number being typed. None of it changes the
// declaration; the rows are derived from the scan, the year and the choices.
import { action, batch, computed, signal, type ReadonlySignal } from '@preact/signals';
import type { ScanResult } from '../domain';
import type { Choices } from './choices';
import { searchIndex, sortedOrder, tableView, type SortKey, type TableSort } from './review';

/** What the table reads from the rest of the workflow. */
export interface TableInputs {
  readonly scan: ReadonlySignal<ScanResult | null>;
  readonly annee: ReadonlySignal<number>;
  readonly choices: Choices;
  readonly badEmpIdx: ReadonlySignal<ReadonlySet<number>>;
  readonly warnEmpIdx: ReadonlySignal<ReadonlySet<number>>;
}

export function createTable(inputs: TableInputs) {
  const { scan, annee, choices } = inputs;
  const badOnly = signal(false);
  const warnOnly = signal(false);
  const search = signal('');
  const sort = signal<TableSort | null>(null);
  const editingNas = signal<string | null>(null);
  /** The row whose correction fields are open. */
  const openRow = signal<string | null>(null);

  const index = computed(() => searchIndex(scan.value));
  const order = computed(() =>
    sortedOrder(scan.value, annee.value, sort.value, choices.nasOverrides.value, choices.corrections.value),
  );
  const table = computed(() =>
    tableView(
      scan.value,
      annee.value,
      {
        search: search.value,
        badOnly: badOnly.value,
        warnOnly: warnOnly.value,
        excluded: choices.excluded.value,
        nasOverrides: choices.nasOverrides.value,
        corrections: choices.corrections.value,
        editing: editingNas.value,
      },
      inputs.badEmpIdx.value,
      index.value,
      inputs.warnEmpIdx.value,
      order.value ?? undefined,
    ),
  );

  const setSearch = action((text: string) => {
    search.value = text;
  });

  const toggleBadOnly = action(() => {
    badOnly.value = !badOnly.value;
    if (badOnly.value) warnOnly.value = false;
  });

  const toggleWarnOnly = action(() => {
    warnOnly.value = !warnOnly.value;
    if (warnOnly.value) badOnly.value = false;
  });

  /** Sorts by a column: ascending first, then the other way on each further press. */
  const sortBy = action((key: SortKey) => {
    const now = sort.value;
    sort.value = { key, descending: now?.key === key ? !now.descending : false };
  });

  const setEditingNas = action((matricule: string | null) => {
    editingNas.value = matricule;
  });

  const setOpenRow = action((matricule: string | null) => {
    openRow.value = matricule;
  });

  /** Shows one employee alone, every filter off, so that a located employee is in sight. */
  function showOnly(matricule: string) {
    batch(() => {
      badOnly.value = false;
      warnOnly.value = false;
      search.value = matricule;
    });
  }

  function reset() {
    batch(() => {
      badOnly.value = false;
      warnOnly.value = false;
      search.value = '';
      sort.value = null;
      editingNas.value = null;
      openRow.value = null;
    });
  }

  return {
    badOnly,
    warnOnly,
    search,
    sort,
    editingNas,
    openRow,
    table,
    setSearch,
    toggleBadOnly,
    toggleWarnOnly,
    sortBy,
    setEditingNas,
    setOpenRow,
    showOnly,
    reset,
  };
}

export type Table = ReturnType<typeof createTable>;
