// The declaration logic of the page: pure functions, no DOM, no platform calls.
export type {
  Bilingual,
  CompanyInfo,
  DeclarationLine,
  DeclarationPack,
  EmployeeRecord,
  EmployerForm,
  Lang,
  QuarterTotals,
  ScanResult,
  ScanStats,
  ValidationIssue,
} from './types';
export { DEFAULT_LANG, directionOf, langFromStored, LANGUAGES } from './languages';
export { cutTemplate, fill, valueIn } from './template';
export { amountText, formatAmount, formatCentimes, isolateLtr, monthsText, onlyDigits, pad2 } from './format';
export { parseScan } from './parseScan';
export type { CountedNoun } from './counts';
export { counted } from './counts';
export type { CutTable } from './cutTables';
export { cutTableIssues, cutTables } from './cutTables';
export type { Declaration, DeclarationChoices, DeclaredEmployees, LeftOut, LeftOutReason } from './declaration';
export { declarationOf, declaredEmployer, declareEmployees, deriveDeclarationLines, salaryMass } from './declaration';
export { readDate } from './dates';
export { foldName } from './names';
export { QUARTER_LABELS, wholeCentimes, yearQuarters } from './quarters';
export type { EmployerInput } from './employer';
export { emptyEmployerForm, employerFormFromScan, validateEmployer } from './employer';
export { checkDeclarationYear, yearAfterScan } from './year';
export { cnasKey, snmgFor, validateLines } from './rules';
export { hasErrors, issueMessage } from './messages';
export type { FixPlace, IssueCode } from './issues';
export { fixPlaceOf } from './issues';
export { buildPack, compactPackText, PACK_EXTENSION, packFile, sha256Hex } from './pack';
export type { CorrectionField, CorrectionsByMatricule, EmployeeCorrections } from './corrections';
export { withCorrection } from './corrections';
export { nonPositiveNotices } from './leftout';
export type { IssueGroup } from './groups';
export { groupIssues, groupTitle } from './groups';
export { dasFilePair, dasYearDigits } from './das';
export {
  declarationSummary,
  nasCorrections,
  NO_FILES,
  summaryDocumentName,
  typedCorrections,
} from './summary';
export type { Correction, DeclarationSummary, ExcludedEmployee, SummaryFiles, WrittenFile } from './summary';
