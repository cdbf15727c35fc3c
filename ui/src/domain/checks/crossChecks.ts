// The cross-checks the fund makes on a declaration, made here before it is
// filed: what each line leaves unsaid, the previous year, and the returns
// (DAC) filed during the year. All of them warn; none holds the files back.
import type { DeclarationLine, ValidationIssue } from '../types';
import { completenessIssues } from './completeness';
import { reconcileDac, type DacMasses } from './dac';
import { yearOverYearIssues } from './yearOverYear';

/** The declaration this year is compared with. */
export interface PreviousDeclaration {
  readonly year: number;
  readonly lines: readonly DeclarationLine[];
  /**
   * True when the lines were derived from the folder under review (the scan
   * holds that year): their positions are this folder's, so an employee
   * missing this year can be shown in the table. False for lines kept from a
   * declaration saved earlier, whose positions belong to another reading.
   */
  readonly fromFolder: boolean;
}

/** No quarter typed: nothing to reconcile. */
export const NO_DAC: DacMasses = [null, null, null, null];

/**
 * The cross-check warnings of a year's lines, in this order:
 *
 * | check | codes | needs |
 * |---|---|---|
 * | each line: pay stopping with no leaving date, no entry date | PAY_STOPPED, ENTREE_MISSING | the lines |
 * | the previous year | YEAR_EMPLOYEE_ABSENT, YEAR_HEADCOUNT_MOVED, YEAR_MASS_MOVED | a previous declaration of `annee` − 1 |
 * | the returns | DAC_DIFFERENCE | a typed quarter |
 *
 * A previous declaration of another year than `annee` − 1 is not compared:
 * two years apart, a quarter moving is no sign of anything.
 */
export function crossCheckIssues(
  lines: readonly DeclarationLine[],
  annee: number,
  previous: PreviousDeclaration | null,
  dac: DacMasses,
): ValidationIssue[] {
  const issues = completenessIssues(lines);
  if (previous !== null && previous.year === annee - 1) {
    const rowOf = previous.fromFolder ? (line: DeclarationLine) => line.empIndex + 1 : undefined;
    issues.push(...yearOverYearIssues(lines, previous.lines, annee, previous.year, rowOf));
  }
  if (dac.some((mass) => mass !== null)) issues.push(...reconcileDac(lines, dac).issues);
  return issues;
}
