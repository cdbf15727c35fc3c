// What changed in the page's choices since they were last kept.
import { NO_DAC, type DacMasses, type EmployerForm, type ScanResult } from '../domain';
import type { CorrectionsByMatricule } from '../domain/corrections';
import { personOf, scannedValue, type KeptField } from './identity';
import type { CorrectionChange, KeptForm, YearChanges, YearStatus, YearWork } from './types';

/** The choices as the client file holds them, in the form they are compared in. */
export interface KeptChoices {
  /** "matricule\u0000field" → value. */
  readonly corrections: ReadonlyMap<string, string>;
  readonly excluded: ReadonlySet<string>;
  readonly includeNoCnas: boolean;
  /** The kept form's JSON text; '' when none. */
  readonly form: string;
  readonly status: string;
  /** The returns' mass of each quarter. */
  readonly dac: DacMasses;
}

/** The choices of the page that the client file keeps. */
export interface PageChoices {
  readonly corrections: CorrectionsByMatricule;
  readonly nas: ReadonlyMap<string, string>;
  readonly excluded: ReadonlySet<string>;
  readonly includeNoCnas: boolean;
  readonly form: EmployerForm;
  readonly scannedForm: EmployerForm;
  readonly status: YearStatus | null;
  /** The returns' masses of the year; none typed when absent. */
  readonly dac?: DacMasses;
}

const SEP = '\u0000';

function flatten(choices: Pick<PageChoices, 'corrections' | 'nas'>): Map<string, string> {
  const out = new Map<string, string>();
  for (const [matricule, value] of choices.nas) out.set(`${matricule}${SEP}nas`, value);
  for (const [matricule, c] of choices.corrections) {
    for (const field of ['nom', 'prenom', 'naissance', 'entree'] as const) {
      const value = c[field];
      if (value !== undefined) out.set(`${matricule}${SEP}${field}`, value);
    }
  }
  return out;
}

function statusText(status: YearStatus | null): string {
  return status === null ? '' : `${status.errors}/${status.warnings}/${status.lines}`;
}

/** The four quarters of the returns as the client file keeps them. */
export function dacOfWork(work: { readonly dac?: YearWork['dac'] }): DacMasses {
  const out: (number | null)[] = [...NO_DAC];
  for (const d of work.dac ?? []) if (d.quarter >= 1 && d.quarter <= 4) out[d.quarter - 1] = d.centimes;
  return out as unknown as DacMasses;
}

/** The kept choices of a year's work as the client file sent it. */
export function keptFromWork(work: YearWork): KeptChoices {
  return {
    corrections: new Map(work.corrections.map((c) => [`${c.matricule}${SEP}${c.field}`, c.value])),
    excluded: new Set(work.excluded.map((e) => e.matricule)),
    includeNoCnas: work.includeNoCnas,
    form: work.form === null ? '' : JSON.stringify(work.form),
    status: work.status.readAt === null ? '' : statusText(work.status),
    dac: dacOfWork(work),
  };
}

/** The page's choices in their kept form. */
export function keptFromPage(page: PageChoices): KeptChoices {
  return {
    corrections: flatten(page),
    excluded: page.excluded,
    includeNoCnas: page.includeNoCnas,
    form: JSON.stringify({ edited: page.form, scanned: page.scannedForm } satisfies KeptForm),
    status: statusText(page.status),
    dac: page.dac ?? NO_DAC,
  };
}

/**
 * The changes that take the kept choices to the page's, with each corrected
 * field's scanned value and the person it was typed for; null when nothing changed.
 */
export function changesBetween(kept: KeptChoices, page: PageChoices, scan: ScanResult | null): YearChanges | null {
  const now = keptFromPage(page);
  const employees = new Map((scan?.employees ?? []).map((e) => [e.matricule, e]));
  const corrections: CorrectionChange[] = [];
  for (const [key, value] of now.corrections) {
    if (kept.corrections.get(key) === value) continue;
    const [matricule = '', field = ''] = key.split(SEP);
    const employee = employees.get(matricule);
    corrections.push({
      matricule,
      field,
      value,
      scanned: employee ? scannedValue(employee, field as KeptField) : '',
      person: employee ? personOf(employee, page.nas.get(matricule), page.corrections.get(matricule)) : '',
    });
  }
  for (const key of kept.corrections.keys()) {
    if (now.corrections.has(key)) continue;
    const [matricule = '', field = ''] = key.split(SEP);
    corrections.push({ matricule, field, value: null, scanned: '', person: '' });
  }
  const excluded: { matricule: string; excluded: boolean }[] = [];
  for (const m of now.excluded) if (!kept.excluded.has(m)) excluded.push({ matricule: m, excluded: true });
  for (const m of kept.excluded) if (!now.excluded.has(m)) excluded.push({ matricule: m, excluded: false });
  const dac: { quarter: number; centimes: number | null }[] = [];
  now.dac.forEach((centimes, q) => {
    if (kept.dac[q] !== centimes) dac.push({ quarter: q + 1, centimes });
  });
  const changes: YearChanges = {};
  if (corrections.length > 0) changes.corrections = corrections;
  if (dac.length > 0) changes.dac = dac;
  if (excluded.length > 0) changes.excluded = excluded;
  if (now.includeNoCnas !== kept.includeNoCnas) changes.includeNoCnas = now.includeNoCnas;
  if (now.form !== kept.form) changes.form = { edited: page.form, scanned: page.scannedForm };
  if (now.status !== kept.status && page.status !== null) changes.status = page.status;
  return Object.keys(changes).length === 0 ? null : changes;
}
