// The complementary declaration from the export step, in Debian's Chromium
// against the production build: a normal declaration saved, two employees
// added to the payroll folder, then a type C pack and DAS pair of exactly
// those two, and their printed summary.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cnasKey, type EmployeeRecord, type Lang, type ScanResult } from '../src/domain';
import { dayText } from '../src/clients/texts';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, steerFake, type FakeConfig } from './support/fake-bridge';
import { fakeClientFile } from './support/fake-clients';
import { demoScan } from './support/scans';
import { serveDist, type DistServer } from './support/server';

const SHOTS = resolve(import.meta.dirname, '../test-results');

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

/** An employee hired in the second half of 2024, with a number whose key is right. */
function hire(matricule: string, nom: string, prenom: string, base: string): EmployeeRecord {
  const quarter = { months: 3, centimes: 7_200_000 };
  return {
    matricule,
    nom,
    prenom,
    nas: `${base}${String(cnasKey(base)).padStart(2, '0')}`,
    naissance: `19${base.slice(0, 2)}-05-12`,
    entree: '2024-07-01',
    sortie: '',
    fonction: 'TECHNICIEN',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: { '2024': [{ months: 0, centimes: 0 }, { months: 0, centimes: 0 }, quarter, quarter] },
  };
}

const HIRES = [hire('90001', 'HADDAD', 'KARIM', '9012345678'), hire('90002', 'MEZIANE', 'SARAH', '9298765432')];

function withHires(scan: ScanResult): ScanResult {
  return { ...scan, employees: [...scan.employees, ...HIRES] };
}

/** Reads the demo folder for 2024 and leaves out the one employee the pack cannot take. */
async function demoReady(page: Page, lang: Lang): Promise<void> {
  await page.getByRole('button', { name: say(lang, 'folderButton') }).click();
  await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
  await page.getByRole('button', { name: '2024', exact: true }).click();
  const search = page.getByRole('searchbox');
  await search.fill('00007');
  await page
    .locator('tr[data-matricule="00007"]')
    .getByRole('button', { name: say(lang, 'exclude') })
    .click();
  await search.fill('');
}

// Written in Arabic letters only, or without the number's key: what holds the demo's DAS pair back (00007 aside).
const DAS_BLOCKERS = ['00004', '00010', '00017', '00020', '00021', '00029', '00031', '00032', '00038', '00040'];

async function leaveOut(page: Page, lang: Lang, matricules: readonly string[]): Promise<void> {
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
const section = (page: Page) => page.locator('section.complementary');
const decoded = (data: number[]) => Buffer.from(data).toString('utf8');

async function printToPdf(page: Page, name: string, lang: Lang): Promise<string> {
  await page.getByRole('button', { name: say(lang, 'complementaryPrintButton') }).click();
  await page.locator('.print-view[data-ready="true"]').waitFor({ state: 'attached' });
  await page.waitForFunction(() => (window as unknown as { __printed: number }).__printed === 1);
  const title = await page.title();
  await page.emulateMedia({ media: 'print' });
  const pdf = resolve(SHOTS, `${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  for (const old of readdirSync(SHOTS).filter((f) => f.startsWith(`${name}-`) && f.endsWith('.png'))) {
    rmSync(resolve(SHOTS, old));
  }
  execFileSync('pdftoppm', ['-r', '70', '-png', pdf, resolve(SHOTS, name)]);
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  await page.locator('.print-view').waitFor({ state: 'detached' });
  return `${title}\n${execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' })}`;
}

describe('complementary declaration', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`holds exactly the employees added since the normal one was saved, as a pack and a DAS pair of type C (${lang})`, async () => {
      const { scan, real } = demoScan();
      expect(real, 'build the scan tool first').toBe(true);
      const page = await openPage({ scan, savePath: '/home/paie/N/pack-normal.quartalopack' }, lang);
      await demoReady(page, lang);
      await toExport(page, lang);

      // Nothing filed yet: not offered, and why.
      await expect.poll(() => section(page).getAttribute('data-state')).toBe('unfiled');
      await expect
        .poll(() => section(page).locator('.why-not').textContent())
        .toBe(say(lang, 'complementaryUnfiled').replace('{annee}', '2024'));
      await shot(page, `${lang}-complementary-unfiled`);

      // The normal declaration saved: it is the one filed, and there is nothing to add.
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();
      await expect.poll(() => section(page).getAttribute('data-state')).toBe('nothing');
      const normal = (await fakeRecord(page)).written.at(-1)!;
      const filed = (await fakeClientFile(page)).clients[0]!.years.find((y) => y.year === 2024)!.filed!;
      expect(filed.kind).toBe('pack');
      expect(filed.files[0]!.path).toBe('/home/paie/N/pack-normal.quartalopack');
      const normalPack = JSON.parse(decoded(normal.data)) as { employees: { nas: string }[] };
      expect(filed.employees.map((e) => e.nas)).toEqual(normalPack.employees.map((e) => e.nas));
      await expect.poll(() => section(page).locator('.complementary-sha').textContent()).toBe(filed.files[0]!.sha256);
      await shot(page, `${lang}-complementary-nothing`);

      // Two employees added to the payroll folder, read again.
      await steerFake(page, { scan: withHires(scan) });
      await page.getByRole('button', { name: new RegExp(say(lang, 'back')) }).click();
      await page.getByRole('button', { name: say(lang, 'rereadFolder') }).click();
      await page.getByRole('searchbox').fill('90002');
      await expect.poll(() => page.locator('tr[data-matricule="90002"]').count()).toBe(1);
      await page.getByRole('searchbox').fill('');
      await toExport(page, lang);
      await expect.poll(() => section(page).getAttribute('data-state')).toBe('offered');
      const rows = section(page).locator('.complementary-rows li');
      await expect.poll(() => rows.count()).toBe(2);
      await expect
        .poll(() =>
          rows.evaluateAll((li) => li.map((l) => [l.querySelector('.tag-number')?.textContent, l.dataset['reason']])),
        )
        .toEqual([
          ['90001', 'added'],
          ['90002', 'added'],
        ]);
      await shot(page, `${lang}-complementary-offered`);
      // A normal save now would replace the filed one: both normal panels say so, and step back for the complementary actions.
      const notices = page.locator('.already-filed');
      await expect.poll(() => notices.count()).toBe(2);
      for (const text of await notices.allTextContents()) {
        expect(text).toContain('2024');
        expect(text).toContain(dayText(filed.at));
        expect(text).toContain(say(lang, 'alreadyFiledNotice').split('{date}')[1]!);
      }
      expect(await page.getByRole('button', { name: say(lang, 'saveButton'), exact: true }).count()).toBe(0);
      const normalAgain = page.getByRole('button', { name: say(lang, 'saveNormalAgain') });
      await expect.poll(() => normalAgain.getAttribute('class')).toBe('btn btn-secondary');
      // The demo's Arabic names hold the normal pair back (its errors stand): no normal DAS button at all here.
      expect(await page.getByRole('button', { name: say(lang, 'dasButton').replace(/\{yy\}/g, '24') }).count()).toBe(0);
      await expect
        .poll(() => page.locator('.das-export .issue-panel, .das-export [data-tone="error"]').count())
        .toBeGreaterThan(0);
      await expect
        .poll(() => page.getByRole('button', { name: say(lang, 'complementaryPackButton') }).getAttribute('class'))
        .toContain('btn-primary');

      // Those whose names the DAS files cannot write left out as well: the normal pair could be
      // written, and is offered only as the secondary action, under the same notice.
      await page.getByRole('button', { name: new RegExp(say(lang, 'back')) }).click();
      await leaveOut(page, lang, DAS_BLOCKERS);
      await toExport(page, lang);
      await expect.poll(() => section(page).getAttribute('data-state')).toBe('offered');
      await expect.poll(() => page.locator('.das-export .already-filed').count()).toBe(1);
      const dasAgain = page.getByRole('button', { name: say(lang, 'dasNormalAgain').replace(/\{yy\}/g, '24') });
      await expect.poll(() => dasAgain.getAttribute('class')).toBe('btn btn-secondary');
      await shot(page, `${lang}-complementary-offered-das`);

      // The type C pack: exactly the two, under a name that says it is complementary.
      await steerFake(page, { savePath: '/home/paie/C/pack-complementaire.quartalopack' });
      await page.getByRole('button', { name: say(lang, 'complementaryPackButton') }).click();
      await page.getByText(say(lang, 'complementaryPackSaved')).waitFor();
      const record = await fakeRecord(page);
      const packDialog = record.calls.filter((c) => c.command === 'dialog:save').at(-1)!;
      expect((packDialog.args['options'] as { defaultPath: string }).defaultPath).toBe(
        '/home/paie/N/DAS-2024-SARL-Atlas-Distribution-Services-1612345678-complementaire.quartalopack',
      );
      const cPack = JSON.parse(decoded(record.written.at(-1)!.data)) as {
        company: { typeDeclaration: string };
        employees: { nom: string; nas: string }[];
      };
      expect(cPack.company.typeDeclaration).toBe('C');
      expect(cPack.employees.map((e) => [e.nom, e.nas])).toEqual(HIRES.map((h) => [h.nom, h.nas]));

      // Its DAS pair: the fund's names, type C in the header, two detail records numbered 1 and 2.
      await steerFake(page, { savePath: '/home/paie/C/D24E1612345678.TXT' });
      await page.getByRole('button', { name: say(lang, 'complementaryDasButton').replace(/\{yy\}/g, '24') }).click();
      await page.getByText(say(lang, 'complementaryDasSaved')).waitFor();
      const written = (await fakeRecord(page)).written;
      const [detail, header] = written.slice(-2);
      expect([detail!.path, header!.path]).toEqual([
        '/home/paie/C/D24S1612345678.TXT',
        '/home/paie/C/D24E1612345678.TXT',
      ]);
      const headerText = decoded(header!.data);
      expect(headerText.slice(10, 11)).toBe('C');
      expect(headerText.slice(210, 216).trim()).toBe('2');
      const records = decoded(detail!.data).split('\r\n');
      expect(records.map((r) => [r.slice(14, 20).trim(), r.slice(32, 57).trim()])).toEqual([
        ['1', 'HADDAD'],
        ['2', 'MEZIANE'],
      ]);
      // Saving the complementary declaration leaves the normal one as the one filed.
      await expect
        .poll(async () => (await fakeClientFile(page)).clients[0]!.years.find((y) => y.year === 2024)!.history.length)
        .toBe(3);
      const year = (await fakeClientFile(page)).clients[0]!.years.find((y) => y.year === 2024)!;
      expect(year.filed!.at).toBe(filed.at);
      expect(year.history.map((h) => [h.kind, h.lines])).toEqual([
        ['pack', normalPack.employees.length],
        ['pack', 2],
        ['das', 2],
      ]);
      await shot(page, `${lang}-complementary-saved`);

      // The printed summary says what it completes.
      const text = await printToPdf(page, `${lang}-complementary-summary`, lang);
      for (const expected of [
        'DAS-2024-SARL-ATLAS-DISTRIBUTION-SERVICES-complementaire-recapitulatif',
        filed.files[0]!.sha256,
        'pack-normal.quartalopack',
        'pack-complementaire.quartalopack',
        'D24S1612345678.TXT',
        'HADDAD',
        'MEZIANE',
      ]) {
        expect(text, expected).toContain(expected);
      }
      if (lang === 'fr') {
        expect(text).toContain('C — complémentaire');
        expect(text).toContain(say('fr', 'printCompletes'));
      }
      // The print is counted with the complementary declaration's own lines.
      await expect
        .poll(async () =>
          (await fakeClientFile(page)).clients[0]!.years.find((y) => y.year === 2024)!.history.map((h) => [
            h.kind,
            h.lines,
          ]),
        )
        .toContainEqual(['print', 2]);
    });
  }
});
