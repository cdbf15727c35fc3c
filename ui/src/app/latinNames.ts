// The Latin names list: the names the DAS files cannot write, each with a
// proposal, worked through as one task. What is accepted is an ordinary
// correction of the name (seen in the table, undone there or here, kept in the
// client file) and teaches the learned names, which every client shares.
import { action, batch, computed, createModel, effect, signal } from '@preact/signals';
import {
  DEFAULT_LANG,
  importNamesCsv,
  namesCsvText,
  type Lang,
  type LearnedNames,
  type NamesImport,
  type RefusedLine,
} from '../domain';
import {
  acceptRow,
  dasWritable,
  fieldView,
  LATIN_FIELDS,
  latinNameRows,
  namesCount,
  namesLeft,
  rowDone,
  rowProposal,
  teachAll,
  type LatinField,
  type LatinNameRow,
  type NameChange,
  type NameDrafts,
  type PreviousNames,
} from '../domain/latin/namesList';
import { dasText } from '../domain/das';
import { DIALOG_TEXTS } from '../i18n/texts';
import { failureText, type Invoke } from '../platform/bridge';
import { pickFile, readPickedText } from '../platform/chosenFile';
import { clientKey, clientPart } from './fileNames';
import type { Workflow } from './model';

/** What the names list needs from outside. */
export interface LatinNamesEnv {
  readonly wf: Workflow;
  /** The shell's channel, for the open dialog and the reading of the file chosen in it. */
  readonly invoke: Invoke;
  /** The page's language as the open dialog is asked; French when not told. */
  readonly lang?: () => Lang;
}

/** What an import took and refused, as the list tells it. */
export interface ImportReport {
  readonly taken: number;
  readonly refused: readonly RefusedLine[];
}

export const LatinNamesModel = createModel((env: LatinNamesEnv) => {
  const { wf, invoke } = env;
  const lang = env.lang ?? (() => DEFAULT_LANG);

  /** Latin forms accepted for Arabic names, in any client: the client file's, then this session's. */
  const learned = signal<LearnedNames>(new Map());
  /** The Latin forms typed before for the same people (last year's corrections), by matricule. */
  const previous = signal<PreviousNames>(new Map());
  const drafts = signal<NameDrafts>(new Map());
  /** Lines whose text the DAS files could not write when the user accepted them. */
  const invalid = signal<ReadonlyMap<string, readonly LatinField[]>>(new Map());
  const isOpen = signal(false);
  const importReport = signal<ImportReport | null>(null);

  const rows = computed(() => latinNameRows(wf.scan.value, wf.lines.value));
  const byMatricule = computed(() => new Map(rows.value.map((r) => [r.matricule, r])));
  /** Every employee of the folder: an imported list may name those whose names were Latin already. */
  const employees = computed(() => new Map((wf.scan.value?.employees ?? []).map((e) => [e.matricule, e])));
  const total = computed(() => namesCount(rows.value));
  const left = computed(() => namesLeft(rows.value, wf.corrections.value));
  const proposals = computed(() => {
    const p = previous.value;
    const l = learned.value;
    return rows.value.map((row) => rowProposal(row, p, l));
  });
  /** How many lines not done yet show a guess of the transliteration rule. */
  const guesses = computed(() => {
    const corrections = wf.corrections.value;
    const d = drafts.value;
    return rows.value.filter((row, i) => {
      if (rowDone(row, corrections)) return false;
      return row.fields.some((f) => fieldView(row, f, corrections, d, proposals.value[i]!).guess);
    }).length;
  });

  function shownOf(row: LatinNameRow, at: number): Partial<Record<LatinField, string>> {
    const out: Partial<Record<LatinField, string>> = {};
    for (const f of row.fields) {
      out[f] = fieldView(row, f, wf.corrections.peek(), drafts.peek(), proposals.peek()[at]!).value;
    }
    return out;
  }

  /** Makes the changes corrections and teaches them; the lines' drafts go. */
  function apply(changes: readonly NameChange[], clearDraftsOf: readonly string[]) {
    batch(() => {
      for (const c of changes) {
        // The same text as read is no correction (a name Latin already, given again by a file).
        const read = employees.peek().get(c.matricule)?.[c.field];
        wf.setCorrection(c.matricule, c.field, read !== undefined && dasText(read) === c.value ? '' : c.value);
      }
      learned.value = teachAll(learned.peek(), byMatricule.peek(), changes);
      if (clearDraftsOf.length > 0) {
        const next = new Map(drafts.peek());
        const bad = new Map(invalid.peek());
        for (const m of clearDraftsOf) {
          next.delete(m);
          bad.delete(m);
        }
        drafts.value = next;
        invalid.value = bad;
      }
    });
  }

  const open = action((on: boolean) => {
    isOpen.value = on;
    if (!on) importReport.value = null;
    else wf.focusRequest.value = { kind: 'latinNames' };
  });

  // Another folder's employees are other people: what was typed for them goes.
  let folder = wf.folderInHand.peek();
  effect(() => {
    const now = wf.folderInHand.value;
    if (now === folder) return;
    folder = now;
    forget();
  });

  /** Records what is typed in a field; nothing is a correction until the line is accepted. */
  const type = action((matricule: string, field: LatinField, text: string) => {
    const next = new Map(drafts.value);
    next.set(matricule, { ...next.get(matricule), [field]: text });
    drafts.value = next;
    if (invalid.value.has(matricule)) {
      const bad = new Map(invalid.value);
      bad.delete(matricule);
      invalid.value = bad;
    }
  });

  /** Forgets what was typed on a line: the field shows the accepted form or the proposal again. */
  const dropDraft = action((matricule: string) => {
    const next = new Map(drafts.value);
    next.delete(matricule);
    drafts.value = next;
    const bad = new Map(invalid.value);
    bad.delete(matricule);
    invalid.value = bad;
  });

  /** Accepts what line `at` shows; false when a field holds what the DAS files cannot write. */
  const accept = action((at: number): boolean => {
    const row = rows.value[at];
    if (row === undefined) return false;
    const result = acceptRow(row, shownOf(row, at));
    if (!result.ok) {
      invalid.value = new Map(invalid.value).set(row.matricule, result.invalid);
      return false;
    }
    apply(result.changes, [row.matricule]);
    return true;
  });

  /**
   * Accepts every line not done whose fields all show a form that is not a
   * guess; guesses of the rule are left for the user to check line by line.
   * Returns how many lines it accepted.
   */
  const acceptAll = action((): number => {
    const corrections = wf.corrections.value;
    const changes: NameChange[] = [];
    const done: string[] = [];
    rows.value.forEach((row, at) => {
      if (rowDone(row, corrections)) return;
      const views = row.fields.map((f) => fieldView(row, f, corrections, drafts.value, proposals.value[at]!));
      if (views.some((v) => v.guess)) return;
      const result = acceptRow(row, shownOf(row, at));
      if (!result.ok) return;
      changes.push(...result.changes);
      done.push(row.matricule);
    });
    apply(changes, done);
    // What is left are lines to check one by one: the focus goes to the first of them.
    if (namesLeft(rows.value, wf.corrections.value) > 0) wf.focusRequest.value = { kind: 'latinNames' };
    return done.length;
  });

  /** Brings back the names as read on line `at`: the corrections go (the learned forms stay). */
  const undo = action((at: number) => {
    const row = rows.value[at];
    if (row === undefined) return;
    batch(() => {
      for (const f of LATIN_FIELDS) wf.setCorrection(row.matricule, f, '');
      const next = new Map(drafts.value);
      next.delete(row.matricule);
      drafts.value = next;
    });
  });

  /** The list as a CSV text: the forms accepted, blank where none is yet. */
  function csvText(): string {
    const corrections = wf.corrections.peek();
    const latinOf = (row: LatinNameRow, f: LatinField) => {
      if (!row.fields.includes(f)) return dasText(row[f]) ?? '';
      const kept = corrections.get(row.matricule)?.[f];
      return dasWritable(kept) ? dasText(kept!)! : '';
    };
    return namesCsvText(
      rows.value.map((row) => ({
        matricule: row.matricule,
        nom: row.nom,
        prenom: row.prenom,
        nomLatin: latinOf(row, 'nom'),
        prenomLatin: latinOf(row, 'prenom'),
      })),
    );
  }

  /** Writes the list where the user says, through the save dialog; the name proposed is the client's. */
  const exportCsv = action(async () => {
    const bytes = new TextEncoder().encode(csvText());
    await wf.saveFiles({
      filter: { name: DIALOG_TEXTS.namesCsvFilter, extensions: ['csv'] },
      client: clientKey(wf.form.value, wf.choicesFolder.value),
      startFolder: wf.choicesFolder.value,
      async files() {
        const who = clientPart(wf.form.value.raisonSociale);
        return [{ name: `noms-latins-${wf.annee.value}${who === '' ? '' : `-${who}`}.csv`, bytes }];
      },
      saved() {},
      lost() {},
    });
  });

  /** Takes a names list's text: the lines it can, as corrections; the others said with their reason. */
  const importText = action((text: string): NamesImport => {
    const known = new Set((wf.scan.value?.employees ?? []).map((e) => e.matricule));
    const read = importNamesCsv(text, known);
    const changes: NameChange[] = [];
    for (const t of read.taken) {
      if (t.nom !== undefined) changes.push({ matricule: t.matricule, field: 'nom', value: t.nom });
      if (t.prenom !== undefined) changes.push({ matricule: t.matricule, field: 'prenom', value: t.prenom });
    }
    apply(
      changes,
      read.taken.map((t) => t.matricule),
    );
    importReport.value = { taken: read.taken.length, refused: read.refused };
    return read;
  });

  /** Asks for a names list in the open dialog and reads the file chosen there, and only it. */
  const importCsv = action(async () => {
    if (wf.busy.value) return;
    try {
      const path = await pickFile(invoke, DIALOG_TEXTS.namesCsvOpenTitle, lang());
      if (path === null) return;
      importText(await readPickedText(invoke, 'names_csv_read', path));
    } catch (reason) {
      wf.banner.value = failureText(reason);
    }
  });

  /** The client file's learned names and last year's forms, when a client's work is opened. */
  const fromClientFile = action((kept: LearnedNames, before: PreviousNames) => {
    const merged = new Map(kept);
    // What this session taught wins: it is newer.
    for (const [k, v] of learned.value) merged.set(k, v);
    batch(() => {
      learned.value = merged;
      previous.value = before;
    });
  });

  /** A new folder: other people, other drafts. The learned names stay. */
  function forget() {
    batch(() => {
      drafts.value = new Map();
      invalid.value = new Map();
      previous.value = new Map();
      importReport.value = null;
      isOpen.value = false;
    });
  }

  return {
    learned,
    previous,
    drafts,
    invalid,
    isOpen,
    importReport,
    rows,
    total,
    left,
    proposals,
    guesses,
    open,
    type,
    dropDraft,
    accept,
    acceptAll,
    undo,
    csvText,
    exportCsv,
    importText,
    importCsv,
    fromClientFile,
    forget,
  };
});

/** An instance of the names list model. */
export type LatinNames = InstanceType<typeof LatinNamesModel>;
