// Issues gathered by kind, so that a folder with hundreds of findings reads as
// a short list of kinds with a count each, every kind opening to its issues.
import type { Bilingual } from './languages';
import { counted } from './counts';
import { ISSUES, type IssueFacts } from './issues';
import type { Lang, ValidationIssue } from './types';

/** The issues of one code, in the order the rules gave them. */
export interface IssueGroup {
  readonly code: string;
  readonly issues: readonly ValidationIssue[];
  /** How many distinct employees the issues point at (by `rowHint`). */
  readonly employees: number;
}

/**
 * The issues grouped by code, groups in the order of each code's first issue
 * and issues in their own order within a group; nothing is dropped or merged.
 *
 * @example groupIssues([nomLatin(1), prenomLatin(1), noCle(2)])
 *   // [{ code: 'NAME_NON_LATIN', issues: [2 issues], employees: 1 }, { code: 'NAS_NO_CLE', … }]
 */
export function groupIssues(issues: readonly ValidationIssue[]): IssueGroup[] {
  const byCode = new Map<string, { issues: ValidationIssue[]; rows: Set<number> }>();
  for (const issue of issues) {
    let group = byCode.get(issue.code);
    if (group === undefined) {
      group = { issues: [], rows: new Set() };
      byCode.set(issue.code, group);
    }
    group.issues.push(issue);
    if (issue.rowHint !== undefined) group.rows.add(issue.rowHint);
  }
  return [...byCode].map(([code, g]) => ({ code, issues: g.issues, employees: g.rows.size }));
}

/** What each kind of issue is about, as the title of its group, from the table of issues. */
export const GROUP_TITLES: Readonly<Record<string, Bilingual>> = Object.fromEntries(
  Object.entries(ISSUES as Record<string, IssueFacts>).flatMap(([code, facts]) =>
    facts.title ? [[code, facts.title]] : [],
  ),
);

/**
 * The title of a group: its kind, a dash and the number of employees,
 * "Nom/Prénom contient des caractères hors latin — 11 salariés". A code the
 * table does not know is shown as it is.
 */
export function groupTitle(lang: Lang, group: IssueGroup): string {
  const titles: Record<string, Bilingual | undefined> = GROUP_TITLES;
  const kind = titles[group.code]?.[lang] ?? group.code;
  // Findings about the employer concern no employee: the kind says it all.
  if (group.employees === 0) return kind;
  return `${kind} — ${counted(group.employees, 'employee', lang)}`;
}
