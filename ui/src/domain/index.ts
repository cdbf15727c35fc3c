// The declaration logic of the page: pure functions, no DOM, no platform calls.
export type {
  Bilingual,
  CompanyInfo,
  DeclarationLine,
  DeclarationPack,
  EmployeeRecord,
  EmployerForm,
  Lang,
  PackEmployee,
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
export type {
  CompletedDeclaration,
  Correction,
  DeclarationSummary,
  ExcludedEmployee,
  SummaryFiles,
  WrittenFile,
} from './summary';
export type { LatinProposal, LearnedNames, NameProposal, ProposalContext, ProposalSource } from './latin/proposals';
export { latinForm, learnName, proposeLatinNames, proposeName } from './latin/proposals';
export { arabicNameKey, hasArabicLetter } from './latin/arabicText';
export type { ImportedNames, NamesCsvRow, NamesImport, RefusedLine } from './latin/namesCsv';
export { importNamesCsv, namesCsvText, NAMES_CSV_HEADER } from './latin/namesCsv';
export type { CheckCode } from './checks/checkMessages';
export { CHECK_GROUP_TITLES } from './checks/checkMessages';
export type { DacMasses, DacQuarter, DacRefusal } from './checks/dac';
export { DAC_FIELDS, importDacCsv, quarterMasses, readDinars, reconcileDac } from './checks/dac';
export { yearOverYearIssues } from './checks/yearOverYear';
export { completenessIssues } from './checks/completeness';
export type { PreviousDeclaration } from './checks/crossChecks';
export { crossCheckIssues, NO_DAC } from './checks/crossChecks';
export type { ComplementaryDeclaration, ComplementaryReason } from './checks/complementary';
export { complementaryDeclaration, COMPLEMENTARY_TYPE, linesFromPack } from './checks/complementary';
export { personKey } from './checks/person';
