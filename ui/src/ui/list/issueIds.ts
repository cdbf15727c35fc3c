import type { ValidationIssue } from '../../domain';

// Issue lists are recomputed as wholes, but most findings survive a keystroke as
// the same objects: keyed by identity, an unchanged item is neither re-keyed nor redrawn.
const ids = new WeakMap<ValidationIssue, number>();
let nextId = 0;

/** A number that stays with this finding object for its life. */
export function idOf(issue: ValidationIssue): number {
  let id = ids.get(issue);
  if (id === undefined) {
    id = nextId++;
    ids.set(issue, id);
  }
  return id;
}
