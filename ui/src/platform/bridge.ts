import { parseScan, type ScanResult } from '../domain';

/** The window shell's command channel, installed before any page script runs. */
export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __QUARTALO__?: ShellBridge;
  }
}

/** Calls one back-end command by name. */
export type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** A failed back-end call, carrying the text to show the user. */
export class BridgeError extends Error {
  override name = 'BridgeError';
}

/** The text of a failure: a string as it is, an Error's message, anything else as JSON. */
export function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    const json = JSON.stringify(reason);
    if (json !== undefined) return json;
  } catch {
    // Falls through to String() for values JSON cannot write (cycles, BigInt).
  }
  return String(reason);
}

/** The invoke function of the window this page runs in. */
export function windowInvoke(win: Window): Invoke {
  return async (command, args) => {
    const bridge = win.__QUARTALO__;
    if (!bridge) throw new BridgeError(`${command}: pont Quartalo indisponible`);
    try {
      return await bridge.invoke(command, args);
    } catch (reason) {
      throw new BridgeError(failureText(reason));
    }
  };
}

/** The back-end services the page uses. */
export interface Platform {
  /** Asks for one folder; null when the user cancels. */
  pickFolder(title: string): Promise<string | null>;
  /** Reads a payroll folder; a reply that is not a scan result is refused as a failure. */
  scanFolder(path: string): Promise<ScanResult>;
  /**
   * Asks where to save a file; null when the user cancels, or when the user
   * would not let existing companions be replaced. `companions` are the bare
   * names of files to be written beside the chosen one; the shell lets the
   * page write only the one the chosen name calls for (the DAS detail
   * D{YY}S{employer}.TXT beside the header D{YY}E{employer}.TXT), at most a
   * handful of plain names being asked for, none hidden.
   */
  pickSaveTarget(defaultPath: string, filter: SaveFilter, companions?: readonly string[]): Promise<string | null>;
  /** Creates or truncates `path` and writes `bytes` into it. */
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
}

/** The one filter of a save dialog: its name and extensions, without dots. */
export interface SaveFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

const asPath = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** The typed commands over one invoke function. */
export function createPlatform(invoke: Invoke): Platform {
  return {
    async pickFolder(title) {
      return asPath(await invoke('dialog:open', { options: { directory: true, multiple: false, title } }));
    },
    async scanFolder(path) {
      return parseScan(await invoke('scan_pcpaie_folder', { path }));
    },
    async pickSaveTarget(defaultPath, filter, companions = []) {
      const filters = [{ name: filter.name, extensions: [...filter.extensions] }];
      const options = companions.length > 0 ? { defaultPath, filters, companions: [...companions] } : { defaultPath, filters };
      return asPath(await invoke('dialog:save', { options }));
    },
    async writeFile(path, bytes) {
      await invoke('write_file_bytes', { path, data: Array.from(bytes) });
    },
  };
}
