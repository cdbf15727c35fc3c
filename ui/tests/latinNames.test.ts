// The Latin names list in Debian's Chromium against the production build: 300
// employees of whom 89 are named in Arabic letters, done from the keyboard,
// then the DAS pair written; the list out to a CSV file and back.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  arabicNameKey,
  counted,
  dasFilePair,
  declareEmployees,
  employerFormFromScan,
  fill,
  type EmployeeCorrections,
  type Lang,
  type ScanResult,
} from '../src/domain';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, steerFake, type FakeConfig } from './support/fake-bridge';
import { fakeClientFile } from './support/fake-clients';
import { sampleScan, twoCompanies } from './support/scans';
import { latinNameRows } from '../src/domain/latin/namesList';
import { serveDist, type DistServer } from './support/server';

const SHOTS = resolve(import.meta.dirname, '../test-results');
const say = (lang: Lang, key: TextKey) => texts[key][lang];

let browser: Browser;
let server: DistServer;
let context: BrowserContext | null = null;
let pageErrors: string[] = [];
let scan300: ScanResult | null = null;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  scan300 = sampleScan(300);
  server = await serveDist();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

afterEach(async () => {
  const errors = pageErrors;
  pageErrors = [];
  expect(errors, 'uncaught errors in the page').toEqual([]);
  if (context) {
    for (const page of context.pages()) expect((await fakeRecord(page)).cspViolations).toEqual([]);
    await context.close();
  }
  context = null;
});

function theScan(): ScanResult {
  expect(scan300, 'build the sample generator and the scan tool first').not.toBeNull();
  return scan300!;
}

async function openPage(config: Partial<FakeConfig>, lang: Lang): Promise<Page> {
  context = await browser.newContext({ viewport: { width: 1180, height: 900 }, locale: 'fr-FR' });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await addFakeBridge(page, config);
  await page.goto(server.url);
  await page.locator('.header').waitFor();
  if (lang === 'ar')
    await page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button', { name: 'ع' }).click();
  await page.getByRole('button', { name: say(lang, 'folderButton') }).click();
  await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
  return page;
}

async function shot(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(SHOTS, `${name}.png`), fullPage: true });
}

const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return {
      cell: el?.dataset['cell'] ?? null,
      at: el?.closest<HTMLElement>('[data-at]')?.dataset['at'] ?? null,
      text: el?.tagName === 'BUTTON' ? (el.textContent ?? '') : null,
    };
  });

/** Presses Tab (or Shift+Tab) until the focus is on the button named `name`. */
async function tabTo(page: Page, name: string, back = false): Promise<void> {
  for (let i = 0; i < 40; i++) {
    if ((await focused(page)).text?.trim() === name) return;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`no button ${name} within 40 Tab presses`);
}

/** How the fund's certificates write the names the transliteration rule only guesses. */
const CERTIFIED: Readonly<Record<string, string>> = { KHALIFI: 'KHELIFI', IBRAHIMI: 'BRAHIMI', SALIMANI: 'SLIMANI' };

/**
 * Works through the lines left after "accept every proposal", as the user
 * does: the focus is on a line to do; a guess is typed over with the
 * certificate's form, and Enter accepts and moves on. The first correction of
 * a name teaches it, so the same name further down is proposed as learned.
 * Returns how many fields were typed.
 */
async function checkGuesses(page: Page, lang: Lang): Promise<number> {
  const left = page.locator('.latin-guesses');
  await expect.poll(() => left.textContent()).toContain(lang === 'fr' ? 'devinée' : 'مُخمَّن');
  let typed = 0;
  const allDone = async () => (await page.locator('.latin-notice[data-done]').count()) > 0;
  // The line to do that has the focus, once the page has moved it there.
  const lineToDo = () =>
    page.evaluate(() => {
      const line = (document.activeElement as HTMLElement | null)?.closest<HTMLElement>('[data-at]');
      return line && !line.hasAttribute('data-done') ? (line.dataset['at'] ?? null) : null;
    });
  for (let round = 0; round < 100 && !(await allDone()); round++) {
    await expect.poll(lineToDo).not.toBeNull();
    const at = (await lineToDo())!;
    const row = page.locator(`.latin-row[data-at="${at}"]`);
    for (const field of ['nom', 'prenom']) {
      const input = row.locator(`input[data-cell="${field}"]`);
      if ((await input.count()) === 0 || (await input.getAttribute('data-guess')) === null) continue;
      const guess = await input.inputValue();
      expect(CERTIFIED, `a guess not expected: ${guess}`).toHaveProperty(guess);
      await input.focus();
      await page.keyboard.press('Control+A');
      await page.keyboard.type(CERTIFIED[guess]!);
      typed++;
    }
    await page.keyboard.press('Enter');
    await expect.poll(() => row.getAttribute('data-done')).not.toBeNull();
  }
  // Three names unknown to the table, each typed once; the other lines learned them.
  expect(typed).toBe(3);
  return typed;
}

/** The employees named in Arabic letters, and what the notice must count. */
function arabicNamed(scan: ScanResult) {
  const arabic = /[\u0600-\u06ff]/;
  const named = scan.employees.filter((e) => arabic.test(e.nom) || arabic.test(e.prenom));
  const names = named.reduce((n, e) => n + (arabic.test(e.nom) ? 1 : 0) + (arabic.test(e.prenom) ? 1 : 0), 0);
  return { named, names };
}

describe('the Latin names list', () => {
  it('gives 89 employees their Latin names from the keyboard, learns them, and the DAS pair is written', async () => {
    const scan = theScan();
    const { named, names } = arabicNamed(scan);
    expect(named.length).toBe(89);
    const page = await openPage({ scan, savePath: '/home/paie/DAS/D25E1612345678.TXT' }, 'fr');
    const notice = page.locator('.latin-notice');
    await expect.poll(() => notice.textContent()).toContain(fill(say('fr', 'latinNotice'), { names: `${names} noms` }));
    await expect.poll(() => notice.textContent()).toContain(`Reste ${names} noms sur ${names}.`);
    await shot(page, 'fr-latin-notice');

    // Into the list by the keyboard: the focus lands on the first line's family name.
    await page.getByRole('button', { name: say('fr', 'latinOpen') }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '0' });
    const rows = page.locator('.latin-row');
    const first = named[0]!;
    await expect.poll(() => rows.first().getAttribute('data-matricule')).toBe(first.matricule);

    // A few edits: a family name spelt otherwise on the first line, accepted with Enter…
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Ben-Aly');
    await page.keyboard.press('Enter');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '1' });
    // …a first name on the second line…
    await page.keyboard.press('Tab');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'prenom', at: '1' });
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Karime');
    await page.keyboard.press('Enter');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'prenom', at: '2' });
    // …a text the DAS files cannot write is refused and said so, then Escape puts the proposal back.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Éli$e');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByRole('alert').textContent()).toBe(say('fr', 'latinInvalid'));
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'prenom', at: '2' });
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('#latin-invalid').count()).toBe(0);
    await expect.poll(() => notice.locator('strong').textContent()).toBe(`Reste ${names - 4} noms sur ${names}.`);
    // Down the list with the arrows, held across lines not drawn yet.
    for (let i = 0; i < 12; i++) await page.keyboard.press('ArrowDown');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'prenom', at: '14' });
    await shot(page, 'fr-latin-list');

    // Everything else at once; the guesses of the rule are left, and the focus goes to the first of them.
    await tabTo(page, say('fr', 'latinAcceptAll'), true);
    await page.keyboard.press('Enter');
    await checkGuesses(page, 'fr');
    await expect
      .poll(() => notice.locator('strong').first().textContent())
      .toBe(fill(say('fr', 'latinAllDone'), { total: `${names} noms` }));
    await shot(page, 'fr-latin-done');

    // Kept in the client file as corrections, the edit taught to every bearer of the same name.
    const benAli = named.filter((e) => arabicNameKey(e.nom) === arabicNameKey(first.nom));
    expect(benAli.length).toBeGreaterThan(1);
    const kept = async () => {
      const file = await fakeClientFile(page);
      return file.clients[0]?.years.find((y) => y.year === 2025)?.corrections ?? [];
    };
    await expect.poll(async () => (await kept()).length).toBe(names);
    const corrections = new Map<string, EmployeeCorrections>();
    for (const c of await kept()) corrections.set(c.matricule, { ...corrections.get(c.matricule), [c.field]: c.value });
    for (const e of benAli) expect(corrections.get(e.matricule)?.nom).toBe('BEN-ALY');
    expect(corrections.get(named[1]!.matricule)?.prenom).toBe('KARIME');
    expect((await fakeClientFile(page)).learned?.[arabicNameKey(first.nom)]).toBe('BEN-ALY');

    // Undone from the list, the line counts again; Enter gives it back.
    await page.keyboard.press('Control+Home');
    await expect.poll(() => focused(page)).toMatchObject({ at: '0' });
    await tabTo(page, '↩');
    await page.keyboard.press('Enter');
    await expect.poll(() => notice.locator('strong').textContent()).toBe(`Reste 2 noms sur ${names}.`);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '0' });
    // The form learned is proposed now, where the table said BENALI.
    await expect.poll(() => page.locator('[data-at="0"] input[data-cell="nom"]').inputValue()).toBe('BEN-ALY');
    await page.keyboard.press('Enter');
    await expect
      .poll(() => notice.locator('strong').first().textContent())
      .toBe(fill(say('fr', 'latinAllDone'), { total: `${names} noms` }));

    // On to the export step and the DAS pair, still from the keyboard.
    await page.getByRole('button', { name: say('fr', 'continueExport') }).focus();
    await page.keyboard.press('Enter');
    const das = page.getByRole('button', { name: 'Fichiers CNAS (DAS) — D25E / D25S' });
    await das.focus();
    await page.keyboard.press('Enter');
    await page.getByText(say('fr', 'dasSavedTitle')).waitFor();
    const written = (await fakeRecord(page)).written;
    expect(written.map((w) => w.path)).toEqual([
      '/home/paie/DAS/D25S1612345678.TXT',
      '/home/paie/DAS/D25E1612345678.TXT',
    ]);
    // The files are those the declaration with these corrections gives, byte for byte.
    const { lines } = declareEmployees(scan, {
      annee: 2025,
      includeNoCnas: false,
      excluded: new Set(),
      nasOverrides: new Map(),
      corrections,
    });
    const pair = dasFilePair(employerFormFromScan(scan), 2025, lines);
    expect(pair.files).not.toBeNull();
    expect(Buffer.from(written[0]!.data).toString('latin1')).toBe(pair.files!.detail.text);
    expect(Buffer.from(written[1]!.data).toString('latin1')).toBe(pair.files!.header.text);
    expect(pair.files!.detail.text).toContain('BEN-ALY');
  });

  it('speaks Arabic, and takes every proposal at once', async () => {
    const scan = theScan();
    const { names } = arabicNamed(scan);
    const page = await openPage({ scan }, 'ar');
    const notice = page.locator('.latin-notice');
    await expect
      .poll(() => notice.textContent())
      .toContain(fill(say('ar', 'latinNotice'), { names: counted(names, 'name', 'ar') }));
    await shot(page, 'ar-latin-notice');
    await page.getByRole('button', { name: say('ar', 'latinOpen') }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '0' });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Bouzid');
    await page.keyboard.press('Enter');
    await expect
      .poll(() => notice.locator('strong').first().textContent())
      .toBe(fill(say('ar', 'latinNoticeLeft'), { left: counted(names - 2, 'name', 'ar'), total: names }));
    await shot(page, 'ar-latin-list');
    await tabTo(page, say('ar', 'latinAcceptAll'), true);
    await page.keyboard.press('Enter');
    await checkGuesses(page, 'ar');
    await expect
      .poll(() => notice.locator('strong').first().textContent())
      .toBe(fill(say('ar', 'latinAllDone'), { total: counted(names, 'name', 'ar') }));
    await shot(page, 'ar-latin-done');
    // Closed from the keyboard, the focus is back on the button that opens the list.
    await tabTo(page, say('ar', 'latinClose'), true);
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await focused(page)).text?.trim()).toBe(say('ar', 'latinOpen'));
  });

  it('groups the files’ errors by kind on the export step and leads to the list', async () => {
    const scan = theScan();
    const { named, names } = arabicNamed(scan);
    for (const lang of ['fr', 'ar'] as const) {
      const page = await openPage({ scan }, lang);
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      const errors = page.locator('#das-errors');
      const group = errors.locator('li[data-code="DAS_NAME_NOT_LATIN"] > .group-toggle');
      await expect
        .poll(() => group.textContent())
        .toContain(
          `${lang === 'fr' ? 'Nom ou prénom sans forme latine' : 'لقب أو اسم دون صيغة لاتينية'} — ${counted(named.length, 'employee', lang)}`,
        );
      await expect.poll(() => errors.locator('.issue-hint').textContent()).toContain(counted(names, 'error', lang));
      await shot(page, `${lang}-das-grouped`);
      await errors.getByRole('button', { name: say(lang, 'latinOpen') }).click();
      await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '0' });
      await context?.close();
      context = null;
    }
  });

  it('exports the list to a CSV file and takes back what the accountant filled in, saying what it refused', async () => {
    const scan = theScan();
    const { named } = arabicNamed(scan);
    const page = await openPage({ scan, savePath: '/home/paie/noms.csv' }, 'fr');
    await page.getByRole('button', { name: say('fr', 'latinOpen') }).click();
    await page.getByRole('button', { name: say('fr', 'latinExport') }).click();
    await expect.poll(async () => (await fakeRecord(page)).written.length).toBe(1);
    const csv = Buffer.from((await fakeRecord(page)).written[0]!.data).toString('utf8');
    expect(csv.startsWith('\ufeffmatricule;nom;prénom;nom latin;prénom latin\r\n')).toBe(true);
    expect(csv.split('\r\n').length - 2).toBe(named.length);

    const [a, b] = named;
    const text = [
      'matricule;nom;prénom;nom latin;prénom latin',
      `${a!.matricule};${a!.nom};${a!.prenom};Benhamou;Aïcha`,
      `${b!.matricule};${b!.nom};${b!.prenom};;Amine`,
      `99999;x;y;KACI;ALI`,
      `${a!.matricule};;;KACI;ALI`,
      `${b!.matricule};${b!.nom};${b!.prenom};بوزيد;`,
    ].join('\r\n');
    await steerFake(page, { openFile: '/home/paie/noms-remplis.csv', openFileText: text });
    await page.getByRole('button', { name: say('fr', 'latinImport') }).click();
    const report = page.locator('.latin-import');
    await expect
      .poll(() => report.locator('p').textContent())
      .toBe(fill(say('fr', 'latinImportReport'), { taken: 2, refused: 3 }));
    await expect
      .poll(() => report.locator('li').allTextContents())
      .toEqual([
        'Ligne 4 : matricule « 99999 » inconnu dans ce dossier.',
        `Ligne 5 : matricule « ${a!.matricule} » déjà lu ligne 2.`,
        `Ligne 6 : matricule « ${b!.matricule} » déjà lu ligne 3.`,
      ]);
    await expect.poll(() => page.locator('[data-at="0"] input[data-cell="nom"]').inputValue()).toBe('BENHAMOU');
    await expect.poll(() => page.locator('[data-at="0"] input[data-cell="prenom"]').inputValue()).toBe('AICHA');
    await shot(page, 'fr-latin-import');
    // The dialog's grant served once: the same file cannot be read again without being chosen again.
    const calls = (await fakeRecord(page)).calls.filter((c) => c.command === 'names_csv_read');
    expect(calls.map((c) => c.args['path'])).toEqual(['/home/paie/noms-remplis.csv']);
  });
});

const RELAY = resolve(import.meta.dirname, '../../build/quartalo-client-relay');

/** The program's client commands in a process of their own, as a restart would start them. */
function startRelay(dataHome: string) {
  const child = spawn(RELAY, [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const waiting: ((line: string) => void)[] = [];
  let buffer = '';
  child.stdout!.setEncoding('utf8');
  child.stdout!.on('data', (chunk: string) => {
    buffer += chunk;
    for (let cut = buffer.indexOf('\n'); cut >= 0; cut = buffer.indexOf('\n')) {
      const line = buffer.slice(0, cut);
      buffer = buffer.slice(cut + 1);
      waiting.shift()?.(line);
    }
  });
  return {
    call(command: string, args: unknown): Promise<{ ok: boolean; value: unknown }> {
      return new Promise((done) => {
        waiting.push((line) => done(JSON.parse(line) as { ok: boolean; value: unknown }));
        child.stdin!.write(`${JSON.stringify({ command, args })}\n`);
      });
    },
    stop: () =>
      new Promise<void>((done) => {
        child.once('exit', () => done());
        child.stdin!.end();
      }),
  };
}

describe('through the real back end', () => {
  const companies = existsSync(RELAY) ? twoCompanies() : null;
  it.skipIf(companies === null)(
    'a form typed for client A is proposed, as learned, for the same name at client B after a restart',
    async () => {
      const { a, b } = companies!;
      // A family name both clients' declarations hold, on A's list at position `at`.
      const rowsOf = (s: ScanResult) =>
        latinNameRows(
          s,
          declareEmployees(s, {
            annee: s.years[0]!,
            includeNoCnas: false,
            excluded: new Set(),
            nasOverrides: new Map(),
            corrections: new Map(),
          }).lines,
        );
      const rowsA = rowsOf(a);
      const rowsB = rowsOf(b);
      const at = rowsA.findIndex(
        (r) =>
          r.fields.includes('nom') &&
          rowsB.some((x) => x.fields.includes('nom') && arabicNameKey(x.nom) === arabicNameKey(r.nom)),
      );
      expect(at).toBeGreaterThanOrEqual(0);
      const atB = rowsB.findIndex(
        (x) => x.fields.includes('nom') && arabicNameKey(x.nom) === arabicNameKey(rowsA[at]!.nom),
      );

      const dataHome = mkdtempSync(join(tmpdir(), 'quartalo-latin-'));
      let relay = startRelay(dataHome);
      try {
        context = await browser.newContext({ viewport: { width: 1180, height: 900 }, locale: 'fr-FR' });
        const page = await context.newPage();
        page.on('pageerror', (error) => pageErrors.push(error.message));
        await addFakeBridge(page, { scan: a, folder: '/clients/A' });
        await page.exposeFunction('__relay', (command: string, args: unknown) => relay.call(command, args));
        await page.addInitScript(() => {
          const w = window as unknown as {
            __fakeClients: unknown;
            __relay: (c: string, a: unknown) => Promise<{ ok: boolean; value: unknown }>;
          };
          w.__fakeClients = {
            async invoke(command: string, args: unknown) {
              const reply = await w.__relay(command, args);
              if (!reply.ok) throw reply.value;
              return reply.value;
            },
          };
        });
        const readAndOpen = async () => {
          await page.goto(server.url);
          await page.getByRole('button', { name: say('fr', 'folderButton') }).click();
          await page.getByRole('heading', { name: say('fr', 'employerHeading') }).waitFor();
          await page.getByRole('button', { name: say('fr', 'latinOpen') }).click();
          await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: '0' });
        };
        await readAndOpen();
        for (let i = 0; i < at; i++) await page.keyboard.press('ArrowDown');
        await expect.poll(() => focused(page)).toMatchObject({ cell: 'nom', at: String(at) });
        await page.keyboard.press('Control+A');
        await page.keyboard.type('Ould Testa');
        await page.keyboard.press('Enter');
        // Written to the client file: another client opened there is told of it.
        const learnedThere = async () => {
          const reply = await relay.call('client_open', { folder: '/clients/Z', employer: '', name: 'Z', year: 2025 });
          return (reply.value as { learned?: Record<string, string> }).learned?.[arabicNameKey(rowsA[at]!.nom)];
        };
        await expect.poll(learnedThere).toBe('OULD TESTA');

        // The program ends and starts again; client B's folder is read.
        await relay.stop();
        relay = startRelay(dataHome);
        await page.addInitScript((scanB) => {
          (window as unknown as { __fake: { scan: unknown; folder: string } }).__fake.scan = scanB;
          (window as unknown as { __fake: { folder: string } }).__fake.folder = '/clients/B';
        }, b);
        await readAndOpen();
        for (let i = 0; i < atB; i++) await page.keyboard.press('ArrowDown');
        const input = page.locator(`.latin-row[data-at="${atB}"] input[data-cell="nom"]`);
        await expect.poll(() => input.inputValue()).toBe('OULD TESTA');
        await expect
          .poll(() => page.locator(`.latin-row[data-at="${atB}"] .latin-source`).first().textContent())
          .toBe(say('fr', 'latinFromLearned'));
      } finally {
        await relay.stop();
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
  );
});
