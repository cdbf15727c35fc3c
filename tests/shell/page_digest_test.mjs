// The security policy admits the page's inline scripts by digest: the digests
// stored in the program must be those of the scripts in the built page, or
// the early language script is refused and an Arabic start flashes.
//
//   node tests/shell/page_digest_test.mjs BUILD/page/index.html BUILD/src/app/page_files.cpp

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';

const [pagePath, tablePath] = process.argv.slice(2);
const html = fs.readFileSync(pagePath, 'utf8');
const table = fs.readFileSync(tablePath, 'utf8');

const inline = [...html.matchAll(/<script(?![^>]*\ssrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
assert.ok(inline.length >= 1, 'the page has its inline language script');
assert.match(inline[0], /quartalo-lang/);

const expected = inline
  .map((text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`)
  .join(' ');
const stored = /page_script_digests\(\) \{ return "([^"]*)"; \}/.exec(table);
assert.ok(stored, 'the generated table names its digests');
assert.equal(stored[1], expected);
console.log(`ok   ${expected}`);
