// The one gate of the scan: the back end's reply is checked against the
// record's shape where it enters the page, once, so that everything after it
// reads typed fields. A reply of another shape is refused whole, with one
// text saying where it differs.
import type { CompanyInfo, EmployeeRecord, QuarterTotals, ScanResult, ScanStats } from './types';

/** A scan reply that is not a `ScanResult`; the message names the first place that differs. */
export class ScanShapeError extends Error {
  override name = 'ScanShapeError';
}

/** Each year holds exactly this many quarters. */
const QUARTERS_PER_YEAR = 4;
/** A year key is the year in decimal digits. */
const YEAR_KEY_RE = /^[0-9]+$/;

const EMPLOYEE_TEXTS = ['matricule', 'nom', 'prenom', 'nas', 'naissance', 'entree', 'sortie', 'fonction'] as const;
const EMPLOYEE_FLAGS = ['noCnas', 'nasFixed', 'fromPaiesOnly'] as const;
const COMPANY_TEXTS = ['matricule', 'raisonSociale', 'adresse', 'centrePayeur'] as const;
const STATS_COUNTS = ['paiesRecords', 'periodsSkipped', 'employeesWithSalary'] as const;

type Fields = Record<string, unknown>;

/** What a value is, as the failure text names it. */
function described(value: unknown): string {
  if (value === undefined) return 'rien';
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'un tableau';
  switch (typeof value) {
    case 'string':
      return 'un texte';
    case 'number':
      return Number.isFinite(value)
        ? Number.isInteger(value)
          ? 'un nombre entier'
          : 'un nombre à virgule'
        : String(value);
    case 'boolean':
      return 'un booléen';
    case 'object':
      return 'un objet';
    default:
      return typeof value;
  }
}

function refuse(path: string, expected: string, value: unknown, got: string = described(value)): never {
  throw new ScanShapeError(`Réponse de lecture du dossier mal formée : ${path} devrait être ${expected}, reçu ${got}.`);
}

function isObject(value: unknown): value is Fields {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function object(value: unknown, path: string): Fields {
  if (!isObject(value)) refuse(path, 'un objet', value);
  return value;
}

function array(value: unknown, path: string): readonly unknown[] {
  if (!Array.isArray(value)) refuse(path, 'un tableau', value);
  return value;
}

function text(fields: Fields, key: string, path: string): void {
  if (typeof fields[key] !== 'string') refuse(`${path}.${key}`, 'un texte', fields[key]);
}

function flag(fields: Fields, key: string, path: string): void {
  if (typeof fields[key] !== 'boolean') refuse(`${path}.${key}`, 'un booléen', fields[key]);
}

/** Counts, years and months are whole numbers. */
function whole(value: unknown, path: string): void {
  if (typeof value !== 'number' || !Number.isInteger(value)) refuse(path, 'un nombre entier', value);
}

/** Amounts may carry a fraction, which the lines round; they must be finite. */
function finite(value: unknown, path: string): void {
  if (typeof value !== 'number' || !Number.isFinite(value)) refuse(path, 'un nombre', value);
}

function checkCompany(value: unknown): void {
  if (value === null) return;
  const company = object(value, 'company');
  for (const key of COMPANY_TEXTS) text(company, key, 'company');
  whole(company['anneeCloture'], 'company.anneeCloture');
}

function checkYears(value: unknown, path: string): void {
  const years = object(value, path);
  for (const key of Object.keys(years)) {
    const at = `${path}["${key}"]`;
    if (!YEAR_KEY_RE.test(key)) refuse(path, 'des années en chiffres', key, `la clé "${key}"`);
    const quarters = array(years[key], at);
    if (quarters.length !== QUARTERS_PER_YEAR) {
      refuse(at, `un tableau de ${QUARTERS_PER_YEAR} trimestres`, quarters, `${quarters.length} élément(s)`);
    }
    quarters.forEach((element, q) => {
      const quarter = object(element, `${at}[${q}]`);
      whole(quarter['months'], `${at}[${q}].months`);
      finite(quarter['centimes'], `${at}[${q}].centimes`);
    });
  }
}

function checkEmployee(value: unknown, path: string): void {
  const employee = object(value, path);
  for (const key of EMPLOYEE_TEXTS) text(employee, key, path);
  for (const key of EMPLOYEE_FLAGS) flag(employee, key, path);
  checkYears(employee['years'], `${path}.years`);
}

/**
 * The scan reply as a `ScanResult`, after checking it has the record's shape:
 * every member present with its JSON type, each year of an employee keyed by
 * its digits and holding exactly four quarters, counts, years and months
 * whole numbers, amounts finite numbers. Members the record does not know are
 * left alone. The value itself is returned, not a copy.
 *
 * @throws ScanShapeError naming the first member that differs, e.g.
 *   "… : employees[2].nas devrait être un texte, reçu null."
 */
export function parseScan(value: unknown): ScanResult {
  const scan = object(value, 'la réponse');
  checkCompany(scan['company']);
  array(scan['employees'], 'employees').forEach((employee, i) => checkEmployee(employee, `employees[${i}]`));
  array(scan['years'], 'years').forEach((year, i) => whole(year, `years[${i}]`));
  array(scan['warnings'], 'warnings').forEach((warning, i) => {
    if (typeof warning !== 'string') refuse(`warnings[${i}]`, 'un texte', warning);
  });
  const stats = object(scan['stats'], 'stats');
  for (const key of STATS_COUNTS) whole(stats[key], `stats.${key}`);
  return scan as unknown as ScanResult;
}

// The record's types and the checks above must name the same members.
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
const checked: [
  Same<(typeof EMPLOYEE_TEXTS)[number] | (typeof EMPLOYEE_FLAGS)[number] | 'years', keyof EmployeeRecord>,
  Same<(typeof COMPANY_TEXTS)[number] | 'anneeCloture', keyof CompanyInfo>,
  Same<(typeof STATS_COUNTS)[number], keyof ScanStats>,
  Same<'months' | 'centimes', keyof QuarterTotals>,
] = [true, true, true, true];
void checked;
