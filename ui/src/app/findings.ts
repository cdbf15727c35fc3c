// What the rules find in the declaration on screen, split as the page shows it:
// errors that block the export, warnings grouped by kind, the employees each concerns.
import { computed, type ReadonlySignal } from '@preact/signals';
import {
  crossCheckIssues,
  cutTableIssues,
  groupIssues,
  hasErrors,
  nonPositiveNotices,
  validateEmployer,
  validateLines,
  type DeclarationLine,
  type EmployerForm,
  type CutTable,
  type DacMasses,
  type IssueGroup,
  type PreviousDeclaration,
  type ScanResult,
  type ValidationIssue,
} from '../domain';
import { badEmployeeIndexes, warnedEmployeeIndexes } from './review';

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

/**
 * The groups of `issues`, each kind keeping the place it first had: while the
 * user types, a kind that empties and comes back, or a new one, does not push
 * the others around. Kinds never seen go last, in the rules' order.
 */
function steadyGroups(
  issues: ReadonlySignal<readonly ValidationIssue[]>,
  scan: ReadonlySignal<ScanResult | null>,
): ReadonlySignal<readonly IssueGroup[]> {
  const placeOf = new Map<string, number>();
  let placesFor: ScanResult | null = null;
  let last: readonly IssueGroup[] = [];
  return computed(() => {
    // A new reading starts the order afresh.
    if (scan.value !== placesFor) {
      placesFor = scan.value;
      placeOf.clear();
    }
    const groups = groupIssues(issues.value);
    for (const group of groups) if (!placeOf.has(group.code)) placeOf.set(group.code, placeOf.size);
    groups.sort((a, b) => placeOf.get(a.code)! - placeOf.get(b.code)!);
    // The same kinds holding the same issues are the same groups: their lists are not redrawn.
    const next = groups.map((group) => {
      const before = last.find((g) => g.code === group.code);
      return before !== undefined && before.employees === group.employees && sameList(before.issues, group.issues)
        ? before
        : group;
    });
    last = next.length === last.length && next.every((g, i) => g === last[i]) ? last : next;
    return last;
  });
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

/** What the findings are made from. */
export interface FindingInputs {
  readonly scan: ReadonlySignal<ScanResult | null>;
  readonly form: ReadonlySignal<EmployerForm>;
  readonly annee: ReadonlySignal<number>;
  readonly lines: ReadonlySignal<readonly DeclarationLine[]>;
  readonly includeNoCnas: ReadonlySignal<boolean>;
  readonly excluded: ReadonlySignal<ReadonlySet<string>>;
  /** The tables the scan found cut, while the user has not said the folder is complete. */
  readonly unconfirmedCuts: ReadonlySignal<readonly CutTable[]>;
  /** Last year's declaration to compare with; null when there is none. */
  readonly previous: ReadonlySignal<PreviousDeclaration | null>;
  /** The masses of the year's contribution returns, as typed or imported. */
  readonly dac: ReadonlySignal<DacMasses>;
}

export function createFindings(inputs: FindingInputs) {
  const { scan, form, annee, lines } = inputs;
  const scanIssues = stableIssues(() => cutTableIssues(inputs.unconfirmedCuts.value));
  const employerIssues = stableIssues(() => validateEmployer(form.value));
  const lineIssues = stableIssues(() => validateLines(lines.value, annee.value));
  const checkIssues = stableIssues(() =>
    crossCheckIssues(lines.value, annee.value, inputs.previous.value, inputs.dac.value),
  );
  const notices = stableIssues(() =>
    nonPositiveNotices(scan.value, annee.value, inputs.includeNoCnas.value, inputs.excluded.value),
  );
  const issues = computed(() => [...scanIssues.value, ...employerIssues.value, ...lineIssues.value]);
  const employerErrors = bySeverity(employerIssues, 'error');
  const lineErrors = bySeverity(lineIssues, 'error');
  const errors = computed(() => [...scanIssues.value, ...employerErrors.value, ...lineErrors.value]);
  // Employer rules only raise errors, so the warnings are the line warnings,
  // the cross-checks (all warnings), then the employees a non-positive year leaves out.
  const lineWarnings = bySeverity(lineIssues, 'warning');
  const warnings = computed(() =>
    notices.value.length === 0 && checkIssues.value.length === 0
      ? lineWarnings.value
      : [...lineWarnings.value, ...checkIssues.value, ...notices.value],
  );
  const errorGroups = steadyGroups(errors, scan);
  const warningGroups = steadyGroups(warnings, scan);
  const blocked = computed(() => hasErrors(issues.value));
  const badEmpIdx = computed(() => badEmployeeIndexes(lineIssues.value));
  const warnEmpIdx = computed(() => warnedEmployeeIndexes(warnings.value));
  return {
    employerIssues,
    lineIssues,
    checkIssues,
    issues,
    employerErrors,
    lineErrors,
    errors,
    warnings,
    errorGroups,
    warningGroups,
    blocked,
    badEmpIdx,
    warnEmpIdx,
  };
}
