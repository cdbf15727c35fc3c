// An in-memory client file for the fake bridge, kept in the page's local
// storage so that it outlives a reload (a restart of the program). Tests read
// it back and steer its failures through window.__fakeClients.
import type { Page } from 'playwright-core';

/** How the fake client file starts. */
export interface FakeClientsConfig {
  /** When not null, client_save and client_history reject with this value. */
  writeError: string | null;
  /** Folders that exist, for the list's folderFound; every folder when null. */
  existingFolders: string[] | null;
  /** The text of each file of contribution returns client_dac_file may read, by path. */
  dacFiles: Record<string, string>;
}

function installFakeClients(config: FakeClientsConfig): void {
  const KEY = '__fakeClientFile';
  interface Correction {
    matricule: string;
    field: string;
    value: string;
    scanned: string;
    at: number;
    person: string;
  }
  interface Year {
    year: number;
    form: unknown;
    includeNoCnas: boolean;
    status: { readAt: number | null; errors: number; warnings: number; lines: number };
    corrections: Correction[];
    excluded: { matricule: string; at: number }[];
    history: unknown[];
    filed: { kind: string; at: number; files: unknown[]; employees: unknown[] } | null;
    dac: { quarter: number; centimes: number; at: number }[];
  }
  interface Client {
    id: number;
    employer: string;
    folder: string;
    name: string;
    addedAt: number;
    readAt: number | null;
    years: Year[];
  }
  interface Db {
    nextId: number;
    clients: Client[];
    /** Latin forms learned for Arabic names, for every client. */
    learned?: Record<string, string>;
  }
  const load = (): Db => JSON.parse(localStorage.getItem(KEY) ?? '{"nextId":1,"clients":[]}') as Db;
  const store = (db: Db) => localStorage.setItem(KEY, JSON.stringify(db));
  const emptyYear = (year: number): Year => ({
    year,
    form: null,
    includeNoCnas: false,
    status: { readAt: null, errors: 0, warnings: 0, lines: 0 },
    corrections: [],
    excluded: [],
    history: [],
    filed: null,
    dac: [],
  });
  const yearOf = (c: Client, year: number, create: boolean): Year => {
    let y = c.years.find((x) => x.year === year);
    if (!y) {
      y = emptyYear(year);
      if (create) c.years.push(y);
    }
    return y;
  };
  const info = (c: Client) => ({
    id: c.id,
    employer: c.employer,
    folder: c.folder,
    name: c.name,
    addedAt: c.addedAt,
    readAt: c.readAt,
  });
  const state = {
    ...config,
    calls: [] as { command: string; args: unknown }[],
    async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
      state.calls.push({ command, args: JSON.parse(JSON.stringify(args)) as unknown });
      const db = load();
      const now = Date.now();
      const byId = (id: unknown) => {
        const c = db.clients.find((x) => x.id === id);
        if (!c) throw 'Fichier des clients : client inconnu';
        return c;
      };
      switch (command) {
        case 'client_open': {
          const employer = String(args['employer']);
          const folder = String(args['folder']);
          let c = employer
            ? db.clients.find((x) => x.employer === employer)
            : db.clients.find((x) => !x.employer && x.folder === folder);
          if (!c) {
            c = {
              id: db.nextId++,
              employer,
              folder,
              name: String(args['name']),
              addedAt: now,
              readAt: null,
              years: [],
            };
            db.clients.push(c);
          }
          c.folder = folder;
          c.readAt = now;
          store(db);
          const year = Number(args['year']);
          return {
            client: info(c),
            work: yearOf(c, year, false),
            previous: yearOf(c, year - 1, false),
            learned: db.learned ?? {},
            notice: null,
          };
        }
        case 'client_list':
          return {
            clients: [...db.clients]
              .sort((a, b) => (b.readAt ?? b.addedAt) - (a.readAt ?? a.addedAt))
              .map((c) => ({
                ...info(c),
                folderFound: state.existingFolders === null || state.existingFolders.includes(c.folder),
                years: c.years.map((y) => ({
                  year: y.year,
                  status: y.status,
                  history: y.history,
                  correctionCount: y.corrections.length,
                })),
              })),
            notice: null,
          };
        case 'client_add': {
          const path = String(args['path']);
          const c = {
            id: db.nextId++,
            employer: '',
            folder: path,
            name: path.split(/[\\/]/).pop() ?? path,
            addedAt: now,
            readAt: null,
            years: [],
          };
          db.clients.push(c);
          store(db);
          return { added: [c.id] };
        }
        case 'client_save': {
          if (state.writeError !== null) throw state.writeError;
          const c = byId(args['client']);
          const y = yearOf(c, Number(args['year']), true);
          const changes = args['changes'] as Record<string, unknown>;
          if (changes['discard']) {
            y.corrections = [];
            y.excluded = [];
          }
          if (changes['form']) y.form = changes['form'];
          if (typeof changes['includeNoCnas'] === 'boolean') y.includeNoCnas = changes['includeNoCnas'];
          if (changes['status']) y.status = changes['status'] as Year['status'];
          for (const ch of (changes['corrections'] ?? []) as (Omit<Correction, 'at' | 'value'> & {
            value: string | null;
          })[]) {
            y.corrections = y.corrections.filter((x) => !(x.matricule === ch.matricule && x.field === ch.field));
            if (ch.value !== null) y.corrections.push({ ...ch, value: ch.value, at: now });
          }
          for (const e of (changes['excluded'] ?? []) as { matricule: string; excluded: boolean }[]) {
            y.excluded = y.excluded.filter((x) => x.matricule !== e.matricule);
            if (e.excluded) y.excluded.push({ matricule: e.matricule, at: now });
          }
          for (const d of (changes['dac'] ?? []) as { quarter: number; centimes: number | null }[]) {
            y.dac = (y.dac ?? []).filter((x) => x.quarter !== d.quarter);
            if (d.centimes !== null) y.dac.push({ quarter: d.quarter, centimes: d.centimes, at: now });
          }
          y.dac?.sort((a, b) => a.quarter - b.quarter);
          y.corrections.sort((a, b) => (a.matricule + a.field < b.matricule + b.field ? -1 : 1));
          for (const n of (changes['learned'] ?? []) as { arabic: string; latin: string }[]) {
            // As the client file: only forms the DAS files can write.
            if (n.arabic === '' || !/^[A-Z][A-Z '-]*$/.test(n.latin))
              throw "un nom appris dont la forme latine n'est pas écrivable";
            db.learned = { ...db.learned, [n.arabic]: n.latin };
          }
          store(db);
          return null;
        }
        case 'client_history': {
          if (state.writeError !== null) throw state.writeError;
          const c = byId(args['client']);
          yearOf(c, Number(args['year']), true).history.push({ ...(args['entry'] as object), at: now });
          store(db);
          return null;
        }
        case 'client_filed': {
          if (state.writeError !== null) throw state.writeError;
          const c = byId(args['client']);
          const filed = { ...(args['filed'] as { kind: string; files: unknown[]; employees: unknown[] }), at: now };
          yearOf(c, Number(args['year']), true).filed = filed;
          store(db);
          return filed;
        }
        case 'client_dac_file': {
          const path = String(args['path']);
          const text = state.dacFiles[path];
          if (text === undefined) throw `Lecture ${path}: ce fichier n'a pas été choisi dans la fenêtre d'ouverture`;
          return { text };
        }
        default:
          throw `unknown command ${command}`;
      }
    },
  };
  (window as unknown as { __fakeClients: typeof state }).__fakeClients = state;
}

export const DEFAULT_FAKE_CLIENTS: FakeClientsConfig = { writeError: null, existingFolders: null, dacFiles: {} };

/** Installs the fake client file on every document the page loads. */
export async function addFakeClients(page: Page, config: Partial<FakeClientsConfig> = {}): Promise<void> {
  await page.addInitScript(installFakeClients, { ...DEFAULT_FAKE_CLIENTS, ...config });
}

/** Changes how the fake client file answers from now on. */
export async function steerFakeClients(page: Page, change: Partial<FakeClientsConfig>): Promise<void> {
  await page.evaluate((c) => Object.assign((window as unknown as { __fakeClients: object }).__fakeClients, c), change);
}

/** The client file's content as the fake holds it. */
export function fakeClientFile(page: Page): Promise<{
  learned?: Record<string, string>;
  clients: {
    id: number;
    employer: string;
    folder: string;
    years: {
      year: number;
      corrections: { matricule: string; field: string; value: string }[];
      history: { kind: string; lines?: number; mass?: number }[];
      filed: {
        kind: string;
        at: number;
        files: { path: string; sha256: string }[];
        employees: { nas: string; nom: string }[];
      } | null;
      dac: { quarter: number; centimes: number }[];
    }[];
  }[];
}> {
  return page.evaluate(() => JSON.parse(localStorage.getItem('__fakeClientFile') ?? '{"clients":[]}'));
}
