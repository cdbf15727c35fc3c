import { DEFAULT_LANG, parseScan, type Bilingual, type Lang, type ScanResult } from '../domain';

/** The window shell's command channel, installed before any page script runs. */
export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

/** WebView2's message channel (window.chrome.webview), on Windows. */
export interface WebViewChannel {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
}

declare global {
  interface Window {
    __QUARTALO__?: ShellBridge;
    chrome?: { webview?: WebViewChannel };
  }
}

// A top-level array of byte values at least this long travels as Base64 text
// beside the JSON arguments, as the Linux shell's wrapper sends it: four
// times smaller than the JSON numbers, and decoded once by the shell.
const LONG_BYTES = 4096;

function base64OfBytes(value: unknown): string | null {
  if (!Array.isArray(value) || value.length < LONG_BYTES) return null;
  const bytes = new Uint8Array(value.length);
  for (let i = 0; i < value.length; i++) {
    const v: unknown = value[i];
    // Equal to its own low byte: only the numbers 0 to 255.
    if (typeof v !== 'number' || (v & 255) !== v) return null;
    bytes[i] = v;
  }
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return btoa(text);
}

/** The arguments as JSON text, their long byte arrays apart as Base64. */
export function packArguments(args: Record<string, unknown>): { args: string; bytes: Record<string, string> } {
  const bytes: Record<string, string> = {};
  let rest = args;
  for (const key of Object.keys(args)) {
    const encoded = base64OfBytes(args[key]);
    if (encoded === null) continue;
    if (rest === args) rest = { ...args };
    delete rest[key];
    bytes[key] = encoded;
  }
  return { args: JSON.stringify(rest), bytes };
}

const webViewBridges = new WeakMap<WebViewChannel, ShellBridge>();

/**
 * The invoke channel over WebView2's messages: each call carries an id, and
 * the shell's reply `{ id, ok, value }` settles the call with that id.
 */
export function webViewBridge(channel: WebViewChannel): ShellBridge {
  const known = webViewBridges.get(channel);
  if (known) return known;
  let next = 1;
  const waiting = new Map<number, { resolve(value: unknown): void; reject(reason: unknown): void }>();
  channel.addEventListener('message', (event) => {
    const reply = event.data;
    if (typeof reply !== 'object' || reply === null) return;
    const { id, ok, value } = reply as { id?: unknown; ok?: unknown; value?: unknown };
    if (typeof id !== 'number') return;
    const call = waiting.get(id);
    if (!call) return;
    waiting.delete(id);
    if (ok === true) call.resolve(value);
    else call.reject(value);
  });
  const bridge: ShellBridge = {
    invoke(command, args) {
      const id = next++;
      const packed = packArguments(args ?? {});
      return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        channel.postMessage({ id, cmd: String(command), args: packed.args, bytes: packed.bytes });
      });
    },
  };
  webViewBridges.set(channel, bridge);
  return bridge;
}

/** The shell's channel: the one the Linux shell installs, or WebView2's on Windows. */
export function findBridge(win: Window): ShellBridge | undefined {
  if (win.__QUARTALO__) return win.__QUARTALO__;
  const channel = win.chrome?.webview;
  return channel ? webViewBridge(channel) : undefined;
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
    const bridge = findBridge(win);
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
  pickFolder(title: Bilingual): Promise<string | null>;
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
  readonly name: Bilingual;
  readonly extensions: readonly string[];
}

const asPath = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/**
 * The typed commands over one invoke function. Each dialog is asked in the
 * page's language at the moment it opens: its title and filter names in it,
 * and `language` so that the window lays it out and words its buttons so.
 */
export function createPlatform(invoke: Invoke, lang: () => Lang = () => DEFAULT_LANG): Platform {
  return {
    async pickFolder(title) {
      const language = lang();
      const options = { directory: true, multiple: false, title: title[language], language };
      return asPath(await invoke('dialog:open', { options }));
    },
    async scanFolder(path) {
      return parseScan(await invoke('scan_pcpaie_folder', { path }));
    },
    async pickSaveTarget(defaultPath, filter, companions = []) {
      const language = lang();
      const filters = [{ name: filter.name[language], extensions: [...filter.extensions] }];
      const options =
        companions.length > 0
          ? { defaultPath, filters, companions: [...companions], language }
          : { defaultPath, filters, language };
      return asPath(await invoke('dialog:save', { options }));
    },
    async writeFile(path, bytes) {
      await invoke('write_file_bytes', { path, data: Array.from(bytes) });
    },
  };
}
