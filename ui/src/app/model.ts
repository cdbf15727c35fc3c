// The page's one workflow state. Everything the steps show is derived from these
// signals by computeds; actions replace values and never mutate them.
import { action, batch, computed, createModel, signal, type ReadonlySignal } from '@preact/signals';
import {
  buildPack,
  compactPackText,
  deriveDeclarationLines,
  emptyEmployerForm,
  employerFormFromScan,
  hasErrors,
  packFile,
  salaryMass,
  validateEmployer,
  validateLines,
  yearAfterScan,
  type EmployerForm,
  type ScanResult,
  type ValidationIssue,
} from '../domain';
import { failureText, type Platform } from '../platform/bridge';
import { FIXED } from '../i18n/texts';
import { badEmployeeIndexes, digitsOnly, employeeOf, searchIndex, tableView } from './review';

/** The step on screen: 0 folder, 1 review, 2 export. */
export type Step = 0 | 1 | 2;

/** The editable fields of the employer form. */
export type EmployerField = 'matriculeEmployeur' | 'raisonSociale' | 'adresse' | 'centrePayeur';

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
  const savedPath = signal<string | null>(null);
  /** The signature of the pack last saved, and the compact text it signs. */
  const savedPack = signal<{ signature: string; compact: string } | null>(null);

  const nasOverrides = signal<ReadonlyMap<string, string>>(new Map());
  const includeNoCnas = signal(false);
  const excluded = signal<ReadonlySet<string>>(new Set());
  const badOnly = signal(false);
  const search = signal('');
  const editingNas = signal<string | null>(null);

  const lines = computed(() =>
    deriveDeclarationLines(scan.value, annee.value, includeNoCnas.value, excluded.value, nasOverrides.value),
  );
  const mass = computed(() => salaryMass(lines.value));
  const employerIssues = stableIssues(() => validateEmployer(form.value));
  const lineIssues = stableIssues(() => validateLines(lines.value, annee.value));
  const issues = computed(() => [...employerIssues.value, ...lineIssues.value]);
  const employerErrors = bySeverity(employerIssues, 'error');
  const lineErrors = bySeverity(lineIssues, 'error');
  const errors = computed(() => [...employerErrors.value, ...lineErrors.value]);
  // Employer rules only raise errors, so the warnings are the line warnings.
  const warnings = computed(() => issues.value.filter((issue) => issue.severity === 'warning'));
  const blocked = computed(() => hasErrors(issues.value));
  const badEmpIdx = computed(() => badEmployeeIndexes(lineIssues.value));
  const index = computed(() => searchIndex(scan.value));
  const table = computed(() =>
    tableView(
      scan.value,
      annee.value,
      {
        search: search.value,
        badOnly: badOnly.value,
        excluded: excluded.value,
        nasOverrides: nasOverrides.value,
        editing: editingNas.value,
      },
      badEmpIdx.value,
      index.value,
    ),
  );
  const hasNoCnas = computed(() => scan.value?.employees.some((e) => e.noCnas) ?? false);
  /** The step actually drawn: the review and export steps need a scan. */
  const screen = computed<Step>(() => (scan.value ? step.value : 0));

  const pickFolder = action(async () => {
    if (busy.value) return;
    const yearBefore = annee.value;
    let path: string | null;
    try {
      path = await platform.pickFolder(FIXED.folderDialogTitle);
    } catch (reason) {
      banner.value = failureText(reason);
      return;
    }
    if (path === null) return;
    batch(() => {
      folderPath.value = path;
      busy.value = true;
      banner.value = null;
      savedPath.value = null;
    });
    try {
      const result = await platform.scanFolder(path);
      batch(() => {
        scan.value = result;
        form.value = employerFormFromScan(result);
        annee.value = yearAfterScan(result, yearBefore);
        step.value = 1;
      });
    } catch (reason) {
      batch(() => {
        banner.value = failureText(reason);
        scan.value = null;
      });
    } finally {
      busy.value = false;
    }
  });

  const exportPack = action(async () => {
    if (busy.value || blocked.value) return;
    const inputs = { form: form.value, annee: annee.value, lines: lines.value };
    batch(() => {
      busy.value = true;
      banner.value = null;
    });
    try {
      const pack = buildPack(inputs.form, inputs.annee, inputs.lines);
      const path = await platform.pickSaveTarget(pack.fileName, FIXED.packFilterName);
      if (path === null) return;
      const { bytes, signature } = await packFile(pack.pack);
      await platform.writeFile(path, bytes);
      savedPath.value = path;
      savedPack.value = { signature, compact: compactPackText(pack.pack) };
    } catch (reason) {
      banner.value = failureText(reason);
    } finally {
      busy.value = false;
    }
  });

  const goTo = action((next: Step) => {
    if (next === 2 && lines.value.length === 0) return;
    step.value = next;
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
  });

  /** Records the digits typed for an employee's number; none left brings the scanned number back. */
  const setNas = action((matricule: string, typed: string) => {
    const digits = digitsOnly(typed);
    const next = new Map(nasOverrides.value);
    if (digits) next.set(matricule, digits);
    else next.delete(matricule);
    nasOverrides.value = next;
  });

  const setEditingNas = action((matricule: string | null) => {
    editingNas.value = matricule;
  });

  /** Brings the employee an issue points at into the table. */
  const locate = action((issue: ValidationIssue) => {
    const employee = employeeOf(scan.value, issue);
    if (!employee) return;
    badOnly.value = false;
    search.value = employee.matricule;
  });

  return {
    step,
    folderPath,
    scan,
    form,
    annee,
    busy,
    banner,
    savedPath,
    savedPack,
    nasOverrides,
    includeNoCnas,
    excluded,
    badOnly,
    search,
    editingNas,
    lines,
    mass,
    employerIssues,
    lineIssues,
    issues,
    employerErrors,
    lineErrors,
    errors,
    warnings,
    blocked,
    badEmpIdx,
    table,
    hasNoCnas,
    screen,
    pickFolder,
    exportPack,
    goTo,
    setField,
    setYear,
    toggleNoCnas,
    toggleExcluded,
    restoreExcluded,
    setSearch,
    toggleBadOnly,
    setNas,
    setEditingNas,
    locate,
  };
});

/** An instance of the workflow model. */
export type Workflow = InstanceType<typeof WorkflowModel>;
