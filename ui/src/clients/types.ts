// What the client file holds, as the back end sends it.
import type { EmployerForm, PackEmployee } from '../domain';

/** One hand correction, with the scanned value it replaced. */
export interface KeptCorrection {
  readonly matricule: string;
  /** "nas", "nom", "prenom", "naissance" or "entree". */
  readonly field: string;
  readonly value: string;
  readonly scanned: string;
  /** Milliseconds since 1970, UTC. */
  readonly at: number;
  /** Who the employee was when corrected (see personOf). */
  readonly person: string;
}

export interface SavedFile {
  readonly path: string;
  readonly sha256: string;
}

/** A pack or DAS pair saved, or a summary printed. */
export interface HistoryEntry {
  readonly kind: 'pack' | 'das' | 'print';
  readonly at: number;
  readonly files: readonly SavedFile[];
  readonly lines: number;
  readonly mass: number;
}

/** The normal declaration last saved for a year, as the client file keeps it. */
export interface KeptFiled {
  readonly kind: 'pack' | 'das';
  /** Milliseconds since 1970, UTC: when it was saved. */
  readonly at: number;
  readonly files: readonly SavedFile[];
  /** The declared employees as the pack writes them. */
  readonly employees: readonly PackEmployee[];
}

/** How the declaration stood when last looked at. */
export interface YearStatus {
  readonly readAt: number | null;
  readonly errors: number;
  readonly warnings: number;
  readonly lines: number;
}

/** One quarter's mass on the year's contribution returns (DAC), as typed. */
export interface KeptDacMass {
  /** 1 to 4. */
  readonly quarter: number;
  readonly centimes: number;
  readonly at: number;
}

/** The employer form as edited, beside the form the folder gave then. */
export interface KeptForm {
  readonly edited: EmployerForm;
  readonly scanned: EmployerForm;
}

/** Everything kept for one client and year. */
export interface YearWork {
  readonly year: number;
  readonly form: KeptForm | null;
  readonly includeNoCnas: boolean;
  readonly status: YearStatus;
  readonly corrections: readonly KeptCorrection[];
  readonly excluded: readonly { readonly matricule: string; readonly at: number }[];
  readonly history: readonly HistoryEntry[];
  /** The normal declaration last saved; absent from a client file of an older program. */
  readonly filed?: KeptFiled | null;
  /** The quarters typed; absent from a client file older than them. */
  readonly dac?: readonly KeptDacMass[];
}

/** A year as the client list gives it: counts, no details. */
export interface YearSummary {
  readonly year: number;
  readonly status: YearStatus;
  readonly correctionCount: number;
  readonly history: readonly HistoryEntry[];
}

export interface ClientInfo {
  readonly id: number;
  readonly employer: string;
  readonly folder: string;
  readonly name: string;
  readonly addedAt: number;
  readonly readAt: number | null;
}

/** A client in the list: where it was last read from and its years. */
export interface ClientEntry extends ClientInfo {
  readonly folderFound: boolean;
  readonly years: readonly YearSummary[];
}

/** Said once when the client file was found damaged or newer and set aside. */
export interface StoreNotice {
  readonly kind: 'damaged' | 'newer';
  readonly movedTo: string;
}

export interface OpenedClient {
  readonly client: ClientInfo;
  readonly work: YearWork;
  readonly previous: YearWork;
  /** The Latin forms learned for Arabic names, in any client: key → form. */
  readonly learned?: Readonly<Record<string, string>>;
  readonly notice: StoreNotice | null;
}

export interface ClientList {
  readonly clients: readonly ClientEntry[];
  readonly notice: StoreNotice | null;
}

/** One change of a correction; no value forgets it. */
export interface CorrectionChange {
  readonly matricule: string;
  readonly field: string;
  readonly value: string | null;
  readonly scanned: string;
  readonly person: string;
}

/** What the page sends to keep; everything in one transaction. */
export interface YearChanges {
  form?: KeptForm;
  includeNoCnas?: boolean;
  status?: YearStatus;
  corrections?: CorrectionChange[];
  excluded?: { matricule: string; excluded: boolean }[];
  /** Latin forms accepted for Arabic names; they teach every client. */
  learned?: { arabic: string; latin: string }[];
  /** Quarters 1 to 4 whose mass changed; null forgets it. */
  dac?: { quarter: number; centimes: number | null }[];
  discard?: boolean;
}

/** A year with nothing kept. */
export function emptyWork(year: number): YearWork {
  return {
    year,
    form: null,
    includeNoCnas: false,
    status: { readAt: null, errors: 0, warnings: 0, lines: 0 },
    corrections: [],
    excluded: [],
    history: [],
    filed: null,
    dac: [],
  };
}
