// Bringing a client's kept work back onto a new reading of its folder.
import type { EmployeeRecord, EmployerForm, ScanResult } from '../domain';
import type { CorrectionsByMatricule, EmployeeCorrections } from '../domain/corrections';
import { isKeptField, payrollHolds, personOf, samePerson, scannedValue, type KeptField } from './identity';
import type { KeptCorrection, KeptForm, YearWork } from './types';

/** A kept correction whose field the payroll now gives a third value: shown, not applied. */
export interface Conflict {
  readonly matricule: string;
  readonly field: KeptField;
  /** What the user typed. */
  readonly value: string;
  /** What the payroll said then. */
  readonly scannedThen: string;
  /** What it says now. */
  readonly scannedNow: string;
  readonly person: string;
}

/** The kept work, sorted against the folder as it reads now. */
export interface Restored {
  readonly corrections: CorrectionsByMatricule;
  readonly nas: ReadonlyMap<string, string>;
  /** How many corrections apply as they were. */
  readonly applied: number;
  /** Those the payroll now holds itself: done, to be forgotten. */
  readonly done: readonly KeptCorrection[];
  readonly conflicts: readonly Conflict[];
  /** When the last of the applied corrections was made; 0 when none. */
  readonly latestAt: number;
}

function byMatricule(scan: ScanResult): Map<string, EmployeeRecord> {
  return new Map(scan.employees.map((e) => [e.matricule, e]));
}

function put(
  map: Map<string, EmployeeCorrections>,
  matricule: string,
  field: 'nom' | 'prenom' | 'naissance' | 'entree',
  value: string,
) {
  map.set(matricule, { ...map.get(matricule), [field]: value });
}

/**
 * Sorts kept corrections: those whose field the payroll gives as it did
 * then apply; those it now gives as corrected are done; those it gives a third
 * value are conflicts, applied only when the user says so. A correction of an
 * employee the folder no longer holds applies (it changes nothing on screen).
 */
export function restoreCorrections(scan: ScanResult, kept: readonly KeptCorrection[]): Restored {
  const employees = byMatricule(scan);
  const corrections = new Map<string, EmployeeCorrections>();
  const nas = new Map<string, string>();
  const done: KeptCorrection[] = [];
  const conflicts: Conflict[] = [];
  let applied = 0;
  let latestAt = 0;
  for (const c of kept) {
    if (!isKeptField(c.field)) continue;
    const employee = employees.get(c.matricule);
    if (employee) {
      if (payrollHolds(employee, c.field, c.value)) {
        done.push(c);
        continue;
      }
      const now = scannedValue(employee, c.field);
      if (now !== c.scanned) {
        conflicts.push({
          matricule: c.matricule,
          field: c.field,
          value: c.value,
          scannedThen: c.scanned,
          scannedNow: now,
          person: c.person,
        });
        continue;
      }
    }
    if (c.field === 'nas') nas.set(c.matricule, c.value);
    else put(corrections, c.matricule, c.field, c.value);
    applied++;
    latestAt = Math.max(latestAt, c.at);
  }
  return { corrections, nas, applied, done, conflicts, latestAt };
}

/** A name or number typed last year, offered for this year's same person. */
export interface Offer {
  readonly matricule: string;
  readonly field: 'nas' | 'nom' | 'prenom';
  readonly value: string;
}

/**
 * What last year's corrections offer this year: Latin names and numbers, by
 * matricule, only where this year's payroll shows the same person (same number
 * base or same birth date) and nothing is typed for that field already. A
 * matricule now given to someone else is left out and counted.
 */
export function carriedOffers(
  scan: ScanResult,
  previous: YearWork,
  typed: { corrections: CorrectionsByMatricule; nas: ReadonlyMap<string, string> },
): { offers: Offer[]; otherPerson: number } {
  const employees = byMatricule(scan);
  const offers: Offer[] = [];
  let otherPerson = 0;
  for (const c of previous.corrections) {
    if (c.field !== 'nas' && c.field !== 'nom' && c.field !== 'prenom') continue;
    const employee = employees.get(c.matricule);
    if (!employee) continue;
    const already =
      c.field === 'nas' ? typed.nas.has(c.matricule) : typed.corrections.get(c.matricule)?.[c.field] !== undefined;
    if (already || payrollHolds(employee, c.field, c.value)) continue;
    const now = personOf(employee, typed.nas.get(c.matricule), typed.corrections.get(c.matricule));
    if (!samePerson(c.person, now)) {
      otherPerson++;
      continue;
    }
    offers.push({ matricule: c.matricule, field: c.field, value: c.value });
  }
  return { offers, otherPerson };
}

/**
 * The form to show after a reading: the kept edits stay, and a field the user
 * left as the folder gave it takes the folder's value now.
 */
export function restoredForm(kept: KeptForm | null, scannedNow: EmployerForm): EmployerForm {
  if (kept === null) return scannedNow;
  const out = { ...scannedNow };
  for (const key of Object.keys(out) as (keyof EmployerForm)[]) {
    if (kept.edited[key] !== kept.scanned[key] && typeof kept.edited[key] === 'string') out[key] = kept.edited[key];
  }
  return out;
}

/**
 * The Latin names typed last year for the people who are the same this year
 * (same number base or same birth date), by matricule: the first proposal of
 * the names list. A matricule given to someone else since brings nothing.
 */
export function previousLatinNames(
  scan: ScanResult,
  previous: YearWork,
  typed: { corrections: CorrectionsByMatricule; nas: ReadonlyMap<string, string> },
): Map<string, { nom?: string; prenom?: string }> {
  const employees = byMatricule(scan);
  const out = new Map<string, { nom?: string; prenom?: string }>();
  for (const c of previous.corrections) {
    if (c.field !== 'nom' && c.field !== 'prenom') continue;
    const employee = employees.get(c.matricule);
    if (!employee) continue;
    const now = personOf(employee, typed.nas.get(c.matricule), typed.corrections.get(c.matricule));
    if (!samePerson(c.person, now)) continue;
    out.set(c.matricule, { ...out.get(c.matricule), [c.field]: c.value });
  }
  return out;
}
