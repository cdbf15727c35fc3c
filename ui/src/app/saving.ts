// The one way the page writes files: a save dialog for the first file, the
// others written beside it under their own names, with the workflow's busy
// state and banner. The pack is one file; the fund's DAS pair is two.
import { action, batch, type Signal } from '@preact/signals';
import { failureText, type Platform, type SaveFilter } from '../platform/bridge';
import { siblingPath } from '../platform/paths';

/** One file to write: its name and its bytes. */
export interface FileToSave {
  readonly name: string;
  readonly bytes: Uint8Array;
}

/** What to save and how to record it. */
export interface SaveJob {
  readonly filter: SaveFilter;
  /**
   * The files, the first one offered in the save dialog and the others
   * written beside it. Made once busy is shown, so that a failure to make
   * them lands in the banner like any other.
   */
  files(): Promise<readonly FileToSave[]> | readonly FileToSave[];
  /** Records where every file was written, in the order of the files. */
  saved(paths: readonly string[]): void;
  /** Forgets whatever was recorded at these paths: a failed write may have cut it. */
  lost(paths: readonly string[]): void;
}

/** What the save action works with. */
export interface SaveEnv {
  readonly platform: Platform;
  readonly busy: Signal<boolean>;
  readonly banner: Signal<string | null>;
}

/**
 * The save action. Does nothing while another action is busy. Otherwise
 * shows busy and clears the banner, asks where to save, and writes every
 * file; a cancelled dialog ends it quietly. A failure of any step goes to the
 * banner, and nothing is recorded as saved.
 */
export function createSaveAction(env: SaveEnv): (job: SaveJob) => Promise<void> {
  const { platform, busy, banner } = env;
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
      const chosen = await platform.pickSaveTarget(
        first.name,
        job.filter,
        beside.map((f) => f.name),
      );
      if (chosen === null) return;
      paths = [chosen, ...beside.map((f) => siblingPath(chosen, f.name))];
      for (let i = 0; i < files.length; i++) await platform.writeFile(paths[i]!, files[i]!.bytes);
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
