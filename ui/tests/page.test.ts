import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  cnasKey,
  deriveDeclarationLines,
  employerFormFromScan,
  formatCentimes,
  salaryMass,
  validateLines,
  yearAfterScan,
  type Lang,
} from '../src/domain';
import { scanTextIn } from '../src/i18n/scanTexts';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, releaseScan, steerFake, type FakeConfig } from './support/fake-bridge';
import { demoScan, smallScan, twoCompanies } from './support/scans';
import { largeScan } from '../bench/page-data';
import { expectGolden } from './support/golden';
import { serveDist, type DistServer } from './support/server';

const SHOTS = resolve(import.meta.dirname, '../test-results');
const THIS_YEAR = new Date().getFullYear();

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
  if (!context) return;
  for (const page of context.pages()) {
    expect((await fakeRecord(page)).cspViolations, 'content security policy violations').toEqual([]);
  }
  await context.close();
  context = null;
});

async function openPage(config: Partial<FakeConfig>, viewport = { width: 1080, height: 760 }): Promise<Page> {
  context = await browser.newContext({ viewport, locale: 'fr-FR' });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await addFakeBridge(page, config);
  await page.goto(server.url);
  await page.locator('.header').waitFor();
  return page;
}

const langButton = (page: Page, label: 'FR' | 'ع') =>
  page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button', { name: label, exact: true });
const say = (lang: Lang, key: TextKey) => texts[key][lang];

async function shot(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(SHOTS, `${name}.png`), fullPage: true });
}

async function readFolder(page: Page, lang: Lang = 'fr'): Promise<void> {
  await page.getByRole('button', { name: say(lang, 'folderButton') }).click();
  await page.getByRole('heading', { name: say(lang, 'employerHeading') }).waitFor();
}

const row = (page: Page, matricule: string) => page.locator(`tr[data-matricule="${matricule}"]`);
const rowMatricules = (page: Page) =>
  page.locator('tbody tr[data-matricule]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-matricule')));
const text = (page: Page, selector: string) => page.locator(selector).first().textContent();

// The demo folder's declaration for 2024: its employer file is complete, and
// one employee has no number at all, an error; left out, the pack can be saved.
const DEMO_YEAR = '2024';
const DEMO_IN_ERROR = ['00007'];

describe('the road of one declaration', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`reads the demo folder, clears its errors and saves the signed pack (${lang})`, async () => {
      const { scan, real } = demoScan();
      expect(real, 'build the scan tool first').toBe(true);
      const page = await openPage({ scan });
      if (lang === 'ar') await langButton(page, 'ع').click();
      expect(await page.locator('html').getAttribute('dir')).toBe(lang === 'ar' ? 'rtl' : 'ltr');
      await shot(page, `${lang}-1-folder`);

      await readFolder(page, lang);
      const annee = yearAfterScan(scan, THIS_YEAR);
      const lines = deriveDeclarationLines(scan, annee, false, new Set(), new Map());
      const summary = await page.locator('.summary').textContent();
      expect(summary).toContain(`${lines.length} ${say(lang, 'declaredCount')}`);
      expect(summary).toContain(`${formatCentimes(salaryMass(lines))} DA`);
      expect(summary).toContain(`${scan.stats.paiesRecords} ${say(lang, 'slipsRead')}`);
      await shot(page, `${lang}-2-review`);

      // The year and the choices are fixed, so that the saved pack is always the same file.
      await page.getByRole('button', { name: DEMO_YEAR, exact: true }).click();
      const search = page.getByRole('searchbox');
      for (const matricule of DEMO_IN_ERROR) {
        await search.fill(matricule);
        await row(page, matricule).getByRole('button', { name: say(lang, 'exclude') }).click();
      }
      await search.fill('');
      expect(await page.locator('.issue-panel[data-tone="error"]').count()).toBe(0);

      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      await page.getByRole('heading', { name: say(lang, 'exportHeading') }).waitFor();
      await shot(page, `${lang}-3-export`);

      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();
      await shot(page, `${lang}-4-saved`);

      const record = await fakeRecord(page);
      expect(record.calls.map((c) => c.command)).toEqual([
        'dialog:open',
        'scan_pcpaie_folder',
        'dialog:save',
        'write_file_bytes',
      ]);
      expect(record.calls[0]!.args).toEqual({
        options: { directory: true, multiple: false, title: 'Choisir le dossier de paie' },
      });
      expect(record.calls[2]!.args).toEqual({
        options: {
          // In the payroll folder, named after the client and the year.
          defaultPath: expect.stringMatching(
            new RegExp(`^/home/paie/PCPAIE/DOSSIER1/DAS-${DEMO_YEAR}-.+-${scan.company!.matricule}\\.quartalopack$`),
          ),
          filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }],
        },
      });
      expect(record.written).toHaveLength(1);
      expect(record.written[0]!.path).toBe('/home/paie/quartalopack-test.quartalopack');
      expectGolden(record.written[0]!.data, 'pack-demo/quartalopack-2024-1612345678.quartalopack');
    });
  }
});

describe('review step', () => {
  it('locates the employee of an issue, searches in any case and filters the rows in error', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    const errors = page.locator('.issue-panel[data-tone="error"]');
    expect(await errors.locator('.issue-title').textContent()).toBe('À corriger avant de générer');
    expect(await errors.locator('.issue-tag').allTextContents()).toEqual([
      'HADJ Amina · E002',
      'P77',
      'P77',
      'P77',
    ]);

    const toggle = page.getByRole('button', { name: /en erreur/ });
    expect((await toggle.textContent())?.trim()).toBe('2 en erreur');
    await toggle.click();
    expect((await toggle.textContent())?.trim()).toBe('2 en erreur — filtré');
    expect(await rowMatricules(page)).toEqual(['E002', 'P77']);

    await errors.getByRole('button', { name: /Prénom obligatoire/ }).click();
    expect(await page.getByRole('searchbox').inputValue()).toBe('P77');
    expect(await toggle.getAttribute('aria-pressed')).toBe('false');
    expect(await rowMatricules(page)).toEqual(['P77']);

    // An employer error points at nobody: pressing it leaves the table as it is.
    await page.getByLabel('Raison sociale').fill('  ');
    await errors.getByRole('button', { name: /raison sociale est obligatoire/ }).click();
    expect(await page.getByRole('searchbox').inputValue()).toBe('P77');

    for (const typed of ['ab12C', 'AB12C', 'djabri']) {
      await page.getByRole('searchbox').fill(typed);
      expect(await rowMatricules(page)).toEqual(['AB12c']);
    }
    await page.getByRole('searchbox').fill('');
    const warnings = page.locator('.issue-panel[data-tone="warning"]');
    await warnings.getByRole('button', { name: /Trimestre renseigné après un trimestre vide/ }).click();
    await warnings.getByRole('button', { name: /T3 renseigné/ }).click();
    expect(await page.getByRole('searchbox').inputValue()).toBe('AB12c');
    await shot(page, 'fr-review-located');
  });

  it('keeps exclusions and number corrections across a change of year', async () => {
    const scan = smallScan();
    const page = await openPage({ scan });
    await readFolder(page);
    const summary = () => text(page, '.summary .chip');

    expect(await summary()).toBe('6 salariés déclarés');
    await row(page, 'E001').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    expect(await summary()).toBe('5 salariés déclarés');
    expect(await row(page, 'E001').getAttribute('data-look')).toBe('excluded');
    const editor = row(page, 'E002').getByRole('textbox');
    await editor.fill('12 34');
    expect(await editor.inputValue()).toBe('1234');

    await page.getByRole('button', { name: '2023', exact: true }).click();
    expect(await page.getByRole('button', { name: '2023', exact: true }).getAttribute('aria-pressed')).toBe('true');
    // E002 has no pay in 2023, so it is never asked for a number there.
    expect(await row(page, 'E002').getByRole('textbox').count()).toBe(0);
    expect(await row(page, 'E004').getByRole('textbox').inputValue()).toBe('12345');
    expect(await summary()).toBe('2 salariés déclarés');
    expect(await row(page, 'E001').getByRole('button', { name: 'Réinclure dans la déclaration' }).textContent()).toBe('↩');

    await page.getByRole('button', { name: '2024', exact: true }).click();
    expect(await row(page, 'E002').getByRole('textbox').inputValue()).toBe('1234');
    expect(await summary()).toBe('5 salariés déclarés');
    await page.getByRole('button', { name: '1 exclu(s) — rétablir' }).click();
    expect(await summary()).toBe('6 salariés déclarés');
    expect(await page.getByRole('button', { name: /rétablir/ }).count()).toBe(0);

    await page.getByRole('button', { name: /NO_CNAS exclus/ }).click();
    expect(await summary()).toBe('7 salariés déclarés');
    expect(await page.getByRole('button', { name: 'NO_CNAS inclus — cliquer pour exclure' }).count()).toBe(1);
  });

  it('records only the digits of a typed number and gives way once the number is whole', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await page.getByRole('button', { name: '2023', exact: true }).click();
    const kaci = row(page, 'E004').getByRole('textbox');
    await kaci.fill('');
    await kaci.blur();
    expect(await kaci.inputValue()).toBe('12345');

    await page.getByRole('button', { name: '2024', exact: true }).click();
    const hadj = row(page, 'E002').getByRole('textbox');
    await hadj.click();
    await hadj.pressSequentially('90a112-23344');
    expect(await hadj.inputValue()).toBe('9011223344');
    await hadj.press('Tab');
    expect(await row(page, 'E002').getByRole('textbox').count()).toBe(0);
    expect(await row(page, 'E002').locator('.nas-number').textContent()).toBe('9011223344');
    await page.locator('.group-toggle', { hasText: 'NAS sans clé' }).click();
    const warnings = await page.locator('.issue-panel[data-tone="warning"] .group-item').allTextContents();
    expect(warnings.some((w) => w.includes('NAS 9011223344 sans clé') && w.includes('HADJ Amina · E002'))).toBe(true);
    expect(await page.locator('.issue-panel[data-tone="error"] li').allTextContents()).not.toContainEqual(
      expect.stringContaining('E002'),
    );
  });
});

describe('long tables', () => {
  it('shows 80 of 100 employees, counts the rest, and draws the rows scrolled to', async () => {
    const page = await openPage({ scan: largeScan(100) });
    await readFolder(page);
    expect(await text(page, '.more-rows')).toBe('… et 20 autres salariés — utilisez la recherche');
    const scroller = page.locator('.table-scroll');
    await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await row(page, '00080').waitFor();
    expect(await row(page, '00081').count()).toBe(0);
    expect(await row(page, '00001').count()).toBe(0);
    await shot(page, 'fr-review-long');

    await page.getByRole('searchbox').fill('0');
    expect(await page.locator('.more-rows').count()).toBe(0);
    expect(await scroller.evaluate((el) => el.scrollTop)).toBe(0);
    await row(page, '00001').waitFor();
    await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await row(page, '00100').waitFor();

    // A table that first appears with one row still fills its box once it grows.
    await page.getByRole('searchbox').fill('00001');
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await readFolder(page);
    expect(await rowMatricules(page)).toEqual(['00001']);
    await page.getByRole('searchbox').fill('');
    await row(page, '00012').waitFor();

    // Moving down past the last drawn row brings the next ones in; the table is one
    // Tab stop, crossed row by row with the arrow keys.
    await page.getByRole('searchbox').fill('');
    await row(page, '00001').getByRole('button', { name: /Exclure/ }).focus();
    for (let i = 0; i < 40; i += 1) await page.keyboard.press('ArrowDown');
    const focused = await page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-matricule'));
    expect(focused).toBe('00041');
  });
});

describe('folder step', () => {
  it('shows a failed reading in the banner, keeps the path and drops the scan', async () => {
    const page = await openPage({ scan: smallScan(), scanError: 'Dossier illisible : PERS0.DTA introuvable' });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('alert').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('Dossier illisible : PERS0.DTA introuvable');
    expect(await text(page, '.card .path')).toBe('/home/paie/PCPAIE/DOSSIER1');
    await shot(page, 'fr-0-banner');

    await steerFake(page, { scanError: null, holdScan: true });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    const busy = page.getByRole('button', { name: 'Lecture du dossier…' });
    expect(await busy.isDisabled()).toBe(true);
    expect(await page.getByRole('alert').count()).toBe(0);
    await releaseScan(page);
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();

    // A new reading of the same folder keeps the edits to the form and the exclusions.
    await page.getByLabel('Adresse').fill('ailleurs');
    await row(page, 'E008').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await steerFake(page, { holdScan: false });
    await readFolder(page);
    expect(await page.getByLabel('Adresse').inputValue()).toBe('ailleurs');
    expect(await row(page, 'E008').getAttribute('data-look')).toBe('excluded');

    await page.getByRole('button', { name: 'Retour' }).click();
    await steerFake(page, { scanError: { reason: 'refusé' } });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('alert').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('{"reason":"refusé"}');
    expect(await page.getByRole('heading', { name: 'Votre dossier de paie' }).count()).toBe(1);
    expect(await page.locator('.steps li[data-state="current"] .steps-label').textContent()).toBe('Dossier de paie');
  });

  it('does nothing when the folder picker is cancelled', async () => {
    const page = await openPage({ scan: smallScan(), folder: null });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.waitForFunction(() => (window as unknown as { __fake: { calls: unknown[] } }).__fake.calls.length === 1);
    expect(await page.getByRole('alert').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).isEnabled()).toBe(true);
    expect(await page.locator('.card .path').count()).toBe(0);
  });
});

describe('export step', () => {
  it('holds the save back while errors stand, then handles cancel, failure and success', async () => {
    const scan = smallScan();
    const page = await openPage({ scan, savePath: null });
    await readFolder(page);
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    const errors = page.locator('.issue-panel[data-tone="error"]');
    expect(await errors.locator('.issue-title').textContent()).toBe("Corrigez ces erreurs d'abord");
    // Each error takes the user to the employee or the field, as on the review step.
    expect(await errors.getByRole('button').count()).toBe(await errors.locator('li').count());
    expect(await page.getByRole('button', { name: /Enregistrer le pack/ }).count()).toBe(0);
    expect(await text(page, '.export-summary')).toBe('DAS 2024 — 6 salariés, SARL Atlas Démo (3100123456)');
    await shot(page, 'fr-3-export-blocked');

    await page.getByRole('button', { name: '← Retour' }).click();
    await row(page, 'P77').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await row(page, 'E002').getByRole('textbox').fill('901122334451');
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    const save = page.getByRole('button', { name: 'Enregistrer le pack (.quartalopack)' });

    await save.click();
    await page.waitForFunction(() => (window as unknown as { __fake: { calls: unknown[] } }).__fake.calls.length === 3);
    expect(await save.isEnabled()).toBe(true);
    expect((await fakeRecord(page)).written).toEqual([]);

    await steerFake(page, { savePath: '/tmp/pack.quartalopack', writeError: 'Écriture /tmp/pack.quartalopack: Permission non accordée' });
    await save.click();
    await page.getByRole('alert').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('Écriture /tmp/pack.quartalopack: Permission non accordée');
    expect(await save.isEnabled()).toBe(true);

    await steerFake(page, { writeError: null });
    await save.click();
    await page.getByText('Pack enregistré').waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
    expect(await text(page, '.saved-path')).toBe('/tmp/pack.quartalopack');
    const platform = page.getByRole('link', { name: 'https://declaration.nembra.example' });
    expect(await platform.getAttribute('target')).toBe('_blank');
    expect(await platform.getAttribute('rel')).toBe('noreferrer noopener');

    const written = (await fakeRecord(page)).written;
    expect(written).toHaveLength(1);
    // The folder's employer, 2024, P77 excluded and E002's number typed in.
    expectGolden(written[0]!.data, 'pack-small/quartalopack-2024-3100123456.quartalopack');

    // The saved panel outlives a visit to the review step, until an error comes back.
    await page.getByRole('button', { name: '← Retour' }).click();
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    await page.getByText('Pack enregistré').waitFor();
    await page.getByRole('button', { name: '← Retour' }).click();
    await page.getByLabel('N° employeur (matricule)').fill('31001');
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    expect(await errors.locator('li').allTextContents()).toEqual([
      '✕ Le N° employeur (cotisant) doit contenir exactement 10 chiffres.',
    ]);
    expect(await text(page, '.export-summary')).toBe('DAS 2024 — 5 salariés, SARL Atlas Démo (31001)');
  });
});

describe('language', () => {
  it('switches at once, persists, and starts the next run right to left from the first frame', async () => {
    const page = await openPage({ scan: smallScan() });
    expect(await page.locator('html').getAttribute('dir')).toBe('ltr');
    expect(await page.locator('html').getAttribute('lang')).toBe('fr');
    expect(await page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button').allTextContents()).toEqual([
      'FR',
      'ع',
    ]);
    await readFolder(page);
    await langButton(page, 'ع').click();
    expect(await page.locator('html').getAttribute('dir')).toBe('rtl');
    expect(await page.locator('.steps-label').allTextContents()).toEqual(['مجلد الأجور', 'المعاينة', 'التصدير']);
    expect(await page.locator('.issue-panel[data-tone="error"] .issue-title').textContent()).toBe(
      'أخطاء يجب تصحيحها قبل التوليد',
    );
    expect(await page.locator('.issue-panel[data-tone="error"] li').first().textContent()).toContain(
      'رقم الضمان الاجتماعي غير صالح',
    );
    expect(await page.evaluate(() => localStorage.getItem('quartalo-lang'))).toBe('ar');

    // Pressing the language already in force writes nothing.
    await page.evaluate(() => {
      const w = window as unknown as { __writes: number };
      w.__writes = 0;
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        w.__writes += 1;
        original.call(this, key, value);
      };
    });
    await langButton(page, 'ع').click();
    expect(await page.evaluate(() => (window as unknown as { __writes: number }).__writes)).toBe(0);

    await page.reload();
    await page.locator('.header').waitFor();
    const record = await fakeRecord(page);
    expect(record.dirWhenBodyAppeared).toBe('rtl');
    expect(record.langWhenBodyAppeared).toBe('ar');
    expect(await page.getByRole('heading', { name: 'مجلد الأجور الخاص بك' }).count()).toBe(1);

    for (const stored of ['AR', 'fr', 'x']) {
      await page.evaluate((v) => localStorage.setItem('quartalo-lang', v), stored);
      await page.reload();
      await page.locator('.header').waitFor();
      expect((await fakeRecord(page)).dirWhenBodyAppeared).toBeNull();
      expect(await page.locator('html').getAttribute('dir')).toBe('ltr');
      expect(await page.locator('html').getAttribute('lang')).toBe('fr');
    }
  });

  it('mirrors the arrows and keeps numbers left to right in Arabic', async () => {
    const page = await openPage({ scan: smallScan() });
    await langButton(page, 'ع').click();
    await readFolder(page, 'ar');
    const arrow = page.locator('.nav-row .btn-primary .arrow');
    expect(await arrow.evaluate((el) => getComputedStyle(el).transform)).toBe('matrix(-1, 0, 0, 1, 0, 0)');
    for (const selector of ['.summary b', '.col-quarter span', '.issue-tag', 'input[name="matriculeEmployeur"]']) {
      expect(await page.locator(selector).first().evaluate((el) => getComputedStyle(el).direction), selector).toBe('ltr');
    }
    expect(await page.locator('.card h2').first().evaluate((el) => getComputedStyle(el).direction)).toBe('rtl');
  });
});

describe('frame', () => {
  it('is usable from the keyboard with a visible focus ring', async () => {
    const page = await openPage({ scan: smallScan() });
    const reached: string[] = [];
    for (let i = 0; i < 6; i += 1) {
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        return { text: el.textContent?.trim() ?? '', outline: getComputedStyle(el).outlineStyle };
      });
      expect(focused.outline, focused.text).not.toBe('none');
      reached.push(focused.text);
      if (focused.text === 'Choisir le dossier de paie…') break;
    }
    expect(reached).toContain('FR');
    expect(reached.at(-1)).toBe('Choisir le dossier de paie…');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
  });

  it('hides the step indicator below 48rem and the offline badge below 40rem', async () => {
    for (const [width, steps, badge] of [
      [1000, true, true],
      [700, false, true],
      [600, false, false],
    ] as const) {
      const page = await openPage({ scan: smallScan() }, { width, height: 800 });
      expect(await page.locator('.steps').isVisible(), `steps at ${width}`).toBe(steps);
      expect(await page.locator('.offline-badge').isVisible(), `badge at ${width}`).toBe(badge);
      if (width === 600) {
        await readFolder(page);
        await shot(page, 'fr-review-narrow');
      }
      await context?.close();
      context = null;
    }
  });

  it('links to the maker with its drawn wordmark, in a new window without referrer', async () => {
    const page = await openPage({ scan: smallScan() });
    expect(await page.title()).toBe('Quartalo — Nembra');
    const links = page.locator('a[href="https://nembra.example"]');
    expect(await links.count()).toBe(2);
    for (const link of await links.all()) {
      expect(await link.getAttribute('target')).toBe('_blank');
      expect(await link.getAttribute('rel')).toBe('noreferrer noopener');
      expect(await link.getByRole('img', { name: 'Nembra' }).evaluate((el) => el.getBoundingClientRect().height)).toBe(12);
    }
  });
});

/** Makes the small folder exportable: P77 out, a number for E002. */
async function clearSmallErrors(page: Page, lang: Lang): Promise<void> {
  await row(page, 'P77').getByRole('button', { name: say(lang, 'exclude') }).click();
  await row(page, 'E002').getByRole('textbox').fill('901122334451');
}

const focusedMatricule = (page: Page) =>
  page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-matricule') ?? document.activeElement?.closest('tr')?.getAttribute('data-for'));
const focusedField = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-field') ?? document.activeElement?.getAttribute('name'));

describe('choices that belong to their folder', () => {
  const clients = twoCompanies();
  it.skipIf(clients === null)('starts a different folder afresh and keeps the same folder’s choices (fr, ar)', async () => {
    const { a, b } = clients!;
    const page = await openPage({ scan: a, folder: '/clients/A' });
    await readFolder(page);
    // In A: a number typed for 00007, 00041 left out, a search and the warnings filter on.
    await page.getByRole('searchbox').fill('00007');
    await row(page, '00007').getByRole('textbox').fill('901122334451');
    await page.getByRole('searchbox').fill('00041');
    await row(page, '00041').getByRole('button', { name: /Exclure/ }).click();
    await page.getByLabel('Adresse').fill('adresse corrigée');
    await page.getByRole('button', { name: /avec avertissement/ }).click();

    // The same folder read again keeps all of it.
    await page.getByRole('button', { name: 'Relire le dossier' }).first().click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    expect(await page.getByLabel('Adresse').inputValue()).toBe('adresse corrigée');
    expect(await page.getByRole('button', { name: '1 exclu(s) — rétablir' }).count()).toBe(1);

    // B's 00007 and 00041 are other people: nothing of A applies to them.
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await steerFake(page, { scan: b, folder: '/clients/B' });
    await readFolder(page);
    expect(await page.getByRole('searchbox').inputValue()).toBe('');
    expect(await page.getByLabel('Adresse').inputValue()).toBe(employerFormFromScan(b).adresse);
    expect(await page.getByRole('button', { name: /rétablir/ }).count()).toBe(0);
    expect(await row(page, '00007').getByRole('textbox').inputValue()).toBe('');
    const tags = await page.locator('.issue-panel[data-tone="error"] .issue-tag').allTextContents();
    expect(tags.some((tag) => tag.endsWith('· 00007'))).toBe(true);
    expect(tags.some((tag) => tag.endsWith('· 00041'))).toBe(true);
    expect(await page.getByRole('button', { name: /avec avertissement/ }).getAttribute('aria-pressed')).toBe('false');
    await shot(page, 'fr-9-second-folder');
    await langButton(page, 'ع').click();
    await shot(page, 'ar-9-second-folder');
  });
});

describe('a truthful save', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`offers the save again, saying so, as soon as the declaration differs from the file (${lang})`, async () => {
      const scan = smallScan();
      const page = await openPage({ scan, savePath: '/home/paie/a.quartalopack' });
      if (lang === 'ar') await langButton(page, 'ع').click();
      await readFolder(page, lang);
      await clearSmallErrors(page, lang);
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();

      // One employee less is another declaration: the file no longer matches.
      await page.getByRole('button', { name: say(lang, 'back') }).click();
      await row(page, 'E008').getByRole('button', { name: say(lang, 'exclude') }).click();
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      expect(await page.getByText(say(lang, 'savedTitle')).count()).toBe(0);
      expect(await text(page, '.changed-note')).toContain('/home/paie/a.quartalopack');
      await shot(page, `${lang}-9-save-changed`);

      // So is another year; back to the year and the employees saved, the file is the declaration again.
      await page.getByRole('button', { name: say(lang, 'back') }).click();
      await row(page, 'E008').getByRole('button', { name: say(lang, 'reinclude') }).click();
      await page.getByRole('button', { name: '2023', exact: true }).click();
      expect(await page.locator('.year-pill').textContent()).toBe('DAS 2023');
      await page.getByRole('button', { name: '2024', exact: true }).click();
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();

      // Saving under another name is always there.
      await steerFake(page, { savePath: '/home/paie/b.quartalopack' });
      await page.getByRole('button', { name: say(lang, 'saveAgain') }).click();
      await page.getByText('/home/paie/b.quartalopack').waitFor();
      const written = (await fakeRecord(page)).written;
      expect(written.map((w) => w.path)).toEqual(['/home/paie/a.quartalopack', '/home/paie/b.quartalopack']);
      expect(written[1]!.data).toEqual(written[0]!.data);
    });
  }
});

describe('every warning in sight', () => {
  it('groups all warnings by kind, opens a kind to its employees, marks and filters the rows', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan });
    await readFolder(page);
    const annee = yearAfterScan(scan, THIS_YEAR);
    const lines = deriveDeclarationLines(scan, annee, false, new Set(), new Map());
    const warnings = validateLines(lines, annee).filter((i) => i.severity === 'warning');
    const panel = page.locator('#warnings-panel');
    const toggles = panel.locator('.group-toggle');
    const codes = [...new Set(warnings.map((w) => w.code))];
    expect(await toggles.count()).toBe(codes.length);
    const nonLatin = warnings.filter((w) => w.code === 'NAME_NON_LATIN');
    const employees = new Set(nonLatin.map((w) => w.rowHint)).size;
    const title = `⚠ Nom/Prénom contient des caractères hors latin — ${employees} salariés`;
    expect((await toggles.allTextContents()).map((t) => t.replace(/^▸\s*/, ''))).toContain(title);

    // Opened, the kind lists every one of its warnings, each with its employee.
    const toggle = panel.getByRole('button', { name: title.slice(2) });
    await toggle.click();
    expect(await toggle.getAttribute('aria-expanded')).toBe('true');
    const items = panel.locator('.group-item');
    expect(await panel.locator('.group-items').evaluate((el) => el.scrollHeight)).toBe(nonLatin.length * 28);
    await shot(page, 'fr-9-warning-groups');

    // An item locates its employee and puts the focus on the field to mend.
    const first = nonLatin[0]!;
    const employee = scan.employees[first.rowHint! - 1]!;
    await items.first().click();
    expect(await page.getByRole('searchbox').inputValue()).toBe(employee.matricule);
    expect(await focusedField(page)).toBe(first.field);

    // The rows with a warning are marked, and the table filters on them.
    await page.getByRole('searchbox').fill('');
    const warned = new Set(warnings.map((w) => w.rowHint! - 1));
    const filter = page.getByRole('button', { name: /avec avertissement/ });
    expect((await filter.textContent())?.trim()).toBe(`${warned.size} avec avertissement`);
    await filter.click();
    const shown = await rowMatricules(page);
    expect(shown).toEqual([...warned].sort((x, y) => x - y).map((i) => scan.employees[i]!.matricule).slice(0, shown.length));
    expect(await page.locator('tbody tr[data-warn]').count()).toBe(await page.locator('tbody tr[data-matricule]').count());

    // The export step counts them and leads back to them.
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    expect(await text(page, '.export-warnings')).toContain(`${warnings.length} avertissement(s) sur ${warned.size} salarié(s)`);
    await page.getByRole('button', { name: 'Revoir les avertissements' }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Avertissements');
  });

  it('opens a group of thousands of warnings at once, drawing only what is in view', async () => {
    const scan = largeScan(3000);
    for (const [i, e] of scan.employees.entries()) if (i % 3 !== 0 && e.nas.length === 12) e.nas = e.nas.slice(0, 10);
    const page = await openPage({ scan });
    await readFolder(page);
    const toggle = page.locator('.group-toggle', { hasText: 'NAS sans clé' });
    const count = Number(/— (\d+) salariés/.exec((await toggle.textContent()) ?? '')?.[1]);
    expect(count).toBeGreaterThan(1900);
    await toggle.click();
    const drawn = await page.locator('.group-item').count();
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(60);
    // The keyboard reaches the last one through the drawn window.
    await page.locator('.group-item').first().focus();
    await page.keyboard.press('End');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-at'))).toBe(String(count - 1));
  });
});

describe('corrections made in place', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`adds a key in one press, types a name and a birth date, shows and undoes corrections (${lang})`, async () => {
      const scan = smallScan();
      const page = await openPage({ scan });
      if (lang === 'ar') await langButton(page, 'ع').click();
      await readFolder(page, lang);
      const p77 = row(page, 'P77');
      const key = String(cnasKey('8807070707')).padStart(2, '0');
      await p77.locator('[data-cell="key"]').click();
      expect(await p77.locator('.nas-number').textContent()).toBe(`8807070707${key}`);
      const mark = p77.locator('.badge', { hasText: say(lang, 'correctedBadge') });
      expect(await mark.getAttribute('title')).toContain('8807070707');

      // Name and birth date, typed in the row; the errors they raised go away.
      await p77.getByRole('button', { name: new RegExp(say(lang, 'correctRow')) }).click();
      const edit = page.locator('tr.row-edit[data-for="P77"]');
      await edit.locator('[data-field="nom"]').fill('AMRANI');
      await edit.locator('[data-field="prenom"]').fill('Walid');
      await edit.locator('[data-field="dateNaissance"]').fill('07/07/1988');
      await shot(page, `${lang}-9-corrections`);
      const errors = await page.locator('.issue-panel[data-tone="error"] li').allTextContents();
      expect(errors.some((e) => e.includes('P77'))).toBe(false);

      // Any number can be edited, a wrong one retyped, and each correction undone.
      await row(page, 'E001').locator('[data-cell="edit"]').click();
      const editor = row(page, 'E001').getByRole('textbox');
      await editor.fill('851234567830');
      await editor.blur();
      expect(await row(page, 'E001').locator('.nas-number').textContent()).toBe('851234567830');
      await row(page, 'E001').locator('[data-cell="restore"]').click();
      expect(await row(page, 'E001').locator('.nas-number').textContent()).toBe('851234567826');
      await edit.locator('[data-cell="restore"]').first().click();
      expect(await edit.locator('[data-field="nom"]').inputValue()).toBe('');
      await edit.locator('[data-field="nom"]').fill('AMRANI');

      // The corrections reach the pack; the excluded employee is listed with its salary.
      await row(page, 'E002').getByRole('textbox').fill('901122334451');
      await row(page, 'E005').getByRole('button', { name: say(lang, 'exclude') }).click();
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      // E005 excluded by hand, E003 marked NO_CNAS: 366000.00 each.
      expect(await text(page, '.left-out summary')).toContain('732000.00');
      await page.locator('.left-out summary').click();
      expect(await page.locator('.left-out li').allTextContents()).toEqual([
        `SAIDI Yacine · E003 ${say(lang, 'leftOutNoCnas')} 366000.00 DA`,
        `OULD ALI Mourad · E005 ${say(lang, 'leftOutExcluded')} 366000.00 DA`,
      ]);
      await shot(page, `${lang}-9-export-left-out`);
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();
      const bytes = (await fakeRecord(page)).written[0]!.data;
      const pack = JSON.parse(new TextDecoder().decode(new Uint8Array(bytes))) as { employees: { nom: string; prenom: string; nas: string; dateNaissance: string }[] };
      expect(pack.employees.find((e) => e.nom === 'AMRANI')).toMatchObject({ prenom: 'Walid', nas: `8807070707${key}`, dateNaissance: '1988-07-07' });
    });
  }
});

describe('nothing leaves silently, the year meant, the minimum wage of the year', () => {
  it('tells who a non-positive year leaves out, opens on the newest past year and holds old years to their SNMG', async () => {
    const scan = smallScan();
    const quarter = (months: number, centimes: number) => ({ months, centimes });
    scan.years = [THIS_YEAR + 74, ...scan.years, 2019];
    scan.employees[0]!.years['2019'] = [quarter(3, 5_700_000), quarter(3, 5_700_000), quarter(3, 5_700_000), quarter(3, 5_700_000)];
    scan.employees[7]!.years['2024'] = [quarter(0, 0), quarter(2, -200_000), quarter(0, 0), quarter(0, 0)];
    const page = await openPage({ scan });
    await readFolder(page);
    expect(await page.getByRole('button', { name: '2024', exact: true }).getAttribute('aria-pressed')).toBe('true');
    const toggle = page.locator('.group-toggle', { hasText: 'Non déclarés' });
    await toggle.click();
    expect(await text(page, '#warnings-panel .group-items')).toContain('MEZIANE Rania · E008');
    expect(await text(page, '#warnings-panel .group-items')).toContain('T2 : 2m · -2000.00 DA');

    // 19,000 DA a month was above the 18,000 DA of 2019, below the 20,000 DA of 2025.
    await page.getByRole('button', { name: '2019', exact: true }).click();
    expect(await page.locator('.group-toggle', { hasText: 'SNMG' }).count()).toBe(0);
  });
});

describe('forms and steps that guide', () => {
  it('marks and focuses employer fields in error, and names the blanks in a number', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    expect(await page.getByText('Centre payeur', { exact: true }).count()).toBe(1);
    const matricule = page.getByLabel('N° employeur (matricule)');
    await matricule.fill('31 00123456');
    await page.getByRole('searchbox').focus();
    expect(await matricule.getAttribute('aria-invalid')).toBe('true');
    expect(await matricule.evaluate((el) => getComputedStyle(el).borderColor)).toBe('rgb(220, 38, 38)');
    expect(await text(page, '.field-note')).toBe('Seuls les chiffres comptent : retirez les espaces.');
    await page.getByRole('searchbox').focus();
    await page.locator('.issue-panel[data-tone="error"]').getByRole('button', { name: /N° employeur/ }).click();
    expect(await focusedField(page)).toBe('matriculeEmployeur');
    await matricule.fill('3100123456');
    expect(await matricule.getAttribute('aria-invalid')).toBe(null);
  });

  it('moves the focus to each new step, undoes a change of folder, and locates from the export step', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Employeur');
    expect(await text(page, '.year-pill')).toBe('DAS 2024');

    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Votre dossier de paie');
    await steerFake(page, { folder: null });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();

    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Exporter le pack');
    expect(await page.locator('.steps li').nth(1).getAttribute('data-state')).toBe('blocked');
    await page.locator('.issue-panel[data-tone="error"]').getByRole('button', { name: /Prénom obligatoire/ }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    expect([await focusedMatricule(page), await focusedField(page)]).toEqual(['P77', 'prenom']);
  });

  it('says why it cannot continue, sorts, totals, and crosses the review in few Tabs', async () => {
    const scan = smallScan();
    scan.years = [2022, ...scan.years];
    const page = await openPage({ scan });
    await readFolder(page);
    await page.getByRole('button', { name: '2022', exact: true }).click();
    const go = page.getByRole('button', { name: /Continuer vers l'export/ });
    expect(await go.isDisabled()).toBe(true);
    expect(await text(page, '#continue-why-not')).toBe('Aucun salarié déclaré en 2022.');
    expect(await go.getAttribute('aria-describedby')).toBe('continue-why-not');
    await page.getByRole('button', { name: '2024', exact: true }).click();

    const header = page.locator('th', { has: page.getByRole('button', { name: /T1/ }) });
    await header.getByRole('button').click();
    await header.getByRole('button').click();
    expect(await header.getAttribute('aria-sort')).toBe('descending');
    expect((await rowMatricules(page)).slice(0, 2)).toEqual(['E001', 'E003']);
    await page.locator('th', { has: page.getByRole('button', { name: /Nom \/ Prénom/ }) }).getByRole('button').click();
    expect((await rowMatricules(page)).slice(0, 3)).toEqual(['E001', 'AB12c', 'E002']);
    const lines = deriveDeclarationLines(scan, 2024, false, new Set(), new Map());
    expect(await page.locator('tfoot .col-quarter').first().textContent()).toBe(
      formatCentimes(lines.reduce((sum, l) => sum + l.t1SalaireCent, 0)),
    );

    // From the search box to the continue button: the table and each list are one stop.
    await page.getByRole('searchbox').focus();
    let tabs = 0;
    while (tabs < 40) {
      await page.keyboard.press('Tab');
      tabs += 1;
      if ((await page.evaluate(() => document.activeElement?.textContent)) ?.includes("Continuer vers l'export")) break;
    }
    expect(tabs).toBeLessThan(25);
  });

  for (const lang of ['fr', 'ar'] as const) {
    it(`fits 860 × 600 without sideways scrolling, the table using the window's height (${lang})`, async () => {
      const { scan } = demoScan();
      const page = await openPage({ scan }, { width: 860, height: 600 });
      if (lang === 'ar') await langButton(page, 'ع').click();
      await readFolder(page, lang);
      const widths = await page.evaluate(() => {
        const box = document.querySelector('.table-scroll')!;
        return [document.documentElement.scrollWidth, document.documentElement.clientWidth, box.scrollWidth, box.clientWidth];
      });
      expect(widths[0]).toBe(widths[1]);
      expect(widths[2]).toBe(widths[3]);
      await shot(page, `${lang}-9-review-860`);
      const small = await page.locator('.table-scroll').evaluate((el) => el.getBoundingClientRect().height);
      await page.setViewportSize({ width: 860, height: 900 });
      await page.waitForFunction((h) => document.querySelector('.table-scroll')!.getBoundingClientRect().height > h + 200, small);
    });
  }
});

describe('mixed directions and scan texts', () => {
  // For every employee tag: the name's box ends where the matricule begins, left to right.
  const tagOrder = (page: Page) =>
    page.locator('.issue-tag').evaluateAll((tags) =>
      tags
        .filter((tag) => tag.querySelector('bdi'))
        .map((tag) => {
          const name = tag.querySelector('bdi')!;
          const range = document.createRange();
          range.selectNodeContents(tag);
          range.setStartAfter(name);
          return {
            name: name.textContent ?? '',
            nameEnd: name.getBoundingClientRect().right,
            numberStart: range.getBoundingClientRect().left,
          };
        }),
    );

  it('shows an Arabic name and a Latin name the same way in the tags, in both languages', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan });
    await readFolder(page);
    for (const lang of ['fr', 'ar'] as const) {
      if (lang === 'ar') await langButton(page, 'ع').click();
      const tags = await tagOrder(page);
      expect(tags.some((t) => /[\u0600-\u06ff]/.test(t.name)), 'a tag with an Arabic name').toBe(true);
      for (const tag of tags) expect(tag.nameEnd, tag.name).toBeLessThanOrEqual(tag.numberStart + 0.5);
      await shot(page, `${lang}-1-tags`);
    }
  });

  it('cuts a long Latin job title at its end in Arabic, and lines titles up with their column', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan });
    await readFolder(page);
    await langButton(page, 'ع').click();
    const titles = page.locator('td.col-fonction > span');

    // Latin and Arabic titles that fit all start at the column's right edge.
    const rightEdges = await titles.evaluateAll((spans) =>
      spans
        .filter((span) => span.scrollWidth <= span.clientWidth)
        .map((span) => {
          const range = document.createRange();
          range.selectNodeContents(span);
          return Math.round(range.getBoundingClientRect().right);
        }),
    );
    expect(rightEdges.length).toBeGreaterThan(1);
    expect(new Set(rightEdges).size, `right edges ${rightEdges.join(', ')}`).toBe(1);

    const long = scan.employees.find((e) => /^[A-Z]/.test(e.fonction) && e.fonction.length > 24);
    expect(long, 'a long Latin job title in the demo').toBeDefined();
    await page.getByRole('searchbox').fill(long!.matricule);
    await row(page, long!.matricule).waitFor();
    const cut = await row(page, long!.matricule)
      .locator('td.col-fonction > span')
      .evaluate((span) => {
        const range = document.createRange();
        range.setStart(span.firstChild!, 0);
        range.setEnd(span.firstChild!, 1);
        const box = span.getBoundingClientRect();
        const first = range.getBoundingClientRect();
        return {
          overflows: span.scrollWidth > span.clientWidth,
          firstInside: first.left >= box.left - 0.5 && first.right <= box.right + 0.5,
        };
      });
    expect(cut).toEqual({ overflows: true, firstInside: true });
    await shot(page, 'ar-2-job-title-cut');
  });

  it('shows the scan warnings and a failure naming its table in the interface language', async () => {
    const { scan } = demoScan();
    const page = await openPage({ scan, scanError: 'PERS0.DTA: Cannot read header: unexpected end of file' });
    await page.getByRole('button', { name: say('fr', 'folderButton') }).click();
    const banner = page.getByRole('alert');
    await banner.waitFor();
    expect(await banner.textContent()).toBe('PERS0.DTA : en-tête illisible (fin de fichier inattendue)');
    await langButton(page, 'ع').click();
    expect(await banner.textContent()).toBe('PERS0.DTA: ترويسة الجدول غير مقروءة (نهاية غير متوقعة للملف)');
    await shot(page, 'ar-0-banner-table');

    await steerFake(page, { scanError: null });
    await readFolder(page, 'ar');
    const shown = await page.locator('.scan-warnings li').allTextContents();
    expect(shown).toEqual(scan.warnings.map((w) => `⚠ ${scanTextIn('ar', w)}`));
    expect(shown.some((line) => /[\u0600-\u06ff]/.test(line))).toBe(scan.warnings.length > 0);
    await shot(page, 'ar-1-scan-warnings');
    await langButton(page, 'FR').click();
    expect(await page.locator('.scan-warnings li').allTextContents()).toEqual(scan.warnings.map((w) => `⚠ ${w}`));
  });
});
