// Saved files compared byte for byte with the committed ones under
// tests/golden. The committed files are the reference: they are not
// recomputed with the page's own code, so a change in the page that alters
// what it writes shows as a difference here.
//
// To regenerate them after a deliberate change of format, run the browser
// tests with QUARTALO_UPDATE_GOLDEN=1 (`QUARTALO_UPDATE_GOLDEN=1 npm run
// test:browser`): each comparison then writes what the page saved instead
// of comparing. Review the difference before committing it.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { expect } from 'vitest';

export const GOLDEN = resolve(import.meta.dirname, '../golden');

/** Compares the bytes the page wrote with the golden file `name` (relative to tests/golden). */
export function expectGolden(written: readonly number[], name: string): void {
  const path = resolve(GOLDEN, name);
  const bytes = Buffer.from(written);
  if (process.env['QUARTALO_UPDATE_GOLDEN'] === '1') {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, bytes);
    return;
  }
  const golden = readFileSync(path);
  // As text first, for a readable difference; then byte for byte.
  expect(bytes.toString('utf8'), `the saved file against tests/golden/${name}`).toBe(golden.toString('utf8'));
  expect(bytes.equals(golden), `the saved file's bytes against tests/golden/${name}`).toBe(true);
}
