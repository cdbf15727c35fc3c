// A file the user picks in the open dialog, and its text read by the one
// command allowed to read it, once, right after the dialog granted it.
import type { Bilingual, Lang } from '../domain';
import type { Invoke } from './bridge';

/** Asks the open dialog for one file (not a folder), in the page's language; null when cancelled. */
export async function pickFile(invoke: Invoke, title: Bilingual, language: Lang): Promise<string | null> {
  const path = await invoke('dialog:open', {
    options: { directory: false, multiple: false, title: title[language], language },
  });
  return typeof path === 'string' ? path : null;
}

/** The text that `command` gives of the file just picked; a reply of another shape is a failure. */
export async function readPickedText(invoke: Invoke, command: string, path: string): Promise<string> {
  const reply = await invoke(command, { path });
  const text = typeof reply === 'object' && reply !== null ? (reply as { text?: unknown }).text : undefined;
  if (typeof text !== 'string') throw new Error(`${command}: réponse inattendue`);
  return text;
}
