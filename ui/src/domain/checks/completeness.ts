// What a declaration leaves unsaid about an employee's time in the company:
// pay that stops with no leaving date, and a missing entry date, which the
// detail file would otherwise write blank without a word.
import { QUARTER_LABELS, SALARY_FIELDS } from '../quarters';
import type { DeclarationLine, ValidationIssue } from '../types';
import { checkIssue } from './checkMessages';
import { noLeavingDate } from './person';

/**
 * The completeness warnings of each line, in line order:
 *
 * | line | warning |
 * |---|---|
 * | no leaving date, paid in a quarter, nothing paid in every quarter after the last paid one | PAY_STOPPED, on dateSortie |
 * | no entry date | ENTREE_MISSING, on dateEntree |
 *
 * A hole between two paid quarters is not repeated here: the line rules
 * already report a quarter filled after an empty one.
 */
export function completenessIssues(lines: readonly DeclarationLine[]): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  for (const line of lines) {
    const target = { lineIndex: line.lineIndex, rowHint: line.empIndex + 1 };
    let last = -1;
    const paid: string[] = [];
    for (let q = 0; q < 4; q++) {
      if (line[SALARY_FIELDS[q]!] > 0) {
        last = q;
        paid.push(QUARTER_LABELS[q]!);
      }
    }
    if (last >= 0 && last < 3 && noLeavingDate(line)) {
      const unpaid = QUARTER_LABELS.slice(last + 1).join(', ');
      issues.push(checkIssue('PAY_STOPPED', { paid: paid.join(', '), unpaid }, { ...target, field: 'dateSortie' }));
    }
    if ((line.dateEntree ?? '').trim() === '')
      issues.push(checkIssue('ENTREE_MISSING', {}, { ...target, field: 'dateEntree' }));
  }
  return issues;
}
