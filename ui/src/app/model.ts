// The page's one workflow state. Everything the steps show is derived from these
// signals by computeds; actions replace values and never mutate them.
import { action, batch, computed, createModel, signal, type ReadonlySignal } from '@preact/signals';
import {
  buildPack,
  compactPackText,
  deriveDeclarationLines,
  groupIssues,
  nonPositiveNotices,
  withCorrection,
  emptyEmployerForm,
  employerFormFromScan,
  hasErrors,
  onlyDigits,
  packFile,
  PACK_EXTENSION,
  salaryMass,
  validateEmployer,
  validateLines,
  yearAfterScan,
  type CorrectionField,
  type CorrectionsByMatricule,
  type DeclarationLine,
  type EmployerForm,
  type ScanResult,
  type ValidationIssue,
} from '../domain';
import { failureText, type Platform, type SaveFilter } from '../platform/bridge';
import { FIXED } from '../i18n/texts';
import { createSaveAction } from './saving';
import {
  badEmployeeIndexes,
  employeeOf,
  leftOutEmployees,
  quarterTotals,
  searchIndex,
  sortedOrder,
  tableView,
  warnedEmployeeIndexes,
  type SortKey,
  type TableSort,
} from './review';

/** The step on screen: 0 folder, 1 review, 2 export. */
export type Step = 0 | 1 | 2;

/** The editable fields of the employer form. */
export type EmployerField = 'matriculeEmployeur' | 'raisonSociale' | 'adresse' | 'centrePayeur';

/** Where the page should put the focus once it has drawn what changed. */
export type FocusRequest =
  | { readonly kind: 'heading' }
  | { readonly kind: 'field'; readonly field: string }
  | { readonly kind: 'row'; readonly matricule: string; readonly field: string | undefined }
  | { readonly kind: 'warnings' };

/** Whether the pack on disk is the declaration on screen. */
export type SaveState = 'none' | 'saved' | 'changed';

/** The last pack written, and what it was written from. */
interface SavedPack {
  readonly path: string;
  readonly annee: number;
  /** The compact JSON text the signature was computed over. */
  readonly text: string;
  /** The pack's SHA-256 signature. */
  readonly signature: string;
  readonly form: EmployerForm;
  readonly lines: readonly DeclarationLine[];
}

/** The save dialog's filter for the pack. */
const PACK_FILTER: SaveFilter = { name: FIXED.packFilterName, extensions: [PACK_EXTENSION] };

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
export function formAfterReread(edited: EmployerForm, scannedBefore: EmployerForm, scannedNow: EmployerForm): EmployerForm {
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

function sameIssues(a: readonly ValidationIssue[], b: readonly ValidationIssue[]): boolean {
  return (
    a.length === b.length &&
    a.every((x, i) => {
      const y = b[i]!;
      return (
        x.code === y.code &&
        x.severity === y.severity &&
        x.field === y.field &&
        x.lineIndex === y.lineIndex &&
        x.rowHint === y.rowHint &&
        x.message === y.message &&
        x.messageAr === y.messageAr
      );
    })
  );
}

// Keeps the previous list when the new one says the same, so that a keystroke which
// changes no finding redraws none of the lists that depend on it.
function stableIssues(compute: () => readonly ValidationIssue[]): ReadonlySignal<readonly ValidationIssue[]> {
  let last: readonly ValidationIssue[] = [];
  return computed(() => {
    const next = compute();
    if (!sameIssues(last, next)) last = next;
    return last;
  });
}

function bySeverity(issues: ReadonlySignal<readonly ValidationIssue[]>, severity: ValidationIssue['severity']) {
  return computed(() => issues.value.filter((issue) => issue.severity === severity));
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

  /** The folder the scan, the form and the review choices belong to. */
  const choicesFolder = signal<string | null>(null);
  const saved = signal<SavedPack | null>(null);
  const savedPath = computed(() => saved.value?.path ?? null);
  /** The signature of the pack last saved, and the compact text it signs. */
  const savedPack = computed(() => {
    const last = saved.value;
    return last === null ? null : { signature: last.signature, compact: last.text };
  });

  const nasOverrides = signal<ReadonlyMap<string, string>>(new Map());
  const corrections = signal<CorrectionsByMatricule>(new Map());
  const includeNoCnas = signal(false);
  const excluded = signal<ReadonlySet<string>>(new Set());
  const badOnly = signal(false);
  const warnOnly = signal(false);
  const search = signal('');
  const sort = signal<TableSort | null>(null);
  const editingNas = signal<string | null>(null);
  /** The row whose correction fields are open. */
  const openRow = signal<string | null>(null);
  const focusRequest = signal<FocusRequest | null>(null);

  const lines = computed(() =>
    deriveDeclarationLines(
      scan.value,
      annee.value,
      includeNoCnas.value,
      excluded.value,
      nasOverrides.value,
      corrections.value,
    ),
  );
  const mass = computed(() => salaryMass(lines.value));
  const totals = computed(() => quarterTotals(lines.value));
  const employerIssues = stableIssues(() => validateEmployer(form.value));
  const lineIssues = stableIssues(() => validateLines(lines.value, annee.value));
  const notices = stableIssues(() => nonPositiveNotices(scan.value, annee.value, includeNoCnas.value, excluded.value));
  const issues = computed(() => [...employerIssues.value, ...lineIssues.value]);
  const employerErrors = bySeverity(employerIssues, 'error');
  const lineErrors = bySeverity(lineIssues, 'error');
  const errors = computed(() => [...employerErrors.value, ...lineErrors.value]);
  // Employer rules only raise errors, so the warnings are the line warnings,
  // then the employees a non-positive year leaves out.
  const lineWarnings = bySeverity(lineIssues, 'warning');
  const warnings = computed(() =>
    notices.value.length === 0 ? lineWarnings.value : [...lineWarnings.value, ...notices.value],
  );
  const warningGroups = computed(() => groupIssues(warnings.value));
  const blocked = computed(() => hasErrors(issues.value));
  const badEmpIdx = computed(() => badEmployeeIndexes(lineIssues.value));
  const warnEmpIdx = computed(() => warnedEmployeeIndexes(warnings.value));
  const index = computed(() => searchIndex(scan.value));
  const order = computed(() =>
    sortedOrder(scan.value, annee.value, sort.value, nasOverrides.value, corrections.value),
  );
  const table = computed(() =>
    tableView(
      scan.value,
      annee.value,
      {
        search: search.value,
        badOnly: badOnly.value,
        warnOnly: warnOnly.value,
        excluded: excluded.value,
        nasOverrides: nasOverrides.value,
        corrections: corrections.value,
        editing: editingNas.value,
      },
      badEmpIdx.value,
      index.value,
      warnEmpIdx.value,
      order.value ?? undefined,
    ),
  );
  const hasNoCnas = computed(() => scan.value?.employees.some((e) => e.noCnas) ?? false);
  /** Excluded matricules that this folder holds; choices never count what is not on screen. */
  const excludedHere = computed(() => {
    const set = excluded.value;
    if (set.size === 0) return 0;
    const seen = new Set<string>();
    for (const e of scan.value?.employees ?? []) if (set.has(e.matricule)) seen.add(e.matricule);
    return seen.size;
  });
  const leftOut = computed(() => leftOutEmployees(scan.value, annee.value, includeNoCnas.value, excluded.value));
  /** The step actually drawn: the review and export steps need a scan. */
  const screen = computed<Step>(() => (scan.value ? step.value : 0));
  const saveState = computed<SaveState>(() => {
    const last = saved.value;
    if (last === null) return 'none';
    if (last.annee !== annee.value) return 'changed';
    if (last.form === form.value && last.lines === lines.value) return 'saved';
    const now = compactPackText(buildPack(form.value, annee.value, lines.value).pack);
    return now === last.text ? 'saved' : 'changed';
  });

  /** Empties the review choices: a different folder's employees are other people. */
  function startAfresh() {
    nasOverrides.value = new Map();
    corrections.value = new Map();
    includeNoCnas.value = false;
    excluded.value = new Set();
    badOnly.value = false;
    warnOnly.value = false;
    search.value = '';
    sort.value = null;
    editingNas.value = null;
    openRow.value = null;
    saved.value = null;
  }

  /** Reads `path` and shows it; the choices stay when it is the folder they belong to. */
  async function read(path: string) {
    const yearBefore = annee.value;
    const previous = scan.value;
    batch(() => {
      folderPath.value = path;
      busy.value = true;
      banner.value = null;
    });
    try {
      const result = await platform.scanFolder(path);
      batch(() => {
        const same = choicesFolder.value !== null && folderKey(choicesFolder.value) === folderKey(path);
        const scannedNow = employerFormFromScan(result);
        if (same) {
          const scannedBefore = previous ? employerFormFromScan(previous) : scannedNow;
          form.value = formAfterReread(form.value, scannedBefore, scannedNow);
          if (!result.years.includes(yearBefore)) annee.value = yearAfterScan(result, yearBefore, env.currentYear);
        } else {
          startAfresh();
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
        banner.value = failureText(reason);
        scan.value = null;
      });
    } finally {
      busy.value = false;
    }
  }

  const pickFolder = action(async () => {
    if (busy.value) return;
    let path: string | null;
    try {
      path = await platform.pickFolder(FIXED.folderDialogTitle);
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

  /** Writes files the user saves; one action at a time, failures in the banner. */
  const saveFiles = createSaveAction({ platform, busy, banner });

  const exportPack = action(async () => {
    if (busy.value || blocked.value) return;
    const inputs = { form: form.value, annee: annee.value, lines: lines.value };
    let signed = { text: '', signature: '' };
    await saveFiles({
      filter: PACK_FILTER,
      async files() {
        const { pack, fileName } = buildPack(inputs.form, inputs.annee, inputs.lines);
        const { bytes, signature } = await packFile(pack);
        signed = { text: compactPackText(pack), signature };
        return [{ name: fileName, bytes }];
      },
      saved([path]) {
        saved.value = { path: path!, ...signed, ...inputs };
      },
      lost(paths) {
        if (saved.value !== null && paths.includes(saved.value.path)) saved.value = null;
      },
    });
  });

  const goTo = action((next: Step) => {
    if (next === 2 && lines.value.length === 0) return;
    if (next === step.value) return;
    step.value = next;
    focusRequest.value = { kind: 'heading' };
  });

  const setField = action((field: EmployerField, value: string) => {
    form.value = { ...form.value, [field]: value };
  });

  const setYear = action((year: number) => {
    annee.value = year;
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
    const next = new Map(nasOverrides.value);
    next.delete(matricule);
    nasOverrides.value = next;
  });

  /** Records a typed name or birth date; an empty text brings the scanned value back. */
  const setCorrection = action((matricule: string, field: CorrectionField, value: string) => {
    corrections.value = withCorrection(corrections.value, matricule, field, value);
  });

  const setEditingNas = action((matricule: string | null) => {
    editingNas.value = matricule;
  });

  const setOpenRow = action((matricule: string | null) => {
    openRow.value = matricule;
  });

  /** Brings the employee an issue points at into the table, focus on what can mend it. */
  const locate = action((issue: ValidationIssue) => {
    const employee = employeeOf(scan.value, issue);
    if (!employee) return;
    badOnly.value = false;
    warnOnly.value = false;
    search.value = employee.matricule;
    if (issue.field === 'nas') editingNas.value = employee.matricule;
    if (issue.field === 'nom' || issue.field === 'prenom' || issue.field === 'dateNaissance') {
      openRow.value = employee.matricule;
    }
    step.value = 1;
    focusRequest.value = { kind: 'row', matricule: employee.matricule, field: issue.field };
  });

  /** Takes the user to what an issue is about: an employer field, the year, or the employee. */
  const pick = action((issue: ValidationIssue) => {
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

  return {
    step,
    folderPath,
    choicesFolder,
    scan,
    form,
    annee,
    busy,
    banner,
    savedPath,
    saveState,
    savedPack,
    nasOverrides,
    corrections,
    includeNoCnas,
    excluded,
    excludedHere,
    badOnly,
    warnOnly,
    search,
    sort,
    editingNas,
    openRow,
    focusRequest,
    lines,
    mass,
    totals,
    employerIssues,
    lineIssues,
    issues,
    employerErrors,
    lineErrors,
    errors,
    warnings,
    warningGroups,
    blocked,
    badEmpIdx,
    warnEmpIdx,
    table,
    hasNoCnas,
    leftOut,
    screen,
    pickFolder,
    readFolder,
    rereadFolder,
    saveFiles,
    exportPack,
    goTo,
    setField,
    setYear,
    toggleNoCnas,
    toggleExcluded,
    restoreExcluded,
    setSearch,
    toggleBadOnly,
    toggleWarnOnly,
    sortBy,
    setNas,
    restoreNas,
    setCorrection,
    setEditingNas,
    setOpenRow,
    locate,
    pick,
    reviewWarnings,
    takeFocusRequest,
  };
});

/** An instance of the workflow model. */
export type Workflow = InstanceType<typeof WorkflowModel>;
