// The one rule for "is the file on disk still what the screen would write":
// the text last written is kept with the folder it was made from, and the
// file is saved while the same folder would give the same text now.
import { computed, signal, type ReadonlySignal } from '@preact/signals';

/** Whether the file on disk is the declaration on screen. */
export type SaveState = 'none' | 'saved' | 'changed';

/** One write: where the files went, what they held, and anything the caller keeps with it. */
export interface SavedRecord<T> {
  readonly paths: readonly string[];
  /** The text that decides whether the files still match (for a pair, both texts joined). */
  readonly text: string;
  /** The folder the declaration came from. */
  readonly folder: string | null;
  readonly extra: T;
}

/**
 * Tracks one kind of saved output. `textNow` gives the text the screen would
 * write now, or null when nothing can be written; `quickSame` may say "same"
 * without building that text (it is read only while a file is recorded).
 */
export function createSavedFile<T>(options: {
  readonly folder: ReadonlySignal<string | null>;
  readonly textNow: () => string | null;
  readonly quickSame?: (record: SavedRecord<T>) => boolean;
}) {
  const record = signal<SavedRecord<T> | null>(null);
  const state = computed<SaveState>(() => {
    const last = record.value;
    if (last === null || last.folder !== options.folder.value) return 'none';
    if (options.quickSame?.(last)) return 'saved';
    return options.textNow() === last.text ? 'saved' : 'changed';
  });
  /** The record while it is what the screen would write, else null. */
  const current = computed(() => (state.value === 'saved' ? record.value : null));

  function saved(paths: readonly string[], text: string, extra: T) {
    record.value = { paths, text, folder: options.folder.peek(), extra };
  }
  /** Forgets the record when a failed write touched one of its files: it may be cut. */
  function lost(paths: readonly string[]) {
    const last = record.peek();
    if (last?.paths.some((p) => paths.includes(p))) record.value = null;
  }
  function forget() {
    record.value = null;
  }
  return { record, state, current, saved, lost, forget };
}

export type SavedFile<T> = ReturnType<typeof createSavedFile<T>>;
