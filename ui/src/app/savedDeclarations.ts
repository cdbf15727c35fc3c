// Told of every declaration the page saves, pack or DAS pair, with what it
// declared: the client file keeps the normal one as the year's filed
// declaration, and counts each save with its own lines.
import type { DeclarationLine, EmployerForm } from '../domain';

/** A declaration just written. */
export interface SavedDeclaration {
  readonly kind: 'pack' | 'das';
  /** The employer as declared, its type included. */
  readonly form: EmployerForm;
  readonly annee: number;
  readonly lines: readonly DeclarationLine[];
  /** Each file as written, with the SHA-256 of its bytes. */
  readonly files: readonly { readonly path: string; readonly sha256: string }[];
}

export type SavedDeclarationListener = (saved: SavedDeclaration) => void;

/** The listeners of saved declarations. */
export function createSavedDeclarations() {
  const listeners = new Set<SavedDeclarationListener>();
  /** Listens until the returned function is called. */
  function onDeclarationSaved(listener: SavedDeclarationListener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  }
  function declarationSaved(saved: SavedDeclaration) {
    for (const listener of listeners) listener(saved);
  }
  return { onDeclarationSaved, declarationSaved };
}
