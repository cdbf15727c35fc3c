// Saving from the export step as an accountant meets it: the dialogs open in
// the client's folder, the names say what the files are, the focus lands on
// what was saved, the DAS pair is written only under the names the portal
// reads, and printing says when it failed. Debian's Chromium against the
// production build, the window shell played by the fake bridge.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Lang } from '../src/domain';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, steerFake, type FakeConfig } from './support/fake-bridge';
import { demoScan } from './support/scans';
import { serveDist, type DistServer } from './support/server';

// Written in Arabic letters only, or without the number's key: left out so that the DAS files can be written.
const LEFT_OUT = ['00004', '00007', '00010', '00017', '00020', '00021', '00029', '00031', '00032', '00038', '00040'];
const FOLDER = '/home/compta/clients/ATLAS';

let browser: Browser;
let server: DistServer;
let context: BrowserContext | null = null;
let pageErrors: string[] = [];

beforeAll(async () => {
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

async function openPage(config: Partial<FakeConfig>): Promise<Page> {
  context = await browser.newContext({ viewport: { width: 1080, height: 760 }, locale: 'fr-FR' });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await addFakeBridge(page, { folder: FOLDER, ...config });
  await page.addInitScript(() => {
    window.print = () => undefined;
  });
  await page.goto(server.url);
  await page.locator('.header').waitFor();
  return page;
}

/** Reads the demo folder and picks 2024. */
async function readDemo(page: Page): Promise<void> {
  await page.getByRole('button', { name: say('fr', 'folderButton') }).click();
  await page.getByRole('heading', { name: say('fr', 'employerHeading') }).waitFor();
  await page.getByRole('button', { name: '2024', exact: true }).click();
}

/** Leaves out what the DAS files cannot carry and goes to the export step. */
async function toExport(page: Page): Promise<void> {
  const search = page.getByRole('searchbox');
  for (const matricule of LEFT_OUT) {
    await search.fill(matricule);
    await page
      .locator(`tr[data-matricule="${matricule}"]`)
      .getByRole('button', { name: say('fr', 'exclude') })
      .click();
  }
  await search.fill('');
  await page.getByRole('button', { name: say('fr', 'continueExport') }).click();
  await page.getByRole('heading', { name: say('fr', 'exportHeading') }).waitFor();
}

async function demoAtExport(page: Page): Promise<void> {
  await readDemo(page);
  await toExport(page);
}

const saveDialogs = async (page: Page) =>
  (await fakeRecord(page)).calls
    .filter((c) => c.command === 'dialog:save')
    .map((c) => (c.args['options'] as { defaultPath: string }).defaultPath);

const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el === null ? null : { tag: el.tagName, id: el.id, classes: el.className };
  });

describe('saving the pack', () => {
  it("proposes the client and the year in the client's folder, then where the client was saved, and hands the focus to what was saved", async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, savePath: '/home/compta/envois/pack-atlas.quartalopack' });
    await demoAtExport(page);
    await page.getByRole('button', { name: say('fr', 'saveButton') }).click();
    await page.getByText(say('fr', 'savedTitle')).waitFor();
    await expect.poll(() => focused(page)).toMatchObject({ classes: expect.stringContaining('saved-panel') });

    await page.getByRole('button', { name: say('fr', 'saveAgain') }).click();
    await expect.poll(async () => (await saveDialogs(page)).length).toBe(2);
    const [first, again] = await saveDialogs(page);
    expect(first).toMatch(new RegExp(`^${FOLDER}/DAS-2024-[^/]+-\\d{10}\\.quartalopack$`));
    const client = scan.company?.raisonSociale?.split(/[^\p{L}\p{N}]+/u).filter(Boolean)[0] ?? '';
    expect(first).toContain(client);
    expect(again).toBe(first!.replace(FOLDER, '/home/compta/envois'));
  });
});

describe('saving the DAS pair', () => {
  it('writes the detail before the header, under the names offered, and offers saving again', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, savePath: '/home/compta/DAS/D24E1612345678.TXT' });
    await demoAtExport(page);
    await page.getByRole('button', { name: 'Fichiers CNAS (DAS) — D24E / D24S' }).click();
    await page.getByText(say('fr', 'dasSavedTitle')).waitFor();
    await expect.poll(() => focused(page)).toMatchObject({ classes: expect.stringContaining('das-saved') });
    expect((await fakeRecord(page)).written.map((w) => w.path)).toEqual([
      '/home/compta/DAS/D24S1612345678.TXT',
      '/home/compta/DAS/D24E1612345678.TXT',
    ]);
    await expect.poll(() => saveDialogs(page)).toEqual([`${FOLDER}/D24E1612345678.TXT`]);

    await page
      .locator('.das-saved')
      .getByRole('button', { name: say('fr', 'saveAgain') })
      .click();
    await expect.poll(async () => (await fakeRecord(page)).written.length).toBe(4);
    expect((await saveDialogs(page)).at(-1)).toBe('/home/compta/DAS/D24E1612345678.TXT');
  });

  it('writes nothing when the header was renamed in the dialog, and says so naming both', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, savePath: '/home/compta/DAS/D24E1612345678-ancien.TXT' });
    await demoAtExport(page);
    await page.getByRole('button', { name: 'Fichiers CNAS (DAS) — D24E / D24S' }).click();
    const alert = page.locator('.das-renamed[role="alert"]');
    await alert.waitFor();
    await expect.poll(() => alert.textContent()).toContain('D24E1612345678-ancien.TXT');
    await expect.poll(() => alert.textContent()).toContain('D24E1612345678.TXT');
    expect((await fakeRecord(page)).written).toEqual([]);
    await expect.poll(() => page.getByText(say('fr', 'dasSavedTitle')).count()).toBe(0);

    // Saved again under the official name, it is written and the explanation goes.
    await steerFake(page, { savePath: '/home/compta/DAS/D24E1612345678.TXT' });
    await page.getByRole('button', { name: 'Fichiers CNAS (DAS) — D24E / D24S' }).click();
    await page.getByText(say('fr', 'dasSavedTitle')).waitFor();
    await expect.poll(() => alert.count()).toBe(0);
  });

  it("leads an employer error of the files to the employer's field", async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan });
    await readDemo(page);
    // Arabic letters suit the pack, not the fund's files.
    await page.locator('#field-raisonSociale').fill('شركة الأطلس');
    await toExport(page);
    const errors = page.locator('.das-export .issue-panel[data-tone="error"]');
    await errors.waitFor();
    await errors.getByRole('button').filter({ hasText: 'شركة الأطلس' }).first().click();
    await expect.poll(() => focused(page)).toMatchObject({ id: 'field-raisonSociale' });
  });
});

describe('printing', () => {
  it('says when printing failed and keeps the button usable', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan });
    await demoAtExport(page);
    const button = page.getByRole('button', { name: say('fr', 'printButton') });
    await button.click();
    await page.evaluate(() => {
      window.dispatchEvent(new CustomEvent('quartalo-print-failed', { detail: 'imprimante absente' }));
      window.dispatchEvent(new Event('afterprint'));
    });
    await expect
      .poll(() => page.locator('.print-failed').textContent())
      .toBe("L'impression a échoué : imprimante absente");
    await expect.poll(() => button.isEnabled()).toBe(true);
    await button.click();
    await expect.poll(() => page.locator('.print-failed').count()).toBe(0);
  });
});
