// The declaration logic of the page: pure functions, no DOM, no platform calls.
export type {
  Bilingual,
  CompanyInfo,
  DeclarationLine,
  DeclarationPack,
  EmployeeRecord,
  EmployerForm,
  Lang,
  PackCompany,
  PackEmployee,
  PackQuarter,
  PackQuarterKey,
  QuarterTotals,
  ReadDateResult,
  ScanResult,
  ScanStats,
  Severity,
  ValidationIssue,
} from './types';
export type { DasIssueCode, IssueCode } from './messages';
export type { SignedPack } from './pack';
export { DEFAULT_LANG, directionOf, langFromStored, LANGUAGES } from './languages';
export { cutTemplate, fill, valueIn } from './template';
export { formatCentimes } from './format';
export { parseScan, ScanShapeError } from './parseScan';
export { deriveDeclarationLines, salaryMass } from './lines';
export { QUARTER_LABELS, UNIT_MONTHS, wholeCentimes, yearQuarters } from './quarters';
export { onlyDigits } from './format';
export { emptyEmployerForm, employerFormFromScan, validateEmployer } from './employer';
export { checkDeclarationYear, yearAfterScan } from './year';
export { cnasKey, foldName, readDate, snmgFor, validateLine, validateLines } from './rules';
export { hasErrors, issueMessage } from './messages';
export { buildPack, compactPackText, packFile, PACK_EXTENSION } from './pack';
export type { CorrectionField, CorrectionsByMatricule, EmployeeCorrections } from './corrections';
export { birthDateForLine, withCorrection } from './corrections';
export { nonPositiveNotices } from './leftout';
export type { IssueGroup } from './groups';
export { GROUP_TITLES, groupIssues, groupTitle } from './groups';
export { dasFileNames, dasFilePair, dasText, dasYearDigits } from './das';
export type { DasFilePair, DasFiles } from './das';
export { declarationSummary, excludedEmployees, nasCorrections, typedCorrections } from './summary';
export type { Correction, DeclarationSummary, ExcludedEmployee, SummaryQuarter, SummaryRow } from './summary';
