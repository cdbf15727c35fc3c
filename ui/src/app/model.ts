// The page's one workflow. It holds the folder, the scan, the employer form and
// the year, and composes the smaller models that derive the rest: the user's
// choices about employees, the rules' findings, the table's view and the pack.
// A new model joins in one place: made below, and spread into the workflow.
import { action, batch, computed, createModel, signal } from '@preact/signals';
import {
  cutTables,
  declarationOf,
  fixPlaceOf,
  declareEmployees,
  emptyEmployerForm,
  employerFormFromScan,
  yearAfterScan,
  type EmployerForm,
  type PreviousDeclaration,
  type ScanResult,
  type ValidationIssue,
} from '../domain';
import { failureText, type Platform } from '../platform/bridge';
import { DIALOG_TEXTS } from '../i18n/texts';
import { createChoices } from './choices';
import { createDacEntry } from './dacEntry';
import { createFindings } from './findings';
import { createPackOutput } from './packOutput';
import { employeeOf } from './review';
import { createSaveAction } from './saving';
import { createSavedDeclarations } from './savedDeclarations';
import { createTable } from './table';

export type { SaveState } from './savedFile';

/** The step on screen: 0 folder, 1 review, 2 export. */
export type Step = 0 | 1 | 2;

/** The editable fields of the employer form. */
export type EmployerField = 'matriculeEmployeur' | 'raisonSociale' | 'adresse' | 'centrePayeur';

/** Where the page should put the focus once it has drawn what changed. */
export type FocusRequest =
  | { readonly kind: 'heading' }
  | { readonly kind: 'field'; readonly field: string }
  | { readonly kind: 'row'; readonly matricule: string; readonly field: string | undefined }
  | { readonly kind: 'warnings' }
  | { readonly kind: 'latinNames' }
  | { readonly kind: 'dac'; readonly field: string };

/** A folder path without the separators that may end it, so "D1/" and "D1" are one folder. */
export function folderKey(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  return trimmed === '' ? path : trimmed;
}

/**
 * The employer form after a new reading of the same folder: what the user
 * changed stays, what they left as the folder gave it takes the folder's new
 * value (the employer file may be what they fixed).
 */
export function formAfterReread(
  edited: EmployerForm,
  scannedBefore: EmployerForm,
  scannedNow: EmployerForm,
): EmployerForm {
  const out = { ...scannedNow };
  for (const key of Object.keys(out) as (keyof EmployerForm)[]) {
    if (edited[key] !== scannedBefore[key]) out[key] = edited[key];
  }
  return out;
}

/** What the workflow needs from outside. */
export interface WorkflowEnv {
  readonly platform: Platform;
  /** The current calendar year of the local clock. */
  readonly currentYear: number;
}

/** The workflow model of the page. */
export const WorkflowModel = createModel((env: WorkflowEnv) => {
  const { platform } = env;

  const step = signal<Step>(0);
  const folderPath = signal<string | null>(null);
  const scan = signal<ScanResult | null>(null);
  const form = signal<EmployerForm>(emptyEmployerForm());
  const annee = signal<number>(env.currentYear);
  const busy = signal(false);
  const banner = signal<string | null>(null);
  /** Why the folder under review could not be read again; the review stays as it was. */
  const unreachable = signal<string | null>(null);
  /** The folder the scan, the form and the review choices belong to. */
  const choicesFolder = signal<string | null>(null);
  const folderInHand = computed(() => (choicesFolder.value === null ? null : folderKey(choicesFolder.value)));
  const focusRequest = signal<FocusRequest | null>(null);
  /** The user said the folder is complete though a table is cut; lost on the next reading. */
  const cutTablesConfirmed = signal(false);
  /** The dialog that asks whether the folder is complete is open. */
  const confirmingCut = signal(false);

  const choices = createChoices();
  /** Who is declared, their lines and totals, and who is left out: decided once, rendered everywhere. */
  const declared = computed(() =>
    declareEmployees(scan.value, {
      annee: annee.value,
      includeNoCnas: choices.includeNoCnas.value,
      excluded: choices.excluded.value,
      nasOverrides: choices.nasOverrides.value,
      corrections: choices.corrections.value,
    }),
  );
  const lines = computed(() => declared.value.lines);
  const mass = computed(() => declared.value.yearTotalCent);
  const totals = computed(() => declared.value.totalsCent);
  const declaration = computed(() => declarationOf(form.value, declared.value));
  const cuts = computed(() => cutTables(scan.value?.warnings ?? []));
  const dacEntry = createDacEntry(annee);
  /**
   * Last year's declaration as saved for the client, when the client file
   * holds one (set by the client model); the folder's own previous year,
   * when the scan holds it, is preferred.
   */
  const savedPrevious = signal<PreviousDeclaration | null>(null);
  /** Last year as this folder declares it today, with the same choices, else the saved declaration. */
  const previous = computed<PreviousDeclaration | null>(() => {
    const s = scan.value;
    const year = annee.value - 1;
    if (s === null || !s.years.includes(year)) {
      const saved = savedPrevious.value;
      return saved !== null && saved.year === year ? saved : null;
    }
    const { lines: before } = declareEmployees(s, {
      annee: year,
      includeNoCnas: choices.includeNoCnas.value,
      excluded: choices.excluded.value,
      nasOverrides: choices.nasOverrides.value,
      corrections: choices.corrections.value,
    });
    return { year, lines: before, fromFolder: true };
  });
  const findings = createFindings({
    scan,
    form,
    annee,
    lines,
    includeNoCnas: choices.includeNoCnas,
    excluded: choices.excluded,
    unconfirmedCuts: computed(() => (cutTablesConfirmed.value ? [] : cuts.value)),
    previous,
    dac: dacEntry.dac,
  });
  const table = createTable({
    scan,
    annee,
    choices,
    badEmpIdx: findings.badEmpIdx,
    warnEmpIdx: findings.warnEmpIdx,
  });
  /** Writes files the user saves; one action at a time, failures in the banner. */
  const saveFiles = createSaveAction({ platform, busy, banner });
  const saves = createSavedDeclarations();
  const pack = createPackOutput({
    folder: folderInHand,
    payrollFolder: choicesFolder,
    form,
    annee,
    lines,
    busy,
    blocked: findings.blocked,
    saveFiles,
    declarationSaved: saves.declarationSaved,
  });

  const hasNoCnas = computed(() => scan.value?.employees.some((e) => e.noCnas) ?? false);
  /** Excluded matricules that this folder holds; choices never count what is not on screen. */
  const excludedHere = computed(() => {
    const set = choices.excluded.value;
    if (set.size === 0) return 0;
    const seen = new Set<string>();
    for (const e of scan.value?.employees ?? []) if (set.has(e.matricule)) seen.add(e.matricule);
    return seen.size;
  });
  const leftOut = computed(() => declared.value.leftOut);
  /** The step actually drawn: the review and export steps need a scan. */
  const screen = computed<Step>(() => (scan.value ? step.value : 0));

  /** Reads `path` and shows it; the choices stay when it is the folder they belong to. */
  async function read(path: string) {
    const yearBefore = annee.value;
    const previous = scan.value;
    const same = choicesFolder.value !== null && folderKey(choicesFolder.value) === folderKey(path);
    batch(() => {
      folderPath.value = path;
      busy.value = true;
      banner.value = null;
      unreachable.value = null;
    });
    try {
      const result = await platform.scanFolder(path);
      batch(() => {
        cutTablesConfirmed.value = false;
        confirmingCut.value = false;
        const scannedNow = employerFormFromScan(result);
        if (same) {
          const scannedBefore = previous ? employerFormFromScan(previous) : scannedNow;
          form.value = formAfterReread(form.value, scannedBefore, scannedNow);
          if (!result.years.includes(yearBefore)) annee.value = yearAfterScan(result, yearBefore, env.currentYear);
        } else {
          choices.reset();
          dacEntry.reset();
          savedPrevious.value = null;
          table.reset();
          pack.forget();
          form.value = scannedNow;
          annee.value = yearAfterScan(result, yearBefore, env.currentYear);
        }
        choicesFolder.value = path;
        scan.value = result;
        step.value = 1;
        focusRequest.value = { kind: 'heading' };
      });
    } catch (reason) {
      batch(() => {
        // The work on the folder under review is kept: it may only be unplugged for a while.
        if (same && previous !== null && step.value !== 0) unreachable.value = failureText(reason);
        else {
          banner.value = failureText(reason);
          scan.value = null;
        }
      });
    } finally {
      busy.value = false;
    }
  }

  const goTo = action((next: Step) => {
    if (next === 2 && lines.value.length === 0) return;
    if (next === step.value) return;
    step.value = next;
    focusRequest.value = { kind: 'heading' };
  });

  const pickFolder = action(async () => {
    if (busy.value) return;
    let path: string | null;
    try {
      path = await platform.pickFolder(DIALOG_TEXTS.folderTitle);
    } catch (reason) {
      banner.value = failureText(reason);
      return;
    }
    if (path === null) {
      // Changing folder was only a wish: the folder in hand is still there to review.
      if (scan.value && step.value === 0) goTo(1);
      return;
    }
    await read(path);
  });

  /** Reads a folder known by its path (a client listed on the folder step). */
  const readFolder = action(async (path: string) => {
    if (busy.value) return;
    await read(path);
  });

  /** Reads the folder in hand again, after its payroll was corrected, keeping the choices. */
  const rereadFolder = action(async () => {
    const path = choicesFolder.value;
    if (busy.value || path === null) return;
    await read(path);
  });

  const setField = action((field: EmployerField, value: string) => {
    form.value = { ...form.value, [field]: value };
  });

  const setYear = action((year: number) => {
    annee.value = year;
  });

  /** Brings the employee an issue points at into the table, focus on what can mend it. */
  const locate = action((issue: ValidationIssue) => {
    const employee = employeeOf(scan.value, issue);
    if (!employee) return;
    table.showOnly(employee.matricule);
    if (issue.field === 'nas') table.setEditingNas(employee.matricule);
    if (
      issue.field === 'nom' ||
      issue.field === 'prenom' ||
      issue.field === 'dateNaissance' ||
      issue.field === 'dateEntree'
    ) {
      table.setOpenRow(employee.matricule);
    }
    step.value = 1;
    focusRequest.value = { kind: 'row', matricule: employee.matricule, field: issue.field };
  });

  /** Opens or closes the dialog that asks whether a folder with a cut table is complete. */
  const askCutTables = action((open: boolean) => {
    confirmingCut.value = open && cuts.value.length > 0;
  });

  /** The user says the folder is complete: the cut tables stop blocking until the next reading. */
  const confirmCutTables = action(() => {
    cutTablesConfirmed.value = true;
    confirmingCut.value = false;
  });

  /** Takes the user to what an issue is about: an employer field, the year, the folder, or the employee. */
  const pick = action((issue: ValidationIssue) => {
    if (issue.code === 'TABLE_CUT') {
      askCutTables(true);
      return;
    }
    // A difference with the returns is mended where they are typed, on the export step.
    if (fixPlaceOf(issue.code) === 'dac' && issue.field !== undefined) {
      if (lines.value.length === 0) return;
      step.value = 2;
      focusRequest.value = { kind: 'dac', field: issue.field };
      return;
    }
    if (issue.rowHint !== undefined) {
      locate(issue);
      return;
    }
    if (issue.field === undefined) return;
    step.value = 1;
    focusRequest.value = { kind: 'field', field: issue.field };
  });

  /** From the export step back to the warnings of the review. */
  const reviewWarnings = action(() => {
    step.value = 1;
    focusRequest.value = { kind: 'warnings' };
  });

  /** Hands a focus request to the component that can serve it, once. */
  const takeFocusRequest = action((kinds: readonly FocusRequest['kind'][]): FocusRequest | null => {
    const request = focusRequest.peek();
    if (request === null || !kinds.includes(request.kind)) return null;
    focusRequest.value = null;
    return request;
  });

  const { reset: _choicesReset, ...choiceMembers } = choices;
  const { reset: _tableReset, showOnly: _showOnly, ...tableMembers } = table;
  const { forget: _packForget, ...packMembers } = pack;
  const { reset: _dacReset, ...dacMembers } = dacEntry;
  return {
    ...choiceMembers,
    ...dacMembers,
    savedPrevious,
    previous,
    ...findings,
    ...tableMembers,
    ...packMembers,
    ...saves,
    step,
    folderPath,
    choicesFolder,
    folderInHand,
    scan,
    form,
    annee,
    busy,
    banner,
    unreachable,
    focusRequest,
    lines,
    declaration,
    mass,
    totals,
    hasNoCnas,
    excludedHere,
    leftOut,
    cuts,
    cutTablesConfirmed,
    confirmingCut,
    askCutTables,
    confirmCutTables,
    screen,
    pickFolder,
    readFolder,
    rereadFolder,
    saveFiles,
    goTo,
    setField,
    setYear,
    locate,
    pick,
    reviewWarnings,
    takeFocusRequest,
  };
});

/** An instance of the workflow model. */
export type Workflow = InstanceType<typeof WorkflowModel>;
