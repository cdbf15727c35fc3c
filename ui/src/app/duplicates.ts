// A number declared twice names both employees: the rules point at the later
// line; the earlier one is found again here, for the text the user reads.
import { onlyDigits, type DeclarationLine, type ValidationIssue } from '../domain';

const BASE_DIGITS = 10;

/** The earlier line whose number has the same ten-digit base as the line a NAS_DUPLICATE points at. */
export function firstHolderOf(lines: readonly DeclarationLine[], issue: ValidationIssue): DeclarationLine | null {
  if (issue.code !== 'NAS_DUPLICATE' || issue.lineIndex === undefined) return null;
  const line = lines[issue.lineIndex];
  if (line === undefined) return null;
  const base = onlyDigits(line.nas).slice(0, BASE_DIGITS);
  if (base.length < BASE_DIGITS) return null;
  for (let i = 0; i < issue.lineIndex; i++) {
    if (onlyDigits(lines[i]!.nas).slice(0, BASE_DIGITS) === base) return lines[i]!;
  }
  return null;
}
