// The cross-checks before filing, in Debian's Chromium against the production
// build: the returns (DAC) typed and imported beside the declared masses, a
// difference among the warnings, and an entry date the payroll lacks typed and
// written into the DAS detail file.
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  deriveDeclarationLines,
  formatAmount,
  formatCentimes,
  quarterMasses,
  reconcileDac,
  type DacMasses,
  type Lang,
  type ScanResult,
} from '../src/domain';
import { DAS_DETAIL_FIELDS } from '../src/domain/das';
import { clientTexts } from '../src/clients/texts';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, steerFake, type FakeConfig } from './support/fake-bridge';
import { fakeClientFile, steerFakeClients } from './support/fake-clients';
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
  await page.goto(server.url);
  await page.locator('.header').waitFor();
  if (lang === 'ar') await chooseArabic(page);
  return page;
}

async function chooseArabic(page: Page): Promise<void> {
  await page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button', { name: 'ع' }).click();
  await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe('rtl');
}

async function shot(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(SHOTS, `${name}.png`), fullPage: true });
}

async function readYear(page: Page, lang: Lang, year: number): Promise<void> {
  await page.getByRole('button', { name: say(lang, 'folderButton') }).click();
  await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
  await page.getByRole('button', { name: String(year), exact: true }).click();
  await expect.poll(() => page.locator('.year-pill').textContent()).toBe(`DAS ${year}`);
}

const toExport = async (page: Page, lang: Lang) => {
  await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
  await page.getByRole('heading', { name: say(lang, 'exportHeading') }).waitFor();
};

const dacInput = (page: Page, quarter: number) => page.locator(`.dac input[data-field="dacT${quarter}"]`);
const differs = (page: Page, quarter: number) =>
  page.locator(`.dac tr[data-quarter="${quarter}"]`).getAttribute('data-differs');
const focusedField = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-field') ?? null);
const group = (page: Page, code: string) => page.locator(`#warnings-panel li[data-code="${code}"]`);

/** The kept masses of a year as the fake client file holds them, once they are written. */
async function keptDac(page: Page, year: number): Promise<string[]> {
  const file = await fakeClientFile(page);
  const y = file.clients[0]?.years.find((x) => x.year === year);
  return (y?.dac ?? []).map((d) => `T${d.quarter}=${d.centimes}`);
}

/** Dinars written as a French spreadsheet writes them: "5 699 777,65". */
function frenchDinars(centimes: number): string {
  const [units = '0', cents = '00'] = formatCentimes(centimes).split('.');
  return `${units.replace(/\B(?=(\d{3})+(?!\d))/g, ' ')},${cents}`;
}

/** A year of returns: the first quarter month by month, the others quarter by quarter. */
function returnsCsv(masses: readonly number[], year: number): string {
  const third = Math.floor(masses[0]! / 3);
  const months = [third, third, masses[0]! - 2 * third];
  return [
    'Période;Masse salariale',
    ...months.map((m, i) => `${String(i + 1).padStart(2, '0')}/${year};${frenchDinars(m)}`),
    ...masses.slice(1).map((m, q) => `T${q + 2};${frenchDinars(m)}`),
    '',
  ].join('\r\n');
}

describe('the contribution returns (DAC)', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`reconciles the returns typed and imported, a quarter's difference a warning that leads back (${lang})`, async () => {
      const { scan, real } = demoScan();
      expect(real, 'build the scan tool first: bash tools/build.sh').toBe(true);
      const declared = quarterMasses(deriveDeclarationLines(scan, 2024, false, new Set(), new Map()));
      const page = await openPage({ scan }, lang);
      await readYear(page, lang, 2024);
      await toExport(page, lang);
      await expect.poll(() => page.locator('.dac-heading').textContent()).toBe(say(lang, 'dacHeading'));
      await expect.poll(() => differs(page, 1)).toBe('false');

      // Typed: the same mass in T1, a wrong one in T2.
      await dacInput(page, 1).fill(frenchDinars(declared[0]));
      await dacInput(page, 2).fill('1 000 000,00');
      await expect.poll(() => differs(page, 2)).toBe('true');
      await expect.poll(() => differs(page, 1)).toBe('false');
      await dacInput(page, 3).fill('trois');
      await expect.poll(() => page.locator('.dac .field-note').textContent()).toBe(say(lang, 'dacUnreadable'));
      await dacInput(page, 3).fill('');
      await shot(page, `${lang}-dac-typed`);

      // Among the warnings, named by quarter and amounts; picked, it leads back to the quarter's field.
      const typed: DacMasses = [declared[0], 100_000_000, null, null];
      const expected = reconcileDac(deriveDeclarationLines(scan, 2024, false, new Set(), new Map()), typed).issues;
      expect(expected).toHaveLength(1);
      await page.getByRole('button', { name: say(lang, 'exportWarningsBack') }).click();
      await group(page, 'DAC_DIFFERENCE').locator('.group-toggle').click();
      const item = group(page, 'DAC_DIFFERENCE').locator('.group-item');
      await expect
        .poll(() => item.allTextContents())
        .toEqual([lang === 'fr' ? expected[0]!.message : expected[0]!.messageAr]);
      await shot(page, `${lang}-dac-warning`);
      await item.click();
      await expect.poll(() => focusedField(page)).toBe('dacT2');

      // Imported: a file naming every quarter replaces what was typed; T2 is off by 50 DA.
      const file = returnsCsv([declared[0], declared[1] + 5000, declared[2], declared[3]], 2024);
      await steerFake(page, { openFile: '/home/paie/DAC-2024.csv' });
      await steerFakeClients(page, { dacFiles: { '/home/paie/DAC-2024.csv': file, '/home/paie/bad.csv': 'T1;un\n' } });
      await page.getByRole('button', { name: say(lang, 'dacImport') }).click();
      await expect
        .poll(() => page.locator('.dac-outcome p').textContent())
        .toBe(texts.dacImported[lang].replace('{quarters}', 'T1, T2, T3, T4'));
      await expect.poll(() => dacInput(page, 2).inputValue()).toBe(formatAmount(declared[1] + 5000, lang));
      for (const [q, flag] of [
        [1, 'false'],
        [2, 'true'],
        [3, 'false'],
        [4, 'false'],
      ] as const)
        await expect.poll(() => differs(page, q)).toBe(flag);
      // The last open dialog asked for a file, not a folder.
      const opened = (await fakeRecord(page)).calls.filter((c) => c.command === 'dialog:open').at(-1)!;
      expect((opened.args['options'] as { directory: boolean }).directory).toBe(false);
      await shot(page, `${lang}-dac-imported`);

      // A file with a line it cannot read changes nothing and names the line.
      await steerFake(page, { openFile: '/home/paie/bad.csv' });
      await page.getByRole('button', { name: say(lang, 'dacImport') }).click();
      await expect.poll(() => page.locator('.dac-outcome').getAttribute('data-kind')).toBe('refused');
      await expect
        .poll(() => page.locator('.dac-outcome li').textContent())
        .toContain(lang === 'fr' ? 'Ligne 1' : 'السطر 1');
      await expect.poll(() => dacInput(page, 2).inputValue()).toBe(formatAmount(declared[1] + 5000, lang));
      await shot(page, `${lang}-dac-refused`);

      // Kept in the client file, and back after a restart.
      const kept = [declared[0], declared[1] + 5000, declared[2], declared[3]].map((m, q) => `T${q + 1}=${m}`);
      await expect.poll(() => keptDac(page, 2024)).toEqual(kept);
      await page.reload();
      await page.locator('.header').waitFor();
      await page.locator('.client-row').first().getByRole('button', { name: clientTexts.reopen[lang] }).click();
      await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
      await page.getByRole('button', { name: '2024', exact: true }).click();
      await toExport(page, lang);
      await expect.poll(() => dacInput(page, 2).inputValue()).toBe(formatAmount(declared[1] + 5000, lang));
      await expect.poll(() => differs(page, 2)).toBe('true');
    });
  }
});

/** The text of field `name` in a detail record. */
function detailField(record: string, name: string): string {
  let at = 0;
  for (const field of DAS_DETAIL_FIELDS) {
    if (field.name === name) return record.slice(at, at + field.width);
    at += field.width;
  }
  throw new Error(`no field ${name}`);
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

describe('a missing entry date', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`is warned of, typed like the birth date, and written into the DAS detail (${lang})`, async () => {
      const { scan } = demoScan();
      // Known only from the pay records: no birth date, no entry date.
      const employee = scan.employees.find((e) => e.matricule === '00041') as ScanResult['employees'][number];
      expect([employee.entree, employee.fromPaiesOnly]).toEqual(['', true]);
      const page = await openPage({ scan, savePath: '/home/paie/DAS/D25E1612345678.TXT' }, lang);
      await readYear(page, lang, 2025);
      await exclude(page, lang, LEFT_OUT);

      await group(page, 'ENTREE_MISSING').locator('.group-toggle').click();
      await expect
        .poll(() => group(page, 'ENTREE_MISSING').locator('.group-item').textContent())
        .toContain(lang === 'fr' ? "Date d'entrée manquante" : 'تاريخ الدخول ناقص');
      await shot(page, `${lang}-entry-missing`);
      await group(page, 'ENTREE_MISSING').locator('.group-item').click();
      await expect.poll(() => focusedField(page)).toBe('dateEntree');
      const edit = page.locator('tr.row-edit[data-for="00041"]');
      await edit.locator('[data-field="dateNaissance"]').fill('15/03/1985');
      await edit.locator('[data-field="dateEntree"]').fill('1/3/2020');
      await expect.poll(() => group(page, 'ENTREE_MISSING').count()).toBe(0);
      await expect.poll(() => page.locator('tr[data-matricule="00041"] .badge-fixed').count()).toBe(1);
      await shot(page, `${lang}-entry-date`);
      await expect
        .poll(async () => {
          const file = await fakeClientFile(page);
          return file.clients[0]?.years.find((y) => y.year === 2025)?.corrections.map((c) => `${c.field}=${c.value}`);
        })
        .toEqual(['entree=01/03/2020', 'naissance=15/03/1985']);

      await toExport(page, lang);
      await page.locator('.das-button').click();
      await page.getByText(say(lang, 'dasSavedTitle')).waitFor();
      const detail = (await fakeRecord(page)).written.find((w) => w.path.endsWith('D25S1612345678.TXT'))!;
      const record = Buffer.from(detail.data)
        .toString('latin1')
        .split('\r\n')
        .find((r) => detailField(r, 'nom').startsWith('FERHAT'))!;
      expect([detailField(record, 'dateEntree'), detailField(record, 'dateNaissance')]).toEqual([
        '01032020',
        '15031985',
      ]);
    });
  }
});
