import { signal } from '@preact/signals';
import { describe, expect, it } from 'vitest';
import type { Platform } from '../platform/bridge';
import { createSaveAction, dialogPath, folderOf, type SaveJob } from './saving';

describe('dialogPath', () => {
  it.each([
    ['/home/paie/DOSSIER1', 'D25E1.TXT', '/home/paie/DOSSIER1/D25E1.TXT'],
    ['/home/paie/DOSSIER1/', 'D25E1.TXT', '/home/paie/DOSSIER1/D25E1.TXT'],
    ['C:\\PCPAIE\\DOSSIER1', 'D25E1.TXT', 'C:\\PCPAIE\\DOSSIER1\\D25E1.TXT'],
    [null, 'D25E1.TXT', 'D25E1.TXT'],
  ])('%s and %s give %s', (folder, name, path) => {
    expect(dialogPath(folder, name)).toBe(path);
  });

  it.each([
    ['/out/p.quartalopack', '/out'],
    ['C:\\out\\p.quartalopack', 'C:\\out'],
    ['/p.quartalopack', '/'],
    ['p.quartalopack', null],
  ])('the folder of %s is %s', (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });
});

/** A platform whose save dialog answers from a list and whose writes are recorded. */
function fakePlatform(answers: (string | null)[]) {
  const asked: string[] = [];
  const written: string[] = [];
  const platform: Platform = {
    pickFolder: () => Promise.resolve(null),
    scanFolder: () => Promise.reject(new Error('no scan')),
    pickSaveTarget(defaultPath) {
      asked.push(defaultPath);
      return Promise.resolve(answers.shift() ?? null);
    },
    writeFile(path) {
      written.push(path);
      return Promise.resolve();
    },
  };
  return { platform, asked, written };
}

function job(client: string, extra: Partial<SaveJob> = {}): SaveJob & { savedPaths: string[][] } {
  const savedPaths: string[][] = [];
  return {
    filter: { name: { fr: 'DAS', ar: 'DAS' }, extensions: ['TXT'] },
    client,
    startFolder: `/paie/${client}`,
    files: () => [
      { name: 'D24E1.TXT', bytes: new Uint8Array([1]) },
      { name: 'D24S1.TXT', bytes: new Uint8Array([2]) },
    ],
    saved: (paths) => savedPaths.push([...paths]),
    lost: () => undefined,
    savedPaths,
    ...extra,
  };
}

describe('createSaveAction', () => {
  it("opens in the client's payroll folder, then where that client's files were last saved", async () => {
    const fake = fakePlatform(['/out/a/D24E1.TXT', '/paie/B/D24E1.TXT', '/out/a2/D24E1.TXT']);
    const save = createSaveAction({ platform: fake.platform, busy: signal(false), banner: signal(null) });
    await save(job('A'));
    await save(job('B'));
    await save(job('A'));
    expect(fake.asked).toEqual(['/paie/A/D24E1.TXT', '/paie/B/D24E1.TXT', '/out/a/D24E1.TXT']);
  });

  it('writes nothing under a renamed first file when the names are fixed, and says what was typed', async () => {
    const fake = fakePlatform(['/out/D24E1-ancien.TXT', '/out/D24E1-ancien.TXT']);
    const save = createSaveAction({ platform: fake.platform, busy: signal(false), banner: signal(null) });
    const renamed: string[][] = [];
    const fixed = job('A', { fixedNames: true, renamed: (expected, chosen) => renamed.push([expected, chosen]) });
    await save(fixed);
    expect([fake.written, fixed.savedPaths, renamed]).toEqual([[], [], [['D24E1.TXT', 'D24E1-ancien.TXT']]]);
    // Without fixed names the others are written beside the chosen one, the chosen one last.
    const free = job('A');
    await save(free);
    expect(fake.written).toEqual(['/out/D24S1.TXT', '/out/D24E1-ancien.TXT']);
    expect(free.savedPaths).toEqual([['/out/D24E1-ancien.TXT', '/out/D24S1.TXT']]);
  });
});
