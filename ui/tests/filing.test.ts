// Filing with the fund from the export step: the DAS file pair and the printed
// summary, in Debian's Chromium against the production build.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Lang } from '../src/domain';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, steerFake, type FakeConfig } from './support/fake-bridge';
import { demoScan } from './support/scans';
import { serveDist, type DistServer } from './support/server';

const SHOTS = resolve(import.meta.dirname, '../test-results');
const GOLDEN = resolve(import.meta.dirname, 'golden/das-demo');
// Written in Arabic letters only, or without the number's key: left out so that the files can be written.
const LEFT_OUT = ['00004', '00007', '00010', '00017', '00020', '00021', '00029', '00031', '00032', '00038', '00040'];

let browser: Browser;
let server: DistServer;
let context: BrowserContext | null = null;
let pageErrors: string[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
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

const say = (lang: Lang, key: TextKey) => texts[key][lang];

async function openPage(config: Partial<FakeConfig>, lang: Lang): Promise<Page> {
  context = await browser.newContext({ viewport: { width: 1080, height: 760 }, locale: 'fr-FR' });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await addFakeBridge(page, config);
  // The print dialog is the browser's; here it only counts the calls.
  await page.addInitScript(() => {
    const w = window as unknown as { __printed: number };
    w.__printed = 0;
    window.print = () => {
      w.__printed += 1;
    };
  });
  await page.goto(server.url);
  await page.locator('.header').waitFor();
  if (lang === 'ar')
    await page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button', { name: 'ع' }).click();
  return page;
}

async function shot(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(SHOTS, `${name}.png`), fullPage: true });
}

/** Reads the demo folder, picks 2024 and leaves out the employees the files cannot carry. */
async function demoReady(page: Page, lang: Lang): Promise<void> {
  await page.getByRole('button', { name: say(lang, 'folderButton') }).click();
  await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
  await page.getByRole('button', { name: '2024', exact: true }).click();
}

async function exclude(page: Page, lang: Lang, matricules: readonly string[]): Promise<void> {
  const search = page.getByRole('searchbox');
  for (const matricule of matricules) {
    await search.fill(matricule);
    await page
      .locator(`tr[data-matricule="${matricule}"]`)
      .getByRole('button', { name: say(lang, 'exclude') })
      .click();
  }
  await search.fill('');
}

const toExport = (page: Page, lang: Lang) => page.getByRole('button', { name: say(lang, 'continueExport') }).click();

function pdfPages(pdf: string): { width: number; height: number }[] {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '999', pdf], { encoding: 'utf8' });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => ({
    width: Number(m[1]),
    height: Number(m[2]),
  }));
}

describe('DAS file pair', () => {
  it('lists what the files cannot carry, locates it, then writes both files beside each other', async () => {
    const { scan, real } = demoScan();
    expect(real, 'build the scan tool first').toBe(true);
    const page = await openPage({ scan, savePath: '/home/paie/DAS/D24E1612345678.TXT' }, 'fr');
    await demoReady(page, 'fr');
    // Without a number at all, 00007 is an error of the declaration itself.
    await exclude(page, 'fr', ['00007']);
    await toExport(page, 'fr');

    const errors = page.locator('.das-export .issue-panel[data-tone="error"]');
    await expect.poll(() => errors.locator('.issue-title').textContent()).toBe(say('fr', 'dasErrorsTitle'));
    await expect.poll(() => page.getByRole('button', { name: /Fichiers CNAS \(DAS\)/ }).count()).toBe(0);
    // The pack, which takes Arabic names, can still be saved.
    await expect.poll(() => page.getByRole('button', { name: say('fr', 'saveButton') }).count()).toBe(1);
    await shot(page, 'fr-das-blocked');
    await errors.getByRole('button', { name: /Nom "رحماني"/ }).click();
    await page.getByRole('heading', { name: say('fr', 'employerHeading') }).waitFor();
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('00004');

    await exclude(
      page,
      'fr',
      LEFT_OUT.filter((m) => m !== '00007'),
    );
    await toExport(page, 'fr');
    const button = page.getByRole('button', { name: 'Fichiers CNAS (DAS) — D24E / D24S' });
    const warnings = page.locator('.das-export .issue-panel[data-tone="warning"] li');
    await expect.poll(() => warnings.first().textContent()).toContain('SARL ATLAS DISTRIBUTION SERVIC');
    await shot(page, 'fr-das-offered');

    await steerFake(page, { writeError: 'Écriture /home/paie/DAS/D24E1612345678.TXT: Permission non accordée' });
    await button.click();
    await page.getByRole('alert').waitFor();
    await expect.poll(() => button.isEnabled()).toBe(true);

    await steerFake(page, { writeError: null });
    await button.click();
    await page.getByText(say('fr', 'dasSavedTitle')).waitFor();
    await expect.poll(() => page.getByRole('alert').count()).toBe(0);
    await expect
      .poll(() => page.locator('.das-saved .saved-path').allTextContents())
      .toEqual(['/home/paie/DAS/D24E1612345678.TXT', '/home/paie/DAS/D24S1612345678.TXT']);
    await shot(page, 'fr-das-saved');

    const record = await fakeRecord(page);
    const saves = record.calls.filter((c) => c.command === 'dialog:save');
    expect(saves.at(-1)!.args).toEqual({
      options: {
        // In the payroll folder read: the client's.
        defaultPath: '/home/paie/PCPAIE/DOSSIER1/D24E1612345678.TXT',
        filters: [{ name: 'Fichiers DAS (CNAS)', extensions: ['TXT', 'txt'] }],
        companions: ['D24S1612345678.TXT'],
        language: 'fr',
      },
    });
    // The detail first: a failed detail leaves no new header beside an old detail.
    expect(record.written.map((w) => w.path)).toEqual([
      '/home/paie/DAS/D24S1612345678.TXT',
      '/home/paie/DAS/D24E1612345678.TXT',
    ]);
    expect(Buffer.from(record.written[1]!.data)).toEqual(readFileSync(resolve(GOLDEN, 'D24E1612345678.TXT')));
    expect(Buffer.from(record.written[0]!.data)).toEqual(readFileSync(resolve(GOLDEN, 'D24S1612345678.TXT')));

    // The saved state holds only while the files match the declaration on screen.
    await page.getByRole('button', { name: '← Retour' }).click();
    await exclude(page, 'fr', ['00001']);
    await toExport(page, 'fr');
    await expect.poll(() => page.locator('.das-changed').textContent()).toBe(say('fr', 'dasChanged'));
    await page.getByRole('button', { name: '← Retour' }).click();
    await page.getByRole('searchbox').fill('00001');
    await page
      .locator('tr[data-matricule="00001"]')
      .getByRole('button', { name: 'Réinclure dans la déclaration' })
      .click();
    await toExport(page, 'fr');
    await page.getByText(say('fr', 'dasSavedTitle')).waitFor();
  });

  it('speaks Arabic on the export step', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, savePath: '/home/paie/DAS/D24E1612345678.TXT' }, 'ar');
    await demoReady(page, 'ar');
    await exclude(page, 'ar', ['00007']);
    await toExport(page, 'ar');
    await shot(page, 'ar-das-blocked');
    await expect
      .poll(() => page.locator('.das-export .issue-panel[data-tone="error"] li').first().textContent())
      .toContain('أحرف لا يمكن كتابتها في ملف DAS');
    await page.getByRole('button', { name: new RegExp(say('ar', 'back')) }).click();
    await exclude(
      page,
      'ar',
      LEFT_OUT.filter((m) => m !== '00007'),
    );
    await toExport(page, 'ar');
    await page.getByRole('button', { name: say('ar', 'dasButton') }).click();
    await page.getByText(say('ar', 'dasSavedTitle')).waitFor();
    await shot(page, 'ar-das-saved');
  });
});

async function printToPdf(
  page: Page,
  name: string,
): Promise<{ pages: { width: number; height: number }[]; text: string }> {
  await page.getByRole('button', { name: /Imprimer le récapitulatif|طباعة الملخص/ }).click();
  await page.locator('.print-view[data-ready="true"]').waitFor({ state: 'attached' });
  await page.waitForFunction(() => (window as unknown as { __printed: number }).__printed === 1);
  await page.emulateMedia({ media: 'print' });
  const pdf = resolve(SHOTS, `${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  for (const old of readdirSync(SHOTS).filter((f) => f.startsWith(`${name}-`) && f.endsWith('.png'))) {
    rmSync(resolve(SHOTS, old));
  }
  execFileSync('pdftoppm', ['-r', '70', '-png', pdf, resolve(SHOTS, name)]);
  return { pages: pdfPages(pdf), text: execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }) };
}

describe('printed summary', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`prints the declaration on A4, the employee table on landscape pages (${lang})`, async () => {
      const { scan } = demoScan();
      const page = await openPage({ scan, savePath: '/home/paie/pack.quartalopack' }, lang);
      await demoReady(page, lang);
      await exclude(page, lang, ['00004']);
      const search = page.getByRole('searchbox');
      await search.fill('00007');
      await page.locator('tr[data-matricule="00007"]').getByRole('textbox').fill('200407123456');
      await search.fill('');
      await toExport(page, lang);
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();

      const { pages, text } = await printToPdf(page, `${lang}-summary`);
      const A4 = { width: 595.92, height: 842.88 };
      const portrait = (p: { width: number; height: number }) =>
        Math.abs(p.width - A4.width) < 2 && Math.abs(p.height - A4.height) < 2;
      const landscape = (p: { width: number; height: number }) =>
        Math.abs(p.width - A4.height) < 2 && Math.abs(p.height - A4.width) < 2;
      // The demo's table is wider than a portrait page: every page turns landscape, so that
      // the table starts on the first page under the employer.
      expect(pages.every(landscape) && !pages.some(portrait)).toBe(true);

      // The signature printed is the one of the file saved.
      const saved = (await fakeRecord(page)).written.at(-1)!;
      const { signature } = JSON.parse(Buffer.from(saved.data).toString('utf8')) as { signature: string };
      expect(signature).toMatch(/^[0-9a-f]{64}$/);
      for (const expected of ['1612345678', '1602', signature, '200407123456', '00004', '00007', 'Ouali']) {
        expect(text, expected).toContain(expected);
      }

      // Printing ends with the print view gone and the page as it was.
      await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
      await page.locator('.print-view').waitFor({ state: 'detached' });
      await expect.poll(() => page.getByText(say(lang, 'savedTitle')).isVisible()).toBe(true);
    });
  }

  it('prints no signature for a declaration changed since its pack was saved', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, savePath: '/home/paie/pack.quartalopack' }, 'fr');
    await demoReady(page, 'fr');
    await exclude(page, 'fr', ['00007']);
    await toExport(page, 'fr');
    const { text } = await printToPdf(page, 'fr-summary-unsaved');
    expect(text).toContain(say('fr', 'printNoSignature'));
  });
});
