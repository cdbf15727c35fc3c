// The printed summary as a record, and a cut payroll table on the page, in
// Debian's Chromium against the production build.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { formatAmount, type Lang, type ScanResult } from '../src/domain';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, type FakeConfig } from './support/fake-bridge';
import { demoScan } from './support/scans';
import { serveDist, type DistServer } from './support/server';

const SHOTS = resolve(import.meta.dirname, '../test-results');
// Written in Arabic letters only, or without the number's key: left out so that the DAS files can be written.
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
  await context?.close();
  context = null;
});

const say = (lang: Lang, key: TextKey) => texts[key][lang];

/** The page with the fake shell, its clock at `start`; window.print records the document title. */
async function openPage(config: Partial<FakeConfig>, lang: Lang, start: Date): Promise<Page> {
  context = await browser.newContext({ viewport: { width: 1080, height: 760 }, locale: 'fr-FR' });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.clock.install({ time: start });
  await addFakeBridge(page, config);
  await page.addInitScript(() => {
    const w = window as unknown as { __titles: string[] };
    w.__titles = [];
    window.print = () => {
      w.__titles.push(document.title);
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

async function readDemo(page: Page, lang: Lang): Promise<void> {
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

/** Prints to a PDF, one PNG per page beside it; gives the text of each page and of each printed table row. */
async function printToPdf(page: Page, name: string): Promise<{ pages: string[]; rows: string[] }> {
  await page.getByRole('button', { name: /Imprimer le récapitulatif|طباعة الملخص/ }).click();
  await page.locator('.print-view[data-ready="true"]').waitFor({ state: 'attached' });
  await expect.poll(() => page.evaluate(() => (window as unknown as { __titles: string[] }).__titles.length)).toBe(1);
  // Read before the PDF: printing it ends the print, and the print view goes.
  const rows = await page.locator('.print-view tbody tr').allTextContents();
  await page.emulateMedia({ media: 'print' });
  const pdf = resolve(SHOTS, `${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  for (const old of readdirSync(SHOTS).filter((f) => f.startsWith(`${name}-`) && f.endsWith('.png')))
    rmSync(resolve(SHOTS, old));
  execFileSync('pdftoppm', ['-r', '70', '-png', pdf, resolve(SHOTS, name)]);
  const count = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))![1]);
  const pages: string[] = [];
  for (let n = 1; n <= count; n++) {
    pages.push(
      execFileSync('pdftotext', ['-f', String(n), '-l', String(n), '-layout', pdf, '-'], { encoding: 'utf8' }),
    );
  }
  return { pages, rows };
}

const sha256 = (data: number[]) => createHash('sha256').update(Buffer.from(data)).digest('hex');

describe('printed summary', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`stands as a record: time of printing, every employee left out, numbered pages, the files' SHA-256 (${lang})`, async () => {
      const { scan, real } = demoScan();
      expect(real, 'build the scan tool first: bash tools/build.sh').toBe(true);
      const page = await openPage(
        { scan, savePath: '/home/paie/DAS/D24E1612345678.TXT' },
        lang,
        new Date(2025, 2, 1, 8, 0),
      );
      await readDemo(page, lang);
      await exclude(page, lang, LEFT_OUT);
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();

      // The screen's left-out list: those excluded by hand and those not affiliated.
      await page.locator('.left-out summary').click();
      // The list is drawn once the box has opened.
      await expect.poll(() => page.locator('.left-out li').count()).toBeGreaterThan(LEFT_OUT.length);
      const onScreen = (await page.locator('.left-out li').allTextContents()).map((li) => /\b\d{5}\b/.exec(li)![0]);
      expect(onScreen.length).toBeGreaterThan(LEFT_OUT.length);
      await shot(page, `${lang}-summary-export`);

      // The first quarter's mass on the returns, typed: the summary compares it as the screen does.
      const dacRow = page.locator('.dac-table tr[data-quarter="1"]');
      await page.locator('[data-field="dacT1"]').fill('1 000 000,00');
      await expect.poll(() => dacRow.getAttribute('data-differs')).toBe('true');
      const difference = (await dacRow.locator('.dac-difference b').textContent()) ?? '';
      expect(difference).not.toBe('');

      // Both kinds of file written, the DAS pair first, then the pack.
      await page
        .getByRole('button', { name: lang === 'fr' ? 'Fichiers CNAS (DAS) — D24E / D24S' : say(lang, 'dasButton') })
        .click();
      await page.getByText(say(lang, 'dasSavedTitle')).waitFor();
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();
      const written = (await fakeRecord(page)).written;
      const pack = written.at(-1)!;
      const { signature } = JSON.parse(Buffer.from(pack.data).toString('utf8')) as { signature: string };

      // Printed two hours and a half after the program started.
      await page.clock.fastForward('02:30:00');
      const { pages, rows: reasons } = await printToPdf(page, `${lang}-record`);
      const all = pages.join('\n');
      const title = await page.evaluate(() => (window as unknown as { __titles: string[] }).__titles[0]);
      expect(title).toBe('DAS-2024-SARL-ATLAS-DISTRIBUTION-SERVICES-recapitulatif');
      expect(all).toContain('01/03/2025 10:30');

      // Every page numbered, n / N; the table's headings on every page that holds rows;
      // the first page holds the employer and the start of the table.
      const pageWord = lang === 'fr' ? 'page' : 'الصفحة';
      pages.forEach((text, i) => {
        // pdftotext writes an Arabic line with direction marks, in one order or the other.
        const line = text.split('\n').find((l) => l.includes(pageWord)) ?? '';
        const n = i + 1;
        expect(
          [`${n} / ${pages.length}`, `${pages.length} / ${n}`].some((x) => line.includes(x)),
          `page ${n}: ${line}`,
        ).toBe(true);
      });
      expect(pages[0]).toContain('1612345678');
      expect(pages[0]).toMatch(/\d{12}/);
      const heading = say(lang, 'printColNas');
      for (const text of pages.filter((p) => /\d{12}/.test(p))) expect(text).toContain(heading);

      // The same left-out employees as the screen, each with its reason (read from the
      // laid-out page: pdftotext breaks Arabic around Latin words).
      for (const matricule of onScreen) expect(all, matricule).toContain(matricule);
      expect(reasons.filter((r) => r.includes(say(lang, 'printReasonNoCnas'))).length).toBeGreaterThan(0);
      expect(reasons.filter((r) => r.includes(say(lang, 'printReasonExcluded'))).length).toBe(LEFT_OUT.length);

      // The SHA-256 of each file as written, and the pack's own signature, labelled apart.
      for (const file of written) expect(all, file.path).toContain(sha256(file.data));
      expect(all).toContain(signature);
      expect(sha256(pack.data)).not.toBe(signature);
      expect(all).toContain('D24S1612345678.TXT');

      // Declared, returns and difference per quarter; a quarter not typed says so.
      const printedDac = (quarter: string) => reasons.find((r) => r.startsWith(quarter) && !/\d{12}/.test(r)) ?? '';
      expect(printedDac('T1')).toContain(formatAmount(100_000_000, lang));
      expect(printedDac('T1')).toContain(difference);
      expect(printedDac('T2')).toContain(say(lang, 'dacPlaceholder'));
      expect(reasons.filter((r) => /^T[1-4]/.test(r))).toHaveLength(4);
      if (lang === 'fr') expect(all).toContain(say('fr', 'dacHeading'));

      await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
      await page.locator('.print-view').waitFor({ state: 'detached' });
      await expect.poll(() => page.title()).not.toContain('recapitulatif');
    });
  }
});

describe('a cut payroll table', () => {
  const warning =
    'Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête. Le dernier enregistrement est coupé.';

  for (const lang of ['fr', 'ar'] as const) {
    it(`blocks the export until the folder is read again or said complete (${lang})`, async () => {
      const { scan } = demoScan();
      const cut: ScanResult = { ...scan, warnings: [...scan.warnings, warning] };
      const page = await openPage({ scan: cut }, lang, new Date(2025, 2, 1, 8, 0));
      await readDemo(page, lang);
      const error = page.locator('.issue-panel[data-tone="error"]').getByRole('button', { name: /PAIES\.DTA/ });
      await expect.poll(() => error.count()).toBe(1);
      await shot(page, `${lang}-cut-review`);

      // The error opens the question, which names the table and both counts.
      await error.click();
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      const asked = (await dialog.textContent()) ?? '';
      for (const part of ['PAIES.DTA', '1313', '1517', say(lang, 'cutDialogLastCut')]) expect(asked).toContain(part);
      await shot(page, `${lang}-cut-dialog`);

      // Reading the folder again asks again: the folder is still cut.
      await dialog.getByRole('button', { name: say(lang, 'rereadFolder') }).click();
      await dialog.waitFor({ state: 'hidden' });
      await expect.poll(() => error.count()).toBe(1);

      // Confirmed complete, the export opens; lost again on the next reading.
      await error.click();
      await dialog.getByRole('button', { name: say(lang, 'cutDialogConfirm') }).click();
      await dialog.waitFor({ state: 'hidden' });
      await expect.poll(() => error.count()).toBe(0);
      await page
        .getByRole('button', { name: say(lang, 'rereadFolder') })
        .first()
        .click();
      await expect.poll(() => error.count()).toBe(1);
    });
  }
});
