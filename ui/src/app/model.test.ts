import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { buildPack, deriveDeclarationLines, employerFormFromScan, packFile, type ScanResult } from '../domain';
import type { Platform } from '../platform/bridge';
import { WorkflowModel } from './model';

const SCAN = JSON.parse(
  readFileSync(resolve(import.meta.dirname, '../../tests/fixtures/scan-small.json'), 'utf8'),
) as ScanResult;

/** A platform whose every answer the test hands over by hand, in order. */
function scriptedPlatform() {
  const pending: { command: string; args: unknown[]; settle: (value: unknown, failed?: boolean) => void }[] = [];
  const call = (command: string) =>
    (...args: unknown[]) =>
      new Promise<never>((resolve, reject) => {
        pending.push({ command, args, settle: (value, failed) => (failed ? reject(value) : resolve(value as never)) });
      });
  const platform: Platform = {
    pickFolder: call('pickFolder'),
    scanFolder: call('scanFolder'),
    pickSaveTarget: call('pickSaveTarget'),
    writeFile: call('writeFile'),
  };
  /** Answers the oldest pending call, which must be `command`, then lets the page run on. */
  async function answer(command: string, value: unknown, failed = false) {
    // The page may still be hashing or awaiting before it makes the call.
    for (let turn = 0; pending.length === 0 && turn < 1000; turn += 1) {
      await new Promise((done) => setTimeout(done, 0));
    }
    const next = pending.shift();
    expect(next?.command).toBe(command);
    next!.settle(value, failed);
    await new Promise((done) => setTimeout(done, 0));
    return next!.args;
  }
  return { platform, answer, pending };
}

function setup() {
  const script = scriptedPlatform();
  const wf = new WorkflowModel({ platform: script.platform, currentYear: 2026 });
  return { wf, ...script };
}

async function read(s: ReturnType<typeof setup>, scan: unknown = SCAN) {
  const done = s.wf.pickFolder();
  await s.answer('pickFolder', '/paie/D1');
  await s.answer('scanFolder', scan);
  await done;
}

describe('reading a folder', () => {
  it('does nothing when the picker is cancelled', async () => {
    const s = setup();
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', null);
    await done;
    expect([s.wf.step.value, s.wf.busy.value, s.wf.banner.value, s.wf.folderPath.value]).toEqual([0, false, null, null]);
  });

  it('is busy while reading, then fills the form, picks the year and moves on', async () => {
    const s = setup();
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', '/paie/D1');
    expect(s.wf.busy.value).toBe(true);
    await s.wf.pickFolder(); // a second press while busy starts nothing
    expect(await s.answer('scanFolder', SCAN)).toEqual(['/paie/D1']);
    await done;
    expect(s.pending).toEqual([]);
    expect(s.wf.busy.value).toBe(false);
    expect(s.wf.step.value).toBe(1);
    expect(s.wf.annee.value).toBe(2024);
    expect(s.wf.form.value).toEqual(employerFormFromScan(SCAN));
  });

  it('keeps the year already chosen when the scan offers none', async () => {
    const s = setup();
    await read(s, { ...SCAN, years: [], company: null });
    expect(s.wf.annee.value).toBe(2026);
  });

  it('shows a failure, drops the scan and stays on the folder step', async () => {
    const s = setup();
    await read(s);
    s.wf.goTo(0);
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', '/paie/D2');
    await s.answer('scanFolder', 'PERS0.DTA introuvable', true);
    await done;
    expect([s.wf.step.value, s.wf.screen.value, s.wf.scan.value, s.wf.banner.value, s.wf.busy.value]).toEqual([
      0,
      0,
      null,
      'PERS0.DTA introuvable',
      false,
    ]);
    expect(s.wf.folderPath.value).toBe('/paie/D2');
  });

  it('replaces the form but keeps the choices about employees', async () => {
    const s = setup();
    await read(s);
    s.wf.setField('adresse', 'ailleurs');
    s.wf.toggleExcluded('E001');
    s.wf.setNas('E002', '90 11');
    s.wf.toggleNoCnas();
    s.wf.goTo(0);
    await read(s);
    expect(s.wf.form.value.adresse).toBe('12 rue des Oliviers, Oran');
    expect([...s.wf.excluded.value]).toEqual(['E001']);
    expect([...s.wf.nasOverrides.value]).toEqual([['E002', '9011']]);
    expect(s.wf.includeNoCnas.value).toBe(true);
  });
});

describe('review choices', () => {
  it('removes a correction when no digit is left', async () => {
    const s = setup();
    await read(s);
    s.wf.setNas('E002', 'abc 12');
    expect(s.wf.nasOverrides.value.get('E002')).toBe('12');
    s.wf.setNas('E002', 'abc');
    expect(s.wf.nasOverrides.value.has('E002')).toBe(false);
  });

  it('locates the employee of a line issue and ignores employer issues', async () => {
    const s = setup();
    await read(s);
    s.wf.toggleBadOnly();
    s.wf.locate({ severity: 'error', code: 'RAISON_SOCIALE_MISSING', message: '', messageAr: '', field: 'raisonSociale' });
    expect([s.wf.badOnly.value, s.wf.search.value]).toEqual([true, '']);
    s.wf.locate({ severity: 'error', code: 'NAME_MISSING', message: '', messageAr: '', lineIndex: 4, rowHint: 6 });
    expect([s.wf.badOnly.value, s.wf.search.value]).toEqual([false, 'P77']);
  });

  it('redraws no list when an employer keystroke changes no finding', async () => {
    const s = setup();
    await read(s);
    const before = [s.wf.issues.value, s.wf.errors.value, s.wf.badEmpIdx.value, s.wf.table.value];
    s.wf.setField('adresse', 'Rue 2');
    s.wf.setField('raisonSociale', 'SARL Atlas');
    expect([s.wf.issues.value, s.wf.errors.value, s.wf.badEmpIdx.value, s.wf.table.value]).toEqual(before);
    expect(s.wf.issues.value).toBe(before[0]);
    expect(s.wf.badEmpIdx.value).toBe(before[2]);
    s.wf.setField('raisonSociale', ' ');
    expect(s.wf.errors.value.map((i) => i.code)[0]).toBe('RAISON_SOCIALE_MISSING');
  });
});

describe('export', () => {
  async function readyToSave() {
    const s = setup();
    await read(s);
    s.wf.toggleExcluded('P77');
    s.wf.setNas('E002', '901122334451');
    expect(s.wf.blocked.value).toBe(false);
    s.wf.goTo(2);
    return s;
  }

  it('writes the signed pack where the user chose', async () => {
    const s = await readyToSave();
    const done = s.wf.exportPack();
    expect(s.wf.busy.value).toBe(true);
    expect(await s.answer('pickSaveTarget', '/out/p.quartalopack')).toEqual([
      'quartalopack-2024-3100123456.quartalopack',
      'Pack Quartalo',
    ]);
    const [path, bytes] = await s.answer('writeFile', undefined);
    await done;
    const lines = deriveDeclarationLines(SCAN, 2024, false, new Set(['P77']), new Map([['E002', '901122334451']]));
    const expected = await packFile(buildPack(employerFormFromScan(SCAN), 2024, lines).pack);
    expect(path).toBe('/out/p.quartalopack');
    expect(bytes).toEqual(expected.bytes);
    expect([s.wf.savedPath.value, s.wf.busy.value, s.wf.banner.value]).toEqual(['/out/p.quartalopack', false, null]);
  });

  it('stops quietly on cancel and reports a failed write', async () => {
    const s = await readyToSave();
    let done = s.wf.exportPack();
    await s.answer('pickSaveTarget', null);
    await done;
    expect([s.wf.savedPath.value, s.wf.busy.value, s.wf.banner.value]).toEqual([null, false, null]);

    done = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/ro/p.quartalopack');
    await s.answer('writeFile', 'Écriture /ro/p.quartalopack: accès refusé', true);
    await done;
    expect([s.wf.savedPath.value, s.wf.busy.value, s.wf.banner.value]).toEqual([
      null,
      false,
      'Écriture /ro/p.quartalopack: accès refusé',
    ]);
  });

  it('never runs while an error stands', async () => {
    const s = setup();
    await read(s);
    expect(s.wf.blocked.value).toBe(true);
    await s.wf.exportPack();
    expect(s.pending).toEqual([]);
  });
});
