import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { demoScan } from '../../tests/support/scans';
import { dasFilePair } from './das';
import { employerFormFromScan } from './employer';
import { deriveDeclarationLines } from './declaration';

const GOLDEN = resolve(import.meta.dirname, '../../tests/golden/das-demo');

// The demo's employees whose names are written in Arabic letters only, or
// whose number lacks its key: the files cannot carry them until corrected.
const LEFT_OUT = ['00004', '00007', '00010', '00017', '00020', '00021', '00029', '00031', '00032', '00038', '00040'];

describe('the DAS file pair of the demo folder', () => {
  it('is byte for byte the pair kept beside this test', () => {
    const { scan, real } = demoScan();
    expect(real, 'build the scan tool first: bash tools/build.sh').toBe(true);
    const lines = deriveDeclarationLines(scan, 2024, false, new Set(LEFT_OUT), new Map());
    const pair = dasFilePair(employerFormFromScan(scan), 2024, lines);
    expect(pair.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const { header, detail } = pair.files!;
    expect([header.name, detail.name]).toEqual(['D24E1612345678.TXT', 'D24S1612345678.TXT']);
    expect(Buffer.from(header.text, 'ascii')).toEqual(readFileSync(resolve(GOLDEN, header.name)));
    expect(Buffer.from(detail.text, 'ascii')).toEqual(readFileSync(resolve(GOLDEN, detail.name)));
  });
});
