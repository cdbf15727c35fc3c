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
  const call =
    (command: string) =>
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
    expect([s.wf.step.value, s.wf.busy.value, s.wf.banner.value, s.wf.folderPath.value]).toEqual([
      0,
      false,
      null,
      null,
    ]);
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

  it('keeps the review on screen when the folder read again cannot be reached', async () => {
    const s = setup();
    await read(s);
    s.wf.setField('adresse', 'ailleurs');
    const scan = s.wf.scan.value;
    const done = s.wf.rereadFolder();
    await s.answer('scanFolder', 'Cannot open /paie/D1: No such file or directory (os error 2)', true);
    await done;
    expect([s.wf.step.value, s.wf.scan.value === scan, s.wf.form.value.adresse, s.wf.banner.value]).toEqual([
      1,
      true,
      'ailleurs',
      null,
    ]);
    expect(s.wf.unreachable.value).toBe('Cannot open /paie/D1: No such file or directory (os error 2)');
    // Read again once it is back, the word goes.
    const again = s.wf.rereadFolder();
    await s.answer('scanFolder', SCAN);
    await again;
    expect(s.wf.unreachable.value).toBe(null);
  });

  it('keeps the order of the warning kinds while the user types', async () => {
    const s = setup();
    await read(s);
    const codes = () => s.wf.warningGroups.value.map((g) => g.code);
    const before = codes();
    expect(before.length).toBeGreaterThan(1);
    // Mending the first kind's only employee and breaking it again brings the kind back where it was.
    const first = s.wf.warningGroups.value[0]!;
    for (const issue of first.issues) {
      if (issue.rowHint !== undefined) s.wf.toggleExcluded(SCAN.employees[issue.rowHint - 1]!.matricule);
    }
    expect(codes()).not.toContain(first.code);
    // Kinds that concerned the same employees go with it; the others keep their order.
    const left = codes();
    expect(left).toEqual(before.filter((code) => code !== first.code && left.includes(code)));
    for (const issue of first.issues) {
      if (issue.rowHint !== undefined) s.wf.toggleExcluded(SCAN.employees[issue.rowHint - 1]!.matricule);
    }
    expect(codes()).toEqual(before);
  });

  it('keeps the form and the choices on a new reading of the same folder', async () => {
    const s = setup();
    await read(s);
    s.wf.setField('adresse', 'ailleurs');
    s.wf.toggleExcluded('E001');
    s.wf.setNas('E002', '90 11');
    s.wf.setCorrection('P77', 'prenom', 'Karim');
    s.wf.toggleNoCnas();
    s.wf.setYear(2023);
    s.wf.goTo(0);
    // The payroll was mended meanwhile: the raison sociale the user left alone follows the folder.
    await read(s, { ...SCAN, company: { ...SCAN.company!, raisonSociale: 'SARL Atlas' } });
    expect([s.wf.form.value.adresse, s.wf.form.value.raisonSociale]).toEqual(['ailleurs', 'SARL Atlas']);
    expect([...s.wf.excluded.value]).toEqual(['E001']);
    expect([...s.wf.nasOverrides.value]).toEqual([['E002', '9011']]);
    expect(s.wf.corrections.value.get('P77')).toEqual({ prenom: 'Karim' });
    expect([s.wf.includeNoCnas.value, s.wf.annee.value]).toEqual([true, 2023]);
  });

  it('starts afresh on a different folder: form, choices, filters, search and saved file', async () => {
    const s = setup();
    await read(s);
    s.wf.setField('adresse', 'ailleurs');
    s.wf.toggleExcluded('E001');
    s.wf.setNas('E002', '9011');
    s.wf.setCorrection('P77', 'prenom', 'Karim');
    s.wf.toggleNoCnas();
    s.wf.toggleBadOnly();
    s.wf.setSearch('E00');
    s.wf.sortBy('name');
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', '/paie/CLIENT-B');
    await s.answer('scanFolder', SCAN);
    await done;
    expect(s.wf.form.value).toEqual(employerFormFromScan(SCAN));
    expect([s.wf.excluded.value.size, s.wf.nasOverrides.value.size, s.wf.corrections.value.size]).toEqual([0, 0, 0]);
    expect([s.wf.includeNoCnas.value, s.wf.badOnly.value, s.wf.search.value, s.wf.sort.value]).toEqual([
      false,
      false,
      '',
      null,
    ]);
  });

  it('counts a trailing separator as the same folder', async () => {
    const s = setup();
    await read(s);
    s.wf.toggleExcluded('E001');
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', '/paie/D1/');
    await s.answer('scanFolder', SCAN);
    await done;
    expect([...s.wf.excluded.value]).toEqual(['E001']);
  });

  it('goes back to the review of the folder in hand when changing folder is cancelled', async () => {
    const s = setup();
    await read(s);
    s.wf.goTo(0);
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', null);
    await done;
    expect([s.wf.step.value, s.wf.scan.value]).toEqual([1, SCAN]);
  });

  it('reads the folder in hand again without asking, keeping the choices', async () => {
    const s = setup();
    await read(s);
    s.wf.toggleExcluded('E001');
    const done = s.wf.rereadFolder();
    expect(await s.answer('scanFolder', SCAN)).toEqual(['/paie/D1']);
    await done;
    expect([...s.wf.excluded.value]).toEqual(['E001']);
    expect(s.pending).toEqual([]);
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
    s.wf.locate({
      severity: 'error',
      code: 'RAISON_SOCIALE_MISSING',
      message: '',
      messageAr: '',
      field: 'raisonSociale',
    });
    expect([s.wf.badOnly.value, s.wf.search.value]).toEqual([true, '']);
    s.wf.locate({ severity: 'error', code: 'NAME_MISSING', message: '', messageAr: '', lineIndex: 4, rowHint: 6 });
    expect([s.wf.badOnly.value, s.wf.search.value]).toEqual([false, 'P77']);
  });

  it('puts the focus where an issue can be mended', async () => {
    const s = setup();
    await read(s);
    s.wf.goTo(2);
    s.wf.pick({
      severity: 'error',
      code: 'NAME_MISSING',
      message: '',
      messageAr: '',
      field: 'prenom',
      lineIndex: 4,
      rowHint: 6,
    });
    expect([s.wf.step.value, s.wf.openRow.value, s.wf.search.value]).toEqual([1, 'P77', 'P77']);
    expect(s.wf.focusRequest.value).toEqual({ kind: 'row', matricule: 'P77', field: 'prenom' });
    s.wf.pick({ severity: 'error', code: 'MATRICULE_FORMAT', message: '', messageAr: '', field: 'matriculeEmployeur' });
    expect(s.wf.takeFocusRequest(['field'])).toEqual({ kind: 'field', field: 'matriculeEmployeur' });
    expect(s.wf.focusRequest.value).toBe(null);
  });

  it('counts only the excluded matricules this folder holds, and lists what they leave out', async () => {
    const s = setup();
    await read(s);
    s.wf.toggleExcluded('E001');
    s.wf.toggleExcluded('NOT-HERE');
    expect(s.wf.excludedHere.value).toBe(1);
    const left = s.wf.leftOut.value.find((l) => l.employee.matricule === 'E001');
    expect(left).toMatchObject({ reason: 'excluded', centimes: 9_000_000 + 9_150_000 + 9_150_000 + 9_300_000 });
  });

  it('keeps one of the two row filters at a time', async () => {
    const s = setup();
    await read(s);
    s.wf.toggleBadOnly();
    s.wf.toggleWarnOnly();
    expect([s.wf.badOnly.value, s.wf.warnOnly.value]).toEqual([false, true]);
    s.wf.toggleBadOnly();
    expect([s.wf.badOnly.value, s.wf.warnOnly.value]).toEqual([true, false]);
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

describe('cross-checks', () => {
  const codesOf = (s: ReturnType<typeof setup>) => s.wf.checkIssues.value.map((i) => `${i.code}:${i.rowHint ?? ''}`);

  it('compares with the folder’s previous year and the returns, warning without blocking', async () => {
    const s = setup();
    await read(s);
    expect(s.wf.annee.value).toBe(2024);
    // Three paid in 2023, seven in 2024: every quarter's headcount and mass moved.
    // (E003, NO_CNAS, is not declared.)
    expect(codesOf(s)).toEqual([
      'ENTREE_MISSING:5',
      'PAY_STOPPED:6',
      'ENTREE_MISSING:6',
      'ENTREE_MISSING:7',
      'ENTREE_MISSING:8',
      ...[1, 2, 3, 4].flatMap(() => ['YEAR_HEADCOUNT_MOVED:', 'YEAR_MASS_MOVED:']),
    ]);
    expect(s.wf.warnings.value.filter((w) => w.code === 'ENTREE_MISSING')).toHaveLength(4);
    const blocked = s.wf.blocked.value;
    s.wf.setDacQuarter(0, 1);
    const difference = s.wf.checkIssues.value.find((i) => i.code === 'DAC_DIFFERENCE')!;
    expect(difference.field).toBe('dacT1');
    expect(s.wf.warningGroups.value.map((g) => g.code)).toContain('DAC_DIFFERENCE');
    expect(s.wf.blocked.value).toBe(blocked);

    // Its place is the export step's field of that quarter.
    s.wf.pick(difference);
    expect([s.wf.step.value, s.wf.focusRequest.value]).toEqual([2, { kind: 'dac', field: 'dacT1' }]);

    // 2023 has no 2022 in the folder, and returns of its own.
    s.wf.setYear(2023);
    expect(s.wf.dac.value).toEqual([null, null, null, null]);
    expect(codesOf(s).filter((c) => c.startsWith('YEAR_') || c.startsWith('DAC_'))).toEqual([]);
    // A saved 2022 declaration stands in for the folder's: the one employee it holds is absent now.
    const [e001] = deriveDeclarationLines(SCAN, 2023, false, new Set(), new Map());
    s.wf.savedPrevious.value = {
      year: 2022,
      lines: [{ ...e001!, nas: '111111111111', empIndex: 40 }],
      fromFolder: false,
    };
    expect(codesOf(s)).toContain('YEAR_EMPLOYEE_ABSENT:');
    // The folder's own year, when it has it, comes before the saved one.
    s.wf.setYear(2024);
    expect(codesOf(s)).not.toContain('YEAR_EMPLOYEE_ABSENT:');
  });

  it('writes a typed entry date on the line, in the pack, and drops its warning', async () => {
    const s = setup();
    await read(s);
    s.wf.setCorrection('E005', 'entree', '01/03/2020');
    const line = s.wf.lines.value.find((l) => s.wf.scan.value!.employees[l.empIndex]!.matricule === 'E005')!;
    expect(line.dateEntree).toBe('2020-03-01');
    expect(codesOf(s)).not.toContain('ENTREE_MISSING:5');
    const pack = buildPack(employerFormFromScan(SCAN), s.wf.annee.value, s.wf.lines.value);
    expect(pack.pack.employees.find((e) => e.nom === 'OULD ALI')?.dateEntree).toBe('2020-03-01');
    // Undone, the folder's blank comes back with its warning.
    s.wf.setCorrection('E005', 'entree', '');
    expect(codesOf(s)).toContain('ENTREE_MISSING:5');
  });

  it('forgets the returns typed for another folder', async () => {
    const s = setup();
    await read(s);
    s.wf.setDacQuarter(2, 100);
    const done = s.wf.pickFolder();
    await s.answer('pickFolder', '/paie/D2');
    await s.answer('scanFolder', SCAN);
    await done;
    expect(s.wf.dacByYear.value.size).toBe(0);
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
      // In the payroll folder, named after the client and the year.
      '/paie/D1/DAS-2024-SARL-Atlas-Démo-3100123456.quartalopack',
      { name: { fr: 'Pack Quartalo', ar: 'Pack Quartalo' }, extensions: ['quartalopack'] },
      [],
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

  it('writes any number of files, the others beside the chosen one, and records them only when all are written', async () => {
    const s = setup();
    const recorded: string[][] = [];
    const job = {
      filter: { name: { fr: 'Trois', ar: 'ثلاثة' }, extensions: ['TXT'] },
      files: () => ['A.TXT', 'B.TXT', 'C.TXT'].map((name, i) => ({ name, bytes: new Uint8Array([i]) })),
      saved: (paths: readonly string[]) => recorded.push(['saved', ...paths]),
      lost: (paths: readonly string[]) => recorded.push(['lost', ...paths]),
    };
    let done = s.wf.saveFiles(job);
    expect(await s.answer('pickSaveTarget', 'C:\\out\\A.TXT')).toEqual(['A.TXT', job.filter, ['B.TXT', 'C.TXT']]);
    // The chosen file last: a failure part way leaves no new first file beside old others.
    expect(await s.answer('writeFile', undefined)).toEqual(['C:\\out\\C.TXT', new Uint8Array([2])]);
    expect(await s.answer('writeFile', undefined)).toEqual(['C:\\out\\B.TXT', new Uint8Array([1])]);
    expect(await s.answer('writeFile', undefined)).toEqual(['C:\\out\\A.TXT', new Uint8Array([0])]);
    await done;
    expect(recorded).toEqual([['saved', 'C:\\out\\A.TXT', 'C:\\out\\B.TXT', 'C:\\out\\C.TXT']]);

    // The second write fails: nothing is recorded as saved, and what was recorded there is forgotten.
    done = s.wf.saveFiles(job);
    expect(s.wf.busy.value).toBe(true);
    await s.answer('pickSaveTarget', '/out/A.TXT');
    await s.answer('writeFile', undefined);
    await s.answer('writeFile', 'Écriture /out/B.TXT: disque plein', true);
    await done;
    expect(recorded.at(-1)).toEqual(['lost', '/out/A.TXT', '/out/B.TXT', '/out/C.TXT']);
    expect([s.wf.busy.value, s.wf.banner.value]).toEqual([false, 'Écriture /out/B.TXT: disque plein']);
    expect(s.pending).toEqual([]);
  });

  it('holds the saved state only while the declaration on screen is the one saved', async () => {
    const s = await readyToSave();
    const done = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/out/p.quartalopack');
    await s.answer('writeFile', undefined);
    await done;
    expect(s.wf.saveState.value).toBe('saved');
    // A change of employer text, of exclusion or of year, and back again.
    s.wf.setField('adresse', 'Rue 2');
    expect(s.wf.saveState.value).toBe('changed');
    s.wf.setField('adresse', SCAN.company!.adresse);
    expect(s.wf.saveState.value).toBe('saved');
    s.wf.toggleExcluded('E001');
    expect(s.wf.saveState.value).toBe('changed');
    s.wf.toggleExcluded('E001');
    expect(s.wf.saveState.value).toBe('saved');
    s.wf.setYear(2023);
    expect(s.wf.saveState.value).toBe('changed');
    s.wf.setYear(2024);
    expect(s.wf.saveState.value).toBe('saved');
    // Saving again is always possible, and the new file becomes the saved one.
    s.wf.setField('adresse', 'Rue 2');
    const again = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/out/p-2.quartalopack');
    await s.answer('writeFile', undefined);
    await again;
    expect([s.wf.saveState.value, s.wf.savedPath.value]).toEqual(['saved', '/out/p-2.quartalopack']);
    s.wf.setField('adresse', SCAN.company!.adresse);
    expect(s.wf.saveState.value).toBe('changed');
  });

  it('forgets a saved file that a failed write to the same path may have cut', async () => {
    const s = await readyToSave();
    let done = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/out/p.quartalopack');
    await s.answer('writeFile', undefined);
    await done;
    done = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/out/p.quartalopack');
    await s.answer('writeFile', 'Écriture /out/p.quartalopack: disque plein', true);
    await done;
    expect([s.wf.saveState.value, s.wf.savedPath.value]).toEqual(['none', null]);
  });

  it('writes the corrected names and birth date, and the same bytes as before without any', async () => {
    const s = await readyToSave();
    s.wf.setCorrection('E001', 'nom', 'BEN ALI');
    s.wf.setCorrection('E001', 'naissance', '15/03/1985');
    const done = s.wf.exportPack();
    await s.answer('pickSaveTarget', '/out/p.quartalopack');
    const [, bytes] = await s.answer('writeFile', undefined);
    await done;
    const text = new TextDecoder().decode(bytes as Uint8Array);
    expect(text).toContain('"nom": "BEN ALI"');
    expect(text).toContain('"dateNaissance": "1985-03-15"');
    s.wf.setCorrection('E001', 'nom', '');
    s.wf.setCorrection('E001', 'naissance', '');
    const plain = deriveDeclarationLines(SCAN, 2024, false, new Set(['P77']), new Map([['E002', '901122334451']]));
    expect(s.wf.lines.value).toStrictEqual(plain);
  });

  it('never runs while an error stands', async () => {
    const s = setup();
    await read(s);
    expect(s.wf.blocked.value).toBe(true);
    await s.wf.exportPack();
    expect(s.pending).toEqual([]);
  });
});
