// The one way the page writes files: a save dialog for the first file, the
// others written beside it under their own names, with the workflow's busy
// state and banner. The pack is one file; the fund's DAS pair is two.
import { action, batch, type Signal } from '@preact/signals';
import { failureText, type Platform, type SaveFilter } from '../platform/bridge';
import { baseName, siblingPath } from '../platform/paths';

/** One file to write: its name and its bytes. */
export interface FileToSave {
  readonly name: string;
  readonly bytes: Uint8Array;
}

/** What to save and how to record it. */
export interface SaveJob {
  readonly filter: SaveFilter;
  /**
   * Whose declaration this is (the employer number, or the payroll folder):
   * the dialog opens where this client's files were last saved in this run.
   */
  readonly client?: string;
  /** Where the dialog opens for a client not saved yet in this run: the payroll folder. */
  readonly startFolder?: string | null;
  /**
   * Whether the others must keep their names beside a first file renamed in
   * the dialog. When they must (a pair the portal reads by name), a first
   * file renamed in the dialog is refused before anything is written.
   */
  readonly fixedNames?: boolean;
  /**
   * The files, the first one offered in the save dialog and the others
   * written beside it. Made once busy is shown, so that a failure to make
   * them lands in the banner like any other.
   */
  files(): Promise<readonly FileToSave[]> | readonly FileToSave[];
  /** Records where every file was written, in the order of the files. */
  saved(paths: readonly string[]): void;
  /** Forgets whatever was recorded at these paths: a failed write may have changed it. */
  lost(paths: readonly string[]): void;
  /** The first file was renamed in the dialog, from `expected` to `chosen`; nothing was written. */
  renamed?(expected: string, chosen: string): void;
}

/** What the save action works with. */
export interface SaveEnv {
  readonly platform: Platform;
  readonly busy: Signal<boolean>;
  readonly banner: Signal<string | null>;
}

/** The folder part of a path, without its last separator; null for a bare name. */
export function folderOf(path: string): string | null {
  const end = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (end < 0) return null;
  return end === 0 ? path.slice(0, 1) : path.slice(0, end);
}

/**
 * The path the save dialog is offered: `name` in `folder`, joined with the
 * separator the folder itself uses, or the bare name without a folder.
 *
 * @example dialogPath('C:\\PAIE\\DOSSIER1', 'D25E1.TXT') // "C:\\PAIE\\DOSSIER1\\D25E1.TXT"
 */
export function dialogPath(folder: string | null, name: string): string {
  if (folder === null || folder === '') return name;
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

/**
 * The save action. Does nothing while another action is busy. Otherwise
 * shows busy and clears the banner, asks where to save (in the folder used
 * last for the same client, else its payroll folder), and writes the files
 * beside the first one before the first one itself, so that a failure part
 * way never leaves a new first file beside old others. A cancelled dialog
 * ends it quietly. A failure of any step goes to the banner, and nothing is
 * recorded as saved.
 */
export function createSaveAction(env: SaveEnv): (job: SaveJob) => Promise<void> {
  const { platform, busy, banner } = env;
  /** The folder each client's files were last saved to in this run. */
  const lastFolders = new Map<string, string>();
  return action(async (job: SaveJob) => {
    if (busy.value) return;
    batch(() => {
      busy.value = true;
      banner.value = null;
    });
    let paths: string[] = [];
    try {
      const files = await job.files();
      const [first, ...beside] = files;
      if (first === undefined) return;
      const client = job.client ?? '';
      const folder = lastFolders.get(client) ?? job.startFolder ?? null;
      const chosen = await platform.pickSaveTarget(
        dialogPath(folder, first.name),
        job.filter,
        beside.map((f) => f.name),
      );
      if (chosen === null) return;
      if (job.fixedNames && beside.length > 0 && baseName(chosen) !== first.name) {
        job.renamed?.(first.name, baseName(chosen));
        return;
      }
      paths = [chosen, ...beside.map((f) => siblingPath(chosen, f.name))];
      for (let i = files.length - 1; i >= 0; i--) await platform.writeFile(paths[i]!, files[i]!.bytes);
      const savedIn = folderOf(chosen);
      if (savedIn !== null) lastFolders.set(client, savedIn);
      job.saved(paths);
    } catch (reason) {
      batch(() => {
        banner.value = failureText(reason);
        if (paths.length > 0) job.lost(paths);
      });
    } finally {
      busy.value = false;
    }
  });
}
