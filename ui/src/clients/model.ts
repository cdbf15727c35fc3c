// The client file in the page: restores a client's work when its folder is
// read, keeps every change (a moment after the last keystroke), records saves
// and prints, and lists the clients for the folder step and the campaign.
import { batch, effect, signal } from '@preact/signals';
import { buildPack, employerFormFromScan, salaryMass, type ScanResult } from '../domain';
import type { CorrectionsByMatricule, EmployeeCorrections } from '../domain/corrections';
import { failureText, type Platform } from '../platform/bridge';
import type { Workflow } from '../app/model';
import type { SavedDeclaration } from '../app/savedDeclarations';
import { filedDeclarationOf, type FiledDeclaration } from './filed';
import { campaignYear as yearDue } from './campaign';
import { changesBetween, dacOfWork, keptFromPage, keptFromWork, type KeptChoices, type PageChoices } from './changes';
import type { ClientFile } from './clientFile';
import {
  carriedOffers,
  previousLatinNames,
  restoreCorrections,
  restoredForm,
  type Conflict,
  type Offer,
} from './restore';
import { learnedChanges, learnedFromFile } from '../domain/latin/namesList';
import type { LearnedNames } from '../domain';
import type { LatinNames } from '../app/latinNames';
import type { ClientEntry, ClientInfo, KeptCorrection, StoreNotice } from './types';
import { CLIENT_DIALOG_TEXTS } from './texts';
import { DIALOG_TEXTS } from '../i18n/texts';

/** What a reading brought back, for the notice. */
export interface RestoreNotice {
  readonly applied: number;
  readonly latestAt: number;
  /** The corrections brought back, to be seen and discarded. */
  readonly corrections: readonly KeptCorrection[];
  readonly done: number;
}

/** Last year's names and numbers offered for this year. */
export interface CarriedNotice {
  readonly fromYear: number;
  readonly offers: readonly Offer[];
  readonly otherPerson: number;
}

export interface ClientEnv {
  readonly file: ClientFile;
  readonly wf: Workflow;
  /** The names list, given the learned names and last year's forms, whose new learned names are kept. */
  readonly names?: LatinNames;
  readonly now?: () => number;
  /** How long after the last change the client file is written. */
  readonly settleMs?: number;
}

function withField(
  all: CorrectionsByMatricule,
  matricule: string,
  field: keyof EmployeeCorrections,
  value: string | undefined,
) {
  const next = new Map(all);
  const current: Record<string, string | undefined> = { ...all.get(matricule) };
  if (value === undefined) delete current[field];
  else current[field] = value;
  if (Object.keys(current).length === 0) next.delete(matricule);
  else next.set(matricule, current as EmployeeCorrections);
  return next;
}

const HISTORY_SETTLE_MS = 400;

export function createClientModel(env: ClientEnv) {
  const { file, wf } = env;
  const now = env.now ?? (() => Date.now());
  const settleMs = env.settleMs ?? 250;

  const client = signal<ClientInfo | null>(null);
  const restored = signal<RestoreNotice | null>(null);
  const conflicts = signal<readonly Conflict[]>([]);
  const carried = signal<CarriedNotice | null>(null);
  const failure = signal<string | null>(null);
  const storeNotice = signal<StoreNotice | null>(null);
  const clients = signal<readonly ClientEntry[]>([]);
  const view = signal<'folder' | 'campaign'>('folder');
  const campaignYear = signal(yearDue(new Date(now())));
  /** The folder of a listed client that could not be found, awaiting its new place. */
  const missing = signal<number | null>(null);
  /**
   * The normal declarations filed for the client opened, by year (the year
   * on screen and the one before), with the reading they were opened for:
   * another folder read shows none of them.
   */
  const filed = signal<{ scan: ScanResult | null; byYear: ReadonlyMap<number, FiledDeclaration> }>({
    scan: null,
    byYear: new Map(),
  });

  // What the client file holds for the client and year on screen; null while none is open.
  let kept: KeptChoices | null = null;
  let keptYear = 0;
  let openedFor: { scan: ScanResult; annee: number } | null = null;
  let readAt = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  /**
   * The page's choices as last seen while they belonged to the client and
   * year opened: taken at each change, so that what is written a moment later
   * is never another folder's choices that replaced them meanwhile.
   */
  let snapshot: { page: PageChoices; scan: ScanResult; learned: LearnedNames } | null = null;
  /** The learned names as the client file holds them. */
  let keptLearned: LearnedNames = new Map();
  const learnedNow = (): LearnedNames => env.names?.learned.peek() ?? new Map();
  let writing: Promise<void> | null = null;

  function pageChoices(): PageChoices {
    return {
      corrections: wf.corrections.peek(),
      nas: wf.nasOverrides.peek(),
      excluded: wf.excluded.peek(),
      includeNoCnas: wf.includeNoCnas.peek(),
      form: wf.form.peek(),
      scannedForm: employerFormFromScan(wf.scan.peek()),
      status: {
        readAt,
        errors: wf.errors.peek().length,
        warnings: wf.warnings.peek().length,
        lines: wf.lines.peek().length,
      },
      dac: wf.dac.peek(),
    };
  }

  function showFailure(reason: unknown) {
    failure.value = failureText(reason);
  }

  /** Writes what changed since the last write; one write at a time. */
  async function flush(): Promise<void> {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    while (writing) await writing;
    const who = client.peek();
    const taken = snapshot;
    if (who === null || kept === null || taken === null) return;
    const found = changesBetween(kept, taken.page, taken.scan);
    const learned = learnedChanges(keptLearned, taken.learned);
    if (found === null && learned.length === 0) return;
    const changes = { ...found, ...(learned.length > 0 ? { learned } : {}) };
    const year = keptYear;
    writing = (async () => {
      try {
        await file.save(who.id, year, changes);
        if (client.peek()?.id === who.id && keptYear === year) kept = keptFromPage(taken.page);
        // Learned names belong to no client: kept whoever is on screen now.
        const sent = new Map(keptLearned);
        for (const n of learned) sent.set(n.arabic, n.latin);
        keptLearned = sent;
        failure.value = null;
      } catch (reason) {
        // The page keeps its state; the next change tries again with all of it.
        showFailure(reason);
      }
    })();
    await writing;
    writing = null;
  }

  function schedule() {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => void flush(), settleMs);
  }

  /** Opens the client of the folder on screen for the year on screen and brings its work back. */
  async function openFor(scan: ScanResult, annee: number) {
    filed.value = { scan: null, byYear: new Map() };
    await flush();
    kept = null;
    snapshot = null;
    openedFor = { scan, annee };
    const folder = wf.choicesFolder.peek() ?? wf.folderPath.peek() ?? '';
    let opened: Awaited<ReturnType<typeof file.open>>;
    try {
      opened = await file.open(
        folder,
        scan.company?.matricule.trim() ?? '',
        scan.company?.raisonSociale.trim() ?? '',
        annee,
      );
    } catch (reason) {
      showFailure(reason);
      return;
    }
    // A newer reading or another year took over meanwhile.
    if (wf.scan.peek() !== scan || wf.annee.peek() !== annee) return;
    const back = restoreCorrections(scan, opened.work.corrections);
    const appliedList = opened.work.corrections.filter(
      (c) => !back.done.includes(c) && !back.conflicts.some((x) => x.matricule === c.matricule && x.field === c.field),
    );
    batch(() => {
      // What is on screen wins over what was kept: it is newer.
      let corrections = wf.corrections.peek();
      for (const [matricule, fields] of back.corrections) {
        for (const [field, value] of Object.entries(fields) as [keyof EmployeeCorrections, string][]) {
          if (corrections.get(matricule)?.[field] === undefined)
            corrections = withField(corrections, matricule, field, value);
        }
      }
      wf.corrections.value = corrections;
      const nas = new Map(wf.nasOverrides.peek());
      for (const [matricule, value] of back.nas) if (!nas.has(matricule)) nas.set(matricule, value);
      wf.nasOverrides.value = nas;
      if (opened.work.excluded.length > 0) {
        wf.excluded.value = new Set([...wf.excluded.peek(), ...opened.work.excluded.map((e) => e.matricule)]);
      }
      if (opened.work.includeNoCnas) wf.includeNoCnas.value = true;
      // Returns typed on screen before the file answered are newer than the kept ones.
      if (wf.dac.peek().every((mass) => mass === null)) wf.setDacYear(annee, dacOfWork(opened.work));
      const scannedNow = employerFormFromScan(scan);
      if (JSON.stringify(wf.form.peek()) === JSON.stringify(scannedNow))
        wf.form.value = restoredForm(opened.work.form, scannedNow);
      restored.value =
        back.applied > 0 || back.done.length > 0
          ? { applied: back.applied, latestAt: back.latestAt, corrections: appliedList, done: back.done.length }
          : null;
      conflicts.value = back.conflicts;
      const offered = carriedOffers(scan, opened.previous, {
        corrections: wf.corrections.peek(),
        nas: wf.nasOverrides.peek(),
      });
      carried.value =
        offered.offers.length > 0 || offered.otherPerson > 0
          ? { fromYear: annee - 1, offers: offered.offers, otherPerson: offered.otherPerson }
          : null;
      if (opened.notice) storeNotice.value = opened.notice;
      client.value = opened.client;
      const byYear = new Map<number, FiledDeclaration>();
      for (const [year, work] of [
        [annee, opened.work],
        [annee - 1, opened.previous],
      ] as const) {
        const declaration = filedDeclarationOf(year, work.filed);
        if (declaration !== null) byYear.set(year, declaration);
      }
      filed.value = { scan, byYear };
      // Last year's declaration as saved, for the comparison with last year
      // when the folder no longer holds that year.
      const filedBefore = byYear.get(annee - 1);
      wf.savedPrevious.value =
        filedBefore === undefined ? null : { year: annee - 1, lines: filedBefore.lines, fromFolder: false };
      keptLearned = learnedFromFile(opened.learned);
      env.names?.fromClientFile(
        keptLearned,
        previousLatinNames(scan, opened.previous, { corrections: wf.corrections.peek(), nas: wf.nasOverrides.peek() }),
      );
    });
    // Conflicts stay kept as they are until the user answers; done ones are forgotten by the next write.
    const keptWork = {
      ...opened.work,
      corrections: opened.work.corrections.filter(
        (c) => !back.conflicts.some((x) => x.matricule === c.matricule && x.field === c.field),
      ),
    };
    kept = keptFromWork(keptWork);
    keptYear = annee;
    readAt = now();
    snapshot = { page: pageChoices(), scan, learned: learnedNow() };
    schedule();
  }

  // A reading, or another year, opens the client's work for it.
  effect(() => {
    const scan = wf.scan.value;
    const annee = wf.annee.value;
    if (scan === null) return;
    if (openedFor !== null && openedFor.scan === scan && openedFor.annee === annee) return;
    void openFor(scan, annee);
  });

  // Every change of what the client file keeps is written a moment later.
  effect(() => {
    const scan = wf.scan.value;
    const annee = wf.annee.value;
    void wf.corrections.value;
    void wf.nasOverrides.value;
    void wf.excluded.value;
    void wf.includeNoCnas.value;
    void wf.form.value;
    void wf.dac.value;
    void wf.errors.value.length;
    void wf.warnings.value.length;
    void env.names?.learned.value;
    // Choices of a folder or year not yet opened belong to no kept work.
    if (kept === null || scan === null || openedFor?.scan !== scan || openedFor.annee !== annee) return;
    snapshot = { page: pageChoices(), scan, learned: learnedNow() };
    schedule();
  });

  // The folder step lists the clients afresh each time it shows.
  effect(() => {
    if (wf.screen.value === 0) void refresh();
  });

  async function refresh() {
    try {
      const list = await file.list();
      batch(() => {
        clients.value = list.clients;
        if (list.notice) storeNotice.value = list.notice;
      });
    } catch (reason) {
      showFailure(reason);
    }
  }

  /** Forgets the corrections brought back: the page shows the payroll's values again. */
  function discardRestored() {
    const notice = restored.peek();
    if (notice === null) return;
    batch(() => {
      let corrections = wf.corrections.peek();
      const nas = new Map(wf.nasOverrides.peek());
      for (const c of notice.corrections) {
        if (c.field === 'nas') {
          if (nas.get(c.matricule) === c.value) nas.delete(c.matricule);
        } else if (c.field === 'nom' || c.field === 'prenom' || c.field === 'naissance' || c.field === 'entree') {
          if (corrections.get(c.matricule)?.[c.field] === c.value)
            corrections = withField(corrections, c.matricule, c.field, undefined);
        }
      }
      wf.corrections.value = corrections;
      wf.nasOverrides.value = nas;
      restored.value = null;
    });
  }

  /** Answers a conflict: the typed value applies again, or the payroll's stays and the correction goes. */
  function settleConflict(conflict: Conflict, keepMine: boolean) {
    conflicts.value = conflicts.peek().filter((c) => c !== conflict);
    if (keepMine) {
      if (conflict.field === 'nas') wf.setNas(conflict.matricule, conflict.value);
      else wf.setCorrection(conflict.matricule, conflict.field, conflict.value);
      return;
    }
    const who = client.peek();
    if (who === null) return;
    const change = { matricule: conflict.matricule, field: conflict.field, value: null, scanned: '', person: '' };
    file.save(who.id, keptYear, { corrections: [change] }).catch(showFailure);
  }

  function applyOffers() {
    const notice = carried.peek();
    if (notice === null) return;
    batch(() => {
      for (const o of notice.offers) {
        if (o.field === 'nas') wf.setNas(o.matricule, o.value);
        else wf.setCorrection(o.matricule, o.field, o.value);
      }
      carried.value = null;
    });
  }

  // Saves and prints, recorded against the client and year on screen.
  const pending = new Map<'pack' | 'das', { path: string; sha256: string }[]>();
  let historyTimer: ReturnType<typeof setTimeout> | null = null;

  async function sha256Hex(bytes: Uint8Array): Promise<string> {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as BufferSource));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  /** What the last pack or pair saved declared, when it is not the declaration on screen (a complementary one). */
  const savedCounts = new Map<'pack' | 'das', { lines: number; mass: number }>();

  function record(kind: 'pack' | 'das' | 'print', files: { path: string; sha256: string }[]) {
    const who = client.peek();
    if (who === null) return;
    const counts = kind === 'print' ? undefined : savedCounts.get(kind);
    if (kind !== 'print') savedCounts.delete(kind);
    const entry = {
      kind,
      files,
      lines: counts?.lines ?? wf.lines.peek().length,
      mass: counts?.mass ?? wf.mass.peek(),
    };
    file.record(who.id, wf.annee.peek(), entry).catch(showFailure);
  }

  /**
   * A declaration was saved: its counts go to the history entry, and a
   * normal one becomes the year's filed declaration (the last one saved
   * counts, whatever was filed before); a complementary one leaves it.
   */
  async function declarationSaved(saved: SavedDeclaration) {
    savedCounts.set(saved.kind, { lines: saved.lines.length, mass: salaryMass(saved.lines) });
    const who = client.peek();
    const scan = wf.scan.peek();
    if (who === null || saved.form.typeDeclaration !== 'N') return;
    const employees = buildPack(saved.form, saved.annee, saved.lines).pack.employees;
    try {
      const kept = await file.fileDeclaration(who.id, saved.annee, { kind: saved.kind, files: saved.files, employees });
      const declaration = filedDeclarationOf(saved.annee, kept);
      const current = filed.peek();
      // Another folder opened meanwhile: the filing is kept, but it is not the one on screen.
      if (declaration === null || client.peek()?.id !== who.id || current.scan !== scan) return;
      filed.value = { scan, byYear: new Map(current.byYear).set(saved.annee, declaration) };
    } catch (reason) {
      showFailure(reason);
    }
  }
  wf.onDeclarationSaved((saved) => void declarationSaved(saved));

  /**
   * The client's last saved normal declaration of `year`, for the folder on
   * screen: the year on screen (what a complementary declaration completes)
   * or the one before (what this year's is checked against). Null when none
   * was saved or the client file could not say. Reads a signal, so a
   * computed value that calls it follows new filings.
   *
   * @example lastSavedDeclaration(wf.annee.value - 1)?.lines
   */
  function lastSavedDeclaration(year: number): FiledDeclaration | null {
    const current = filed.value;
    if (current.scan === null || current.scan !== wf.scan.value) return null;
    return current.byYear.get(year) ?? null;
  }

  /** Told of each file the page wrote. */
  async function fileWritten(path: string, bytes: Uint8Array) {
    const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    const kind = /\.quartalopack$/i.test(name) ? 'pack' : /^D\d\d[ES].*\.TXT$/i.test(name) ? 'das' : null;
    if (kind === null) return;
    const files = pending.get(kind) ?? [];
    files.push({ path, sha256: await sha256Hex(bytes) });
    pending.set(kind, files);
    // The DAS pair is written as two files in a row: one entry for both.
    if (historyTimer !== null) clearTimeout(historyTimer);
    historyTimer = setTimeout(() => {
      for (const [k, list] of pending) record(k, list);
      pending.clear();
    }, HISTORY_SETTLE_MS);
  }

  /** A summary was printed; `counts` when it was not the declaration on screen (a complementary one). */
  function printed(counts?: { lines: number; mass: number }) {
    if (wf.scan.peek() === null) return;
    if (counts === undefined) {
      record('print', []);
      return;
    }
    const who = client.peek();
    if (who !== null) file.record(who.id, wf.annee.peek(), { kind: 'print', files: [], ...counts }).catch(showFailure);
  }

  /** Reads a listed client's folder; a folder gone asks for its new place. */
  async function reopen(entry: ClientEntry, year?: number) {
    if (!entry.folderFound) {
      missing.value = entry.id;
      return;
    }
    await readAndShow(entry.folder, year);
  }

  async function relocate(year?: number) {
    let path: string | null;
    try {
      path = await file.pickFolder(FOLDER_TITLE);
    } catch (reason) {
      showFailure(reason);
      return;
    }
    if (path === null) return;
    missing.value = null;
    await readAndShow(path, year);
  }

  async function readAndShow(path: string, year?: number) {
    view.value = 'folder';
    await wf.readFolder(path);
    const scan = wf.scan.peek();
    if (year !== undefined && scan?.years.includes(year)) wf.setYear(year);
  }

  async function addFolder(root: boolean) {
    try {
      const path = await file.pickFolder(root ? ROOT_TITLE : FOLDER_TITLE);
      if (path === null) return;
      await file.add(path, root);
    } catch (reason) {
      showFailure(reason);
    }
    await refresh();
  }

  async function importBackup() {
    try {
      await file.importClient();
    } catch (reason) {
      showFailure(reason);
    }
    await refresh();
  }

  /** Reads a file of contribution returns the user picks into the year on screen. */
  async function importDac() {
    let text: string | null;
    try {
      text = await file.readDacFile();
    } catch (reason) {
      wf.dacImportFailed(failureText(reason));
      return;
    }
    if (text !== null) wf.importDacText(text);
  }

  async function exportBackup(entry: ClientEntry) {
    try {
      const base = (entry.employer || entry.name || 'client').replace(/[^\p{L}\p{N}_-]+/gu, '_');
      await file.exportClient(entry.id, `quartalo-client-${base}.json`);
    } catch (reason) {
      showFailure(reason);
    }
  }

  return {
    client,
    restored,
    conflicts,
    carried,
    failure,
    storeNotice,
    clients,
    view,
    campaignYear,
    missing,
    flush,
    refresh,
    discardRestored,
    settleConflict,
    applyOffers,
    ignoreOffers: () => (carried.value = null),
    dismissRestored: () => (restored.value = null),
    dismissStoreNotice: () => (storeNotice.value = null),
    dismissFailure: () => (failure.value = null),
    fileWritten,
    printed,
    lastSavedDeclaration,
    reopen,
    relocate,
    addFolder,
    importBackup,
    importDac,
    exportBackup,
    showCampaign: (on: boolean) => (view.value = on ? 'campaign' : 'folder'),
    setCampaignYear: (year: number) => (campaignYear.value = year),
  };
}

const FOLDER_TITLE = DIALOG_TEXTS.folderTitle;
const ROOT_TITLE = CLIENT_DIALOG_TEXTS.rootTitle;

export type ClientModel = ReturnType<typeof createClientModel>;

/** The platform, telling `written` of every file it wrote. */
export function recordingPlatform(platform: Platform, written: (path: string, bytes: Uint8Array) => void): Platform {
  return {
    ...platform,
    async writeFile(path, bytes) {
      await platform.writeFile(path, bytes);
      written(path, bytes);
    },
  };
}
