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
export { formatCentimes, onlyDigits, pad2 } from './format';
export { parseScan } from './parseScan';
export { deriveDeclarationLines, salaryMass } from './lines';
export { QUARTER_LABELS, wholeCentimes, yearQuarters } from './quarters';
export { emptyEmployerForm, employerFormFromScan, validateEmployer } from './employer';
export { yearAfterScan } from './year';
export { cnasKey, validateLines } from './rules';
export { hasErrors, issueMessage } from './messages';
export { buildPack, compactPackText, PACK_EXTENSION, packFile } from './pack';
export type { CorrectionField, CorrectionsByMatricule, EmployeeCorrections } from './corrections';
export { withCorrection } from './corrections';
export { nonPositiveNotices } from './leftout';
export type { IssueGroup } from './groups';
export { groupIssues, groupTitle } from './groups';
export { dasFilePair, dasYearDigits } from './das';
export { declarationSummary, excludedEmployees, nasCorrections, typedCorrections } from './summary';
export type { Correction, DeclarationSummary } from './summary';
