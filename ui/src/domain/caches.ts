// Every cache of the declaration logic, in one place. The page derives the
// lines and runs every rule again on each change, thousands of lines at a
// time; these keep the few steps that repeat the same costly work from one
// line to the next. Each is bounded, emptied whole when full, and each was
// kept because `npm run bench:domain` shows it pays on a payroll of 5,000
// employees (CPU-time medians, with the cache and without it):
//
// | cache | saves | typical | noisy |
// |---|---|---|---|
// | nonLatinNames | a Unicode normalisation per accented or Arabic name | 16 → 18 ms | 31 → 35 ms |
// | snmgTexts, keyHints | grouping the SNMG, filling the key hint, per issue | — | 31 → 43 ms |
// | sharedMessages | filling the same few messages thousands of times | — | 31 → 36 ms |
//
// The message table's templates need no cache: they are cut once when the
// module loads.
import type { Bilingual } from './languages';

/** A map that empties itself when it reaches `limit` entries. */
export class BoundedMap<K, V> {
  readonly #entries = new Map<K, V>();

  constructor(private readonly limit: number) {}

  /** The value filed under `key`, made by `make` and filed when absent. */
  get(key: K, make: (key: K) => V): V {
    let value = this.#entries.get(key);
    if (value === undefined) {
      value = make(key);
      if (this.#entries.size >= this.limit) this.#entries.clear();
      this.#entries.set(key, value);
    }
    return value;
  }
}

interface TupleNode<V> {
  next?: Map<unknown, TupleNode<V>>;
  value?: V;
}

/**
 * Values filed under a list of keys, each compared as a Map key compares
 * (strings by content, objects by identity); empties itself when it holds
 * `limit` values.
 */
export class TupleMap<V> {
  #root: TupleNode<V> = {};
  #count = 0;

  constructor(private readonly limit: number) {}

  /** The value filed under `keys`, made by `make` and filed when absent. */
  get(keys: readonly unknown[], make: () => V): V {
    if (this.#count >= this.limit) {
      this.#root = {};
      this.#count = 0;
    }
    let node = this.#root;
    for (const key of keys) {
      node.next ??= new Map();
      const next: Map<unknown, TupleNode<V>> = node.next;
      let child = next.get(key);
      if (child === undefined) {
        child = {};
        next.set(key, child);
      }
      node = child;
    }
    if (node.value === undefined) {
      node.value = make();
      this.#count++;
    }
    return node.value;
  }
}

/** Whether a name, folded, still leaves printable ASCII; names repeat across a payroll. */
export const nonLatinNames = new BoundedMap<string, boolean>(4096);

/** The hint of NAS_NO_CLE, by computed key: a base has at most 99 keys. */
export const keyHints = new BoundedMap<number, Bilingual>(128);

/** The SNMG in dinars as the messages write it, by amount in centimes; there are only a few. */
export const snmgTexts = new BoundedMap<number, Bilingual>(64);

/**
 * Both messages of an issue whose placeholders take few distinct values (a
 * quarter label, the SNMG, a field name), by code and then by each value:
 * thousands of lines share the same few texts.
 */
export const sharedMessages = new TupleMap<Bilingual>(4096);
