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
export type { LatinProposal, LearnedNames, NameProposal, ProposalContext, ProposalSource } from './latin/proposals';
export { latinForm, learnName, proposeLatinNames, proposeName } from './latin/proposals';
export { arabicNameKey, hasArabicLetter } from './latin/arabicText';
export type { ImportedNames, NamesCsvRow, NamesImport, RefusedLine } from './latin/namesCsv';
export { importNamesCsv, namesCsvText, NAMES_CSV_HEADER } from './latin/namesCsv';
export type { CheckCode } from './checks/checkMessages';
export { CHECK_GROUP_TITLES } from './checks/checkMessages';
export type { DacMasses, DacQuarter, DacRefusal } from './checks/dac';
export { importDacCsv, quarterMasses, readDinars, reconcileDac } from './checks/dac';
export { yearOverYearIssues } from './checks/yearOverYear';
export { completenessIssues } from './checks/completeness';
export type { ComplementaryDeclaration } from './checks/complementary';
export { complementaryDeclaration, COMPLEMENTARY_TYPE, linesFromPack } from './checks/complementary';
export { personKey } from './checks/person';
