// A stand-in for the window shell's command channel, installed before the page's
// own scripts. Tests steer it through window.__fake and read back what it recorded.
import type { Page } from 'playwright-core';
import { addFakeClients } from './fake-clients';

/** How the fake answers. */
export interface FakeConfig {
  /** Answer of the folder picker; null is a cancel. */
  folder: string | null;
  /** Answer of scan_pcpaie_folder. */
  scan: unknown;
  /** When not null, scan_pcpaie_folder rejects with this value. */
  scanError: unknown;
  /** When true, scan_pcpaie_folder waits until window.__fake.release() is called. */
  holdScan: boolean;
  /** Answer of the save dialog; null is a cancel. */
  savePath: string | null;
  /**
   * Like the shell: a write is refused unless a save dialog answered that
   * path, or a companion beside it, and each such path is written once.
   */
  checkWrites: boolean;
  /** When not null, write_file_bytes rejects with this value. */
  writeError: unknown;
  /** Answer of the open dialog for a file (not a folder); null is a cancel. */
  openFile: string | null;
  /** The text of that file, as names_csv_read gives it. */
  openFileText: string;
}

/** One recorded call. */
export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
}

/** What the fake saw. */
export interface FakeRecord {
  calls: FakeCall[];
  /** The languages the page gave the window's dialogs, in order. */
  dialogLanguages: string[];
  written: { path: string; data: number[] }[];
  cspViolations: string[];
  dirWhenBodyAppeared: string | null;
  langWhenBodyAppeared: string | null;
}

export const DEFAULT_FAKE: FakeConfig = {
  folder: '/home/paie/PCPAIE/DOSSIER1',
  scan: null,
  scanError: null,
  holdScan: false,
  savePath: '/home/paie/quartalopack-test.quartalopack',
  checkWrites: true,
  writeError: null,
  openFile: null,
  openFileText: '',
};

function installFake(config: FakeConfig): void {
  type State = FakeConfig & FakeRecord & { release?: () => void };
  const allowed = new Set<string>();
  // Like the shell: a file may be read once after the open dialog answered it.
  const readable = new Set<string>();
  const state: State = {
    ...config,
    calls: [],
    dialogLanguages: [],
    written: [],
    cspViolations: [],
    dirWhenBodyAppeared: null,
    langWhenBodyAppeared: null,
  };
  const w = window as unknown as { __fake: State; __QUARTALO__: unknown };
  w.__fake = state;
  w.__QUARTALO__ = {
    async invoke(command: string, args: Record<string, unknown>) {
      // The client file has a fake of its own (fake-clients.ts), with its own record.
      if (command.startsWith('client_')) {
        const clients = (
          window as unknown as { __fakeClients?: { invoke: (c: string, a: unknown) => Promise<unknown> } }
        ).__fakeClients;
        if (clients) return clients.invoke(command, args);
        throw `unknown command ${command}`;
      }
      // Told at start and at each change of language, apart from the calls the steps make.
      if (command === 'dialog:language') {
        state.dialogLanguages.push(String(args['language']));
        return null;
      }
      state.calls.push({ command, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> });
      switch (command) {
        case 'dialog:open': {
          const options = (args['options'] ?? {}) as { directory?: boolean };
          if (options.directory !== false) return state.folder;
          if (state.openFile !== null) readable.add(state.openFile);
          return state.openFile;
        }
        case 'names_csv_read': {
          const path = String(args['path']);
          if (!readable.delete(path))
            throw `Lecture ${path}: ce fichier n'a pas été choisi dans la fenêtre d'ouverture`;
          return { text: state.openFileText };
        }
        case 'scan_pcpaie_folder':
          if (state.holdScan) await new Promise<void>((done) => (state.release = done));
          if (state.scanError !== null) throw state.scanError;
          return JSON.parse(JSON.stringify(state.scan)) as unknown;
        case 'dialog:save': {
          const chosen = state.savePath;
          if (chosen !== null) {
            allowed.add(chosen);
            const cut = Math.max(chosen.lastIndexOf('/'), chosen.lastIndexOf('\\'));
            const companions = ((args['options'] as { companions?: string[] }).companions ?? []) as string[];
            for (const name of companions) allowed.add(chosen.slice(0, cut + 1) + name);
          }
          return chosen;
        }
        case 'write_file_bytes':
          if (state.writeError !== null) throw state.writeError;
          if (state.checkWrites && !allowed.delete(args['path'] as string)) {
            throw `Écriture ${String(args['path'])}: chemin non choisi dans le dialogue`;
          }
          state.written.push({ path: args['path'] as string, data: args['data'] as number[] });
          return null;
        default:
          throw `unknown command ${command}`;
      }
    },
  };
  document.addEventListener('securitypolicyviolation', (e) => {
    state.cspViolations.push(`${e.violatedDirective} ${e.blockedURI}`);
  });
  // The body is parsed only after the head's scripts have run, and nothing can be
  // painted before it exists: the direction seen here is the first frame's.
  new MutationObserver((_, observer) => {
    if (!document.body) return;
    state.dirWhenBodyAppeared = document.documentElement.getAttribute('dir');
    state.langWhenBodyAppeared = document.documentElement.getAttribute('lang');
    observer.disconnect();
  }).observe(document, { childList: true, subtree: true });
}

/** Installs the fake on every document the page loads. */
export async function addFakeBridge(page: Page, config: Partial<FakeConfig>): Promise<void> {
  await page.addInitScript(installFake, { ...DEFAULT_FAKE, ...config });
  await addFakeClients(page);
}

/** Changes how the fake answers from now on. */
export async function steerFake(page: Page, change: Partial<FakeConfig>): Promise<void> {
  await page.evaluate((c) => Object.assign((window as unknown as { __fake: object }).__fake, c), change);
}

/** Lets a held scan answer. */
export async function releaseScan(page: Page): Promise<void> {
  await page.waitForFunction(
    () => typeof (window as unknown as { __fake: { release?: unknown } }).__fake.release === 'function',
  );
  await page.evaluate(() => (window as unknown as { __fake: { release: () => void } }).__fake.release());
}

/** What the fake recorded so far. */
export function fakeRecord(page: Page): Promise<FakeRecord> {
  return page.evaluate(() => {
    const f = (window as unknown as { __fake: FakeRecord }).__fake;
    return {
      calls: f.calls,
      dialogLanguages: f.dialogLanguages,
      written: f.written,
      cspViolations: f.cspViolations,
      dirWhenBodyAppeared: f.dirWhenBodyAppeared,
      langWhenBodyAppeared: f.langWhenBodyAppeared,
    };
  });
}
