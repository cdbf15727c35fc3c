import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  cnasKey,
  crossCheckIssues,
  NO_DAC,
  deriveDeclarationLines,
  employerFormFromScan,
  counted,
  formatAmount,
  salaryMass,
  validateLines,
  yearAfterScan,
  type Lang,
} from '../src/domain';
import { scanTextIn } from '../src/i18n/scanTexts';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, releaseScan, steerFake, type FakeConfig } from './support/fake-bridge';
import { demoScan, smallScan, twoCompanies, unknownPayeesScan } from './support/scans';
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
    await expect
      .poll(async () => (await fakeRecord(page)).cspViolations, { message: 'content security policy violations' })
      .toEqual([]);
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
      await expect.poll(() => page.locator('html').getAttribute('dir')).toBe(lang === 'ar' ? 'rtl' : 'ltr');
      await shot(page, `${lang}-1-folder`);

      await readFolder(page, lang);
      const annee = yearAfterScan(scan, THIS_YEAR);
      const lines = deriveDeclarationLines(scan, annee, false, new Set(), new Map());
      const summary = () => page.locator('.summary').textContent();
      await expect.poll(summary).toContain(counted(lines.length, 'declared', lang));
      await expect
        .poll(summary)
        .toContain(`${formatAmount(salaryMass(lines), lang)}\u00a0${say(lang, 'currencyUnit')}`);
      await expect.poll(summary).toContain(counted(scan.stats.paiesRecords, 'slip', lang));
      await shot(page, `${lang}-2-review`);

      // The year and the choices are fixed, so that the saved pack is always the same file.
      await page.getByRole('button', { name: DEMO_YEAR, exact: true }).click();
      const search = page.getByRole('searchbox');
      for (const matricule of DEMO_IN_ERROR) {
        await search.fill(matricule);
        await row(page, matricule)
          .getByRole('button', { name: say(lang, 'exclude') })
          .click();
      }
      await search.fill('');
      await expect.poll(() => page.locator('.issue-panel[data-tone="error"]').count()).toBe(0);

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
        options: {
          directory: true,
          multiple: false,
          title: lang === 'ar' ? 'اختيار مجلد الأجور' : 'Choisir le dossier de paie',
          language: lang,
        },
      });
      expect(record.calls[2]!.args).toEqual({
        options: {
          // In the payroll folder, named after the client and the year.
          defaultPath: expect.stringMatching(
            new RegExp(`^/home/paie/PCPAIE/DOSSIER1/DAS-${DEMO_YEAR}-.+-${scan.company!.matricule}\\.quartalopack$`),
          ),
          filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }],
          language: lang,
        },
      });
      // Told at start, then again when the language switch was used.
      expect(record.dialogLanguages.at(-1)).toBe(lang);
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
    await expect.poll(() => errors.locator('.issue-title').textContent()).toBe('À corriger avant de générer');
    await expect
      .poll(() => errors.locator('.issue-tag').allTextContents())
      .toEqual(['HADJ Amina · E002', 'P77', 'P77', 'P77']);

    const toggle = page.getByRole('button', { name: /en erreur/ });
    await expect.poll(async () => (await toggle.textContent())?.trim()).toBe('2 en erreur');
    await toggle.click();
    await expect.poll(async () => (await toggle.textContent())?.trim()).toBe('2 en erreur — filtré');
    await expect.poll(() => rowMatricules(page)).toEqual(['E002', 'P77']);

    await errors.getByRole('button', { name: /Prénom obligatoire/ }).click();
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('P77');
    await expect.poll(() => toggle.getAttribute('aria-pressed')).toBe('false');
    await expect.poll(() => rowMatricules(page)).toEqual(['P77']);

    // An employer error points at nobody: pressing it leaves the table as it is.
    await page.getByLabel('Raison sociale').fill('  ');
    await errors.getByRole('button', { name: /raison sociale est obligatoire/ }).click();
    // The focus goes to the field once the page has drawn; typing in the search before then would lose keys to it.
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('field-raisonSociale');
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('P77');

    for (const typed of ['ab12C', 'AB12C', 'djabri']) {
      await page.getByRole('searchbox').fill(typed);
      await expect.poll(() => rowMatricules(page)).toEqual(['AB12c']);
    }
    await page.getByRole('searchbox').fill('');
    const warnings = page.locator('.issue-panel[data-tone="warning"]');
    await warnings.getByRole('button', { name: /Trimestre renseigné après un trimestre vide/ }).click();
    await warnings.getByRole('button', { name: /T3 renseigné/ }).click();
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('AB12c');
    await shot(page, 'fr-review-located');
  });

  it('keeps exclusions and number corrections across a change of year', async () => {
    const scan = smallScan();
    const page = await openPage({ scan });
    await readFolder(page);
    const summary = () => text(page, '.summary .chip');

    await expect.poll(() => summary()).toBe('6 salariés déclarés');
    await row(page, 'E001').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await expect.poll(() => summary()).toBe('5 salariés déclarés');
    await expect.poll(() => row(page, 'E001').getAttribute('data-look')).toBe('excluded');
    const editor = row(page, 'E002').getByRole('textbox');
    await editor.fill('12 34');
    await expect.poll(() => editor.inputValue()).toBe('1234');

    await page.getByRole('button', { name: '2023', exact: true }).click();
    await expect
      .poll(() => page.getByRole('button', { name: '2023', exact: true }).getAttribute('aria-pressed'))
      .toBe('true');
    // E002 has no pay in 2023, so it is never asked for a number there.
    await expect.poll(() => row(page, 'E002').getByRole('textbox').count()).toBe(0);
    await expect.poll(() => row(page, 'E004').getByRole('textbox').inputValue()).toBe('12345');
    await expect.poll(() => summary()).toBe('2 salariés déclarés');
    await expect
      .poll(() => row(page, 'E001').getByRole('button', { name: 'Réinclure dans la déclaration' }).textContent())
      .toBe('↩');

    await page.getByRole('button', { name: '2024', exact: true }).click();
    await expect.poll(() => row(page, 'E002').getByRole('textbox').inputValue()).toBe('1234');
    await expect.poll(() => summary()).toBe('5 salariés déclarés');
    await page.getByRole('button', { name: '1 exclu — rétablir' }).click();
    await expect.poll(() => summary()).toBe('6 salariés déclarés');
    await expect.poll(() => page.getByRole('button', { name: /rétablir/ }).count()).toBe(0);

    await page.getByRole('button', { name: /NO_CNAS exclus/ }).click();
    await expect.poll(() => summary()).toBe('7 salariés déclarés');
    await expect
      .poll(() => page.getByRole('button', { name: 'NO_CNAS inclus — cliquer pour exclure' }).count())
      .toBe(1);
  });

  it('records only the digits of a typed number and gives way once the number is whole', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await page.getByRole('button', { name: '2023', exact: true }).click();
    const kaci = row(page, 'E004').getByRole('textbox');
    await kaci.fill('');
    await kaci.blur();
    await expect.poll(() => kaci.inputValue()).toBe('12345');

    await page.getByRole('button', { name: '2024', exact: true }).click();
    const hadj = row(page, 'E002').getByRole('textbox');
    await hadj.click();
    await hadj.pressSequentially('90a112-23344');
    await expect.poll(() => hadj.inputValue()).toBe('9011223344');
    await hadj.press('Tab');
    await expect.poll(() => row(page, 'E002').getByRole('textbox').count()).toBe(0);
    await expect.poll(() => row(page, 'E002').locator('.nas-number').textContent()).toBe('9011223344');
    await page.locator('.group-toggle', { hasText: 'NAS sans clé' }).click();
    const warnings = () => page.locator('.issue-panel[data-tone="warning"] .group-item').allTextContents();
    await expect
      .poll(async () =>
        (await warnings()).some((w) => w.includes('NAS 9011223344 sans clé') && w.includes('HADJ Amina · E002')),
      )
      .toBe(true);
    await expect
      .poll(() => page.locator('.issue-panel[data-tone="error"] li').allTextContents())
      .not.toContainEqual(expect.stringContaining('E002'));
  });
});

describe('long tables', () => {
  it('lists every employee, draws only the rows scrolled to, and says when a search finds nobody', async () => {
    const page = await openPage({ scan: largeScan(500) });
    await readFolder(page);
    const scroller = page.locator('.table-scroll');
    await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await row(page, '00500').waitFor();
    await expect.poll(() => row(page, '00001').count()).toBe(0);
    await expect.poll(() => page.locator('tbody tr[data-matricule]').count()).toBeLessThan(40);
    await shot(page, 'fr-review-long');

    await page.getByRole('searchbox').fill('personne');
    await expect.poll(() => text(page, '.no-match')).toBe('Aucun salarié ne correspond à « personne ».');
    await page.getByRole('searchbox').fill('0');
    await expect.poll(() => page.locator('.no-match').count()).toBe(0);
    await expect.poll(() => scroller.evaluate((el) => el.scrollTop)).toBe(0);
    await row(page, '00001').waitFor();
    await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await row(page, '00500').waitFor();

    // A table that first appears with one row still fills its box once it grows.
    await page.getByRole('searchbox').fill('00001');
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await readFolder(page);
    await expect.poll(() => rowMatricules(page)).toEqual(['00001']);
    await page.getByRole('searchbox').fill('');
    await row(page, '00012').waitFor();

    // Moving down past the last drawn row brings the next ones in; the table is one
    // Tab stop, crossed row by row with the arrow keys.
    await page.getByRole('searchbox').fill('');
    await row(page, '00001')
      .getByRole('button', { name: /Exclure/ })
      .focus();
    for (let i = 0; i < 40; i += 1) await page.keyboard.press('ArrowDown');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-matricule')))
      .toBe('00041');
  });
});

describe('folder step', () => {
  it('shows a failed reading in the banner, keeps the path and drops the scan', async () => {
    const page = await openPage({ scan: smallScan(), scanError: 'Dossier illisible : PERS0.DTA introuvable' });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('alert').waitFor();
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Dossier illisible : PERS0.DTA introuvable');
    await expect.poll(() => text(page, '.card .path')).toBe('/home/paie/PCPAIE/DOSSIER1');
    await shot(page, 'fr-0-banner');

    await steerFake(page, { scanError: null, holdScan: true });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    const busy = page.getByRole('button', { name: 'Lecture du dossier…' });
    await expect.poll(() => busy.isDisabled()).toBe(true);
    await expect.poll(() => page.getByRole('alert').count()).toBe(0);
    await releaseScan(page);
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();

    // A new reading of the same folder keeps the edits to the form and the exclusions.
    await page.getByLabel('Adresse').fill('ailleurs');
    await row(page, 'E008').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await steerFake(page, { holdScan: false });
    await readFolder(page);
    await expect.poll(() => page.getByLabel('Adresse').inputValue()).toBe('ailleurs');
    await expect.poll(() => row(page, 'E008').getAttribute('data-look')).toBe('excluded');

    await page.getByRole('button', { name: 'Retour' }).click();
    await steerFake(page, { scanError: { reason: 'refusé' } });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('alert').waitFor();
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('{"reason":"refusé"}');
    await expect.poll(() => page.getByRole('heading', { name: 'Votre dossier de paie' }).count()).toBe(1);
    await expect
      .poll(() => page.locator('.steps li[data-state="current"] .steps-label').textContent())
      .toBe('Dossier de paie');
  });

  it('does nothing when the folder picker is cancelled', async () => {
    const page = await openPage({ scan: smallScan(), folder: null });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.waitForFunction(() => (window as unknown as { __fake: { calls: unknown[] } }).__fake.calls.length === 1);
    await expect.poll(() => page.getByRole('alert').count()).toBe(0);
    await expect.poll(() => page.getByRole('button', { name: 'Choisir le dossier de paie…' }).isEnabled()).toBe(true);
    await expect.poll(() => page.locator('.card .path').count()).toBe(0);
  });
});

describe('export step', () => {
  it('holds the save back while errors stand, then handles cancel, failure and success', async () => {
    const scan = smallScan();
    const page = await openPage({ scan, savePath: null });
    await readFolder(page);
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    const errors = page.locator('.issue-panel[data-tone="error"]');
    await expect.poll(() => errors.locator('.issue-title').textContent()).toBe("Corrigez ces erreurs d'abord");
    // Each error takes the user to the employee or the field, as on the review step.
    await expect.poll(() => errors.getByRole('button').count()).toBe(await errors.locator('li').count());
    await expect.poll(() => page.getByRole('button', { name: /Enregistrer le pack/ }).count()).toBe(0);
    await expect.poll(() => text(page, '.export-summary')).toBe('DAS 2024 — 6 salariés, SARL Atlas Démo (3100123456)');
    await shot(page, 'fr-3-export-blocked');

    await page.getByRole('button', { name: '← Retour' }).click();
    await row(page, 'P77').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await row(page, 'E002').getByRole('textbox').fill('901122334451');
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    const save = page.getByRole('button', { name: 'Enregistrer le pack (.quartalopack)' });

    await save.click();
    await page.waitForFunction(() => (window as unknown as { __fake: { calls: unknown[] } }).__fake.calls.length === 3);
    await expect.poll(() => save.isEnabled()).toBe(true);
    await expect.poll(async () => (await fakeRecord(page)).written).toEqual([]);

    await steerFake(page, {
      savePath: '/tmp/pack.quartalopack',
      writeError: 'Écriture /tmp/pack.quartalopack: Permission non accordée',
    });
    await save.click();
    await page.getByRole('alert').waitFor();
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe('Écriture /tmp/pack.quartalopack: Permission non accordée');
    await expect.poll(() => save.isEnabled()).toBe(true);

    await steerFake(page, { writeError: null });
    await save.click();
    await page.getByText('Pack enregistré').waitFor();
    await expect.poll(() => page.getByRole('alert').count()).toBe(0);
    await expect.poll(() => text(page, '.saved-path')).toBe('/tmp/pack.quartalopack');
    const platform = page.getByRole('link', { name: 'https://declaration.nembra.example' });
    await expect.poll(() => platform.getAttribute('target')).toBe('_blank');
    await expect.poll(() => platform.getAttribute('rel')).toBe('noreferrer noopener');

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
    await expect
      .poll(() => errors.locator('.group-toggle').allTextContents())
      .toEqual(['▸ ✕ N° employeur à 10 chiffres']);
    await expect
      .poll(() => errors.locator('.group-item').allTextContents())
      .toEqual(['Le N° employeur (cotisant) doit contenir exactement 10 chiffres.']);
    await expect.poll(() => text(page, '.export-summary')).toBe('DAS 2024 — 5 salariés, SARL Atlas Démo (31001)');
  });
});

describe('language', () => {
  it('switches at once, persists, and starts the next run right to left from the first frame', async () => {
    const page = await openPage({ scan: smallScan() });
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('ltr');
    await expect.poll(() => page.locator('html').getAttribute('lang')).toBe('fr');
    await expect
      .poll(() => page.getByRole('group', { name: 'Langue / اللغة' }).getByRole('button').allTextContents())
      .toEqual(['FR', 'ع']);
    await readFolder(page);
    await langButton(page, 'ع').click();
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('rtl');
    await expect
      .poll(() => page.locator('.steps-label').allTextContents())
      .toEqual(['مجلد الأجور', 'المعاينة', 'التصدير']);
    await expect
      .poll(() => page.locator('.issue-panel[data-tone="error"] .issue-title').textContent())
      .toBe('أخطاء يجب تصحيحها قبل التوليد');
    await expect
      .poll(() => page.locator('.issue-panel[data-tone="error"] li').first().textContent())
      .toContain('رقم الضمان الاجتماعي غير صالح');
    await expect.poll(() => page.evaluate(() => localStorage.getItem('quartalo-lang'))).toBe('ar');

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
    await expect.poll(() => page.evaluate(() => (window as unknown as { __writes: number }).__writes)).toBe(0);

    await page.reload();
    await page.locator('.header').waitFor();
    await expect.poll(async () => (await fakeRecord(page)).dirWhenBodyAppeared).toBe('rtl');
    await expect.poll(async () => (await fakeRecord(page)).langWhenBodyAppeared).toBe('ar');
    await expect.poll(() => page.getByRole('heading', { name: 'مجلد الأجور الخاص بك' }).count()).toBe(1);

    for (const stored of ['AR', 'fr', 'x']) {
      await page.evaluate((v) => localStorage.setItem('quartalo-lang', v), stored);
      await page.reload();
      await page.locator('.header').waitFor();
      await expect.poll(async () => (await fakeRecord(page)).dirWhenBodyAppeared).toBeNull();
      await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('ltr');
      await expect.poll(() => page.locator('html').getAttribute('lang')).toBe('fr');
    }
  });

  it('mirrors the arrows and keeps numbers left to right in Arabic', async () => {
    const page = await openPage({ scan: smallScan() });
    await langButton(page, 'ع').click();
    await readFolder(page, 'ar');
    const arrow = page.locator('.nav-row .btn-primary .arrow');
    await expect.poll(() => arrow.evaluate((el) => getComputedStyle(el).transform)).toBe('matrix(-1, 0, 0, 1, 0, 0)');
    for (const selector of [
      '.summary b',
      '.col-quarter [dir="ltr"]',
      '.issue-tag',
      'input[name="matriculeEmployeur"]',
    ]) {
      await expect
        .poll(
          () =>
            page
              .locator(selector)
              .first()
              .evaluate((el) => getComputedStyle(el).direction),
          { message: selector },
        )
        .toBe('ltr');
    }
    await expect
      .poll(() =>
        page
          .locator('.card h2')
          .first()
          .evaluate((el) => getComputedStyle(el).direction),
      )
      .toBe('rtl');
  });
});

describe('frame', () => {
  it('is usable from the keyboard with a visible focus ring', async () => {
    const page = await openPage({ scan: smallScan() });
    const reached: string[] = [];
    const focusedNow = () =>
      page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        return { text: el.textContent?.trim() ?? '', outline: getComputedStyle(el).outlineStyle };
      });
    for (let i = 0; i < 6; i += 1) {
      const before = (await focusedNow()).text;
      await page.keyboard.press('Tab');
      await expect.poll(async () => (await focusedNow()).text).not.toBe(before);
      const focused = await focusedNow();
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
      await expect.poll(() => page.locator('.steps').isVisible(), { message: `steps at ${width}` }).toBe(steps);
      await expect.poll(() => page.locator('.offline-badge').isVisible(), { message: `badge at ${width}` }).toBe(badge);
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
    await expect.poll(() => page.title()).toBe('Quartalo — Nembra');
    const links = page.locator('a[href="https://nembra.example"]');
    await expect.poll(() => links.count()).toBe(2);
    for (const link of await links.all()) {
      await expect.poll(() => link.getAttribute('target')).toBe('_blank');
      await expect.poll(() => link.getAttribute('rel')).toBe('noreferrer noopener');
      await expect
        .poll(() => link.getByRole('img', { name: 'Nembra' }).evaluate((el) => el.getBoundingClientRect().height))
        .toBe(12);
    }
  });
});

/** Makes the small folder exportable: P77 out, a number for E002. */
async function clearSmallErrors(page: Page, lang: Lang): Promise<void> {
  await row(page, 'P77')
    .getByRole('button', { name: say(lang, 'exclude') })
    .click();
  await row(page, 'E002').getByRole('textbox').fill('901122334451');
}

const focusedMatricule = (page: Page) =>
  page.evaluate(
    () =>
      document.activeElement?.closest('tr')?.getAttribute('data-matricule') ??
      document.activeElement?.closest('tr')?.getAttribute('data-for'),
  );
const focusedField = (page: Page) =>
  page.evaluate(
    () => document.activeElement?.getAttribute('data-field') ?? document.activeElement?.getAttribute('name'),
  );

describe('choices that belong to their folder', () => {
  const clients = twoCompanies();
  it.skipIf(clients === null)(
    'starts a different folder afresh and keeps the same folder’s choices (fr, ar)',
    async () => {
      const { a, b } = clients!;
      const page = await openPage({ scan: a, folder: '/clients/A' });
      await readFolder(page);
      // In A: a number typed for 00007, 00041 left out, a search and the warnings filter on.
      await page.getByRole('searchbox').fill('00007');
      await row(page, '00007').getByRole('textbox').fill('901122334451');
      await page.getByRole('searchbox').fill('00041');
      await row(page, '00041')
        .getByRole('button', { name: /Exclure/ })
        .click();
      await page.getByLabel('Adresse').fill('adresse corrigée');
      await page.getByRole('button', { name: /avec avertissement/ }).click();

      // The same folder read again keeps all of it.
      await page.getByRole('button', { name: 'Relire le dossier' }).first().click();
      await page.getByRole('heading', { name: 'Employeur' }).waitFor();
      await expect.poll(() => page.getByLabel('Adresse').inputValue()).toBe('adresse corrigée');
      await expect.poll(() => page.getByRole('button', { name: '1 exclu — rétablir' }).count()).toBe(1);

      // B's 00007 and 00041 are other people: nothing of A applies to them.
      await page.getByRole('button', { name: 'Changer de dossier' }).click();
      await steerFake(page, { scan: b, folder: '/clients/B' });
      await readFolder(page);
      await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('');
      await expect.poll(() => page.getByLabel('Adresse').inputValue()).toBe(employerFormFromScan(b).adresse);
      await expect.poll(() => page.getByRole('button', { name: /rétablir/ }).count()).toBe(0);
      await expect.poll(() => row(page, '00007').getByRole('textbox').inputValue()).toBe('');
      const tags = () => page.locator('.issue-panel[data-tone="error"] .issue-tag').allTextContents();
      await expect.poll(async () => (await tags()).some((tag) => tag.endsWith('· 00007'))).toBe(true);
      await expect.poll(async () => (await tags()).some((tag) => tag.endsWith('· 00041'))).toBe(true);
      await expect
        .poll(() => page.getByRole('button', { name: /avec avertissement/ }).getAttribute('aria-pressed'))
        .toBe('false');
      await shot(page, 'fr-9-second-folder');
      await langButton(page, 'ع').click();
      await shot(page, 'ar-9-second-folder');
    },
  );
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
      await row(page, 'E008')
        .getByRole('button', { name: say(lang, 'exclude') })
        .click();
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      await expect.poll(() => page.getByText(say(lang, 'savedTitle')).count()).toBe(0);
      await expect.poll(() => text(page, '.changed-note')).toContain('/home/paie/a.quartalopack');
      await shot(page, `${lang}-9-save-changed`);

      // So is another year; back to the year and the employees saved, the file is the declaration again.
      await page.getByRole('button', { name: say(lang, 'back') }).click();
      await row(page, 'E008')
        .getByRole('button', { name: say(lang, 'reinclude') })
        .click();
      await page.getByRole('button', { name: '2023', exact: true }).click();
      await expect.poll(() => page.locator('.year-pill').textContent()).toBe('DAS 2023');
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
    // The cross-checks warn with the rules: here an employee known only from the pay records has no entry date.
    const previous = scan.years.includes(annee - 1)
      ? {
          year: annee - 1,
          lines: deriveDeclarationLines(scan, annee - 1, false, new Set(), new Map()),
          fromFolder: true,
        }
      : null;
    const warnings = [
      ...validateLines(lines, annee).filter((i) => i.severity === 'warning'),
      ...crossCheckIssues(lines, annee, previous, NO_DAC),
    ];
    expect(warnings.some((w) => w.code === 'ENTREE_MISSING')).toBe(true);
    const panel = page.locator('#warnings-panel');
    const toggles = panel.locator('.group-toggle');
    const codes = [...new Set(warnings.map((w) => w.code))];
    await expect.poll(() => toggles.count()).toBe(codes.length);
    const nonLatin = warnings.filter((w) => w.code === 'NAME_NON_LATIN');
    const employees = new Set(nonLatin.map((w) => w.rowHint)).size;
    const title = `⚠ Nom/Prénom contient des caractères hors latin — ${employees} salariés`;
    await expect
      .poll(async () => (await toggles.allTextContents()).map((t) => t.replace(/^▸\s*/, '')))
      .toContain(title);

    // Opened, the kind lists every one of its warnings, each with its employee.
    const toggle = panel.getByRole('button', { name: title.slice(2) });
    await toggle.click();
    await expect.poll(() => toggle.getAttribute('aria-expanded')).toBe('true');
    const items = panel.locator('.group-item');
    await expect.poll(() => panel.locator('.group-items').evaluate((el) => el.scrollHeight)).toBe(nonLatin.length * 28);
    await shot(page, 'fr-9-warning-groups');

    // An item locates its employee and puts the focus on the field to mend.
    const first = nonLatin[0]!;
    const employee = scan.employees[first.rowHint! - 1]!;
    await items.first().click();
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe(employee.matricule);
    await expect.poll(() => focusedField(page)).toBe(first.field);

    // The rows with a warning are marked, and the table filters on them.
    await page.getByRole('searchbox').fill('');
    const warned = new Set(warnings.map((w) => w.rowHint! - 1));
    const filter = page.getByRole('button', { name: /avec avertissement/ });
    await expect.poll(async () => (await filter.textContent())?.trim()).toBe(`${warned.size} avec avertissement`);
    await filter.click();
    const expected = [...warned].sort((x, y) => x - y).map((i) => scan.employees[i]!.matricule);
    await expect
      .poll(async () => {
        const shown = await rowMatricules(page);
        return shown.length > 0 && JSON.stringify(shown) === JSON.stringify(expected.slice(0, shown.length));
      })
      .toBe(true);
    await expect
      .poll(
        async () =>
          (await page.locator('tbody tr[data-warn]').count()) ===
          (await page.locator('tbody tr[data-matricule]').count()),
      )
      .toBe(true);

    // The export step counts them and leads back to them.
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    await expect
      .poll(() => text(page, '.export-warnings'))
      .toContain(`${counted(warnings.length, 'warning', 'fr')} sur ${counted(warned.size, 'employee', 'fr')}`);
    await page.getByRole('button', { name: 'Revoir les avertissements' }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Avertissements');
  });

  it('opens a group of thousands of warnings at once, drawing only what is in view', async () => {
    const scan = largeScan(3000);
    for (const [i, e] of scan.employees.entries()) if (i % 3 !== 0 && e.nas.length === 12) e.nas = e.nas.slice(0, 10);
    const page = await openPage({ scan });
    await readFolder(page);
    const toggle = page.locator('.group-toggle', { hasText: 'NAS sans clé' });
    const countOf = async () => Number(/— (\d+) salariés/.exec((await toggle.textContent()) ?? '')?.[1]);
    await expect.poll(countOf).toBeGreaterThan(1900);
    const count = await countOf();
    await toggle.click();
    const items = page.locator('#warnings-panel .group-item');
    await expect.poll(() => items.count()).toBeGreaterThan(5);
    await expect.poll(() => items.count()).toBeLessThan(60);
    // The keyboard reaches the last one through the drawn window.
    await items.first().focus();
    await page.keyboard.press('End');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.closest('[data-at]')?.getAttribute('data-at')))
      .toBe(String(count - 1));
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
      await expect.poll(() => p77.locator('.nas-number').textContent()).toBe(`8807070707${key}`);
      const mark = p77.locator('.badge', { hasText: say(lang, 'correctedBadge') });
      await expect.poll(() => mark.getAttribute('title')).toContain('8807070707');

      // Name and birth date, typed in the row; the errors they raised go away. The button names
      // all the row opens: the names and the dates, the entry date among them.
      const opens = { fr: 'Corriger nom, prénom et dates', ar: 'تصحيح اللقب والاسم والتواريخ' }[lang];
      await p77.getByRole('button', { name: `${opens} — ` }).click();
      const edit = page.locator('tr.row-edit[data-for="P77"]');
      await edit.locator('[data-field="nom"]').fill('AMRANI');
      await edit.locator('[data-field="prenom"]').fill('Walid');
      await edit.locator('[data-field="dateNaissance"]').fill('07/07/1988');
      await shot(page, `${lang}-9-corrections`);
      const errors = () => page.locator('.issue-panel[data-tone="error"] li').allTextContents();
      await expect.poll(async () => (await errors()).some((e) => e.includes('P77'))).toBe(false);

      // Any number can be edited, a wrong one retyped, and each correction undone.
      await row(page, 'E001').locator('[data-cell="edit"]').click();
      const editor = row(page, 'E001').getByRole('textbox');
      await editor.fill('851234567830');
      await editor.blur();
      await expect.poll(() => row(page, 'E001').locator('.nas-number').textContent()).toBe('851234567830');
      await row(page, 'E001').locator('[data-cell="restore"]').click();
      await expect.poll(() => row(page, 'E001').locator('.nas-number').textContent()).toBe('851234567826');
      await edit.locator('[data-cell="restore"]').first().click();
      await expect.poll(() => edit.locator('[data-field="nom"]').inputValue()).toBe('');
      await edit.locator('[data-field="nom"]').fill('AMRANI');

      // The corrections reach the pack; the excluded employee is listed with its salary.
      await row(page, 'E002').getByRole('textbox').fill('901122334451');
      await row(page, 'E005')
        .getByRole('button', { name: say(lang, 'exclude') })
        .click();
      await page.getByRole('button', { name: say(lang, 'continueExport') }).click();
      // E005 excluded by hand, E003 marked NO_CNAS: 366 000,00 each.
      await expect.poll(() => text(page, '.left-out summary')).toContain(formatAmount(73_200_000, lang));
      await page.locator('.left-out summary').click();
      await expect
        .poll(() => page.locator('.left-out li').allTextContents())
        .toEqual([
          `SAIDI Yacine · E003 ${say(lang, 'leftOutNoCnas')} ${formatAmount(36_600_000, lang)}\u00a0${say(lang, 'currencyUnit')}`,
          `OULD ALI Mourad · E005 ${say(lang, 'leftOutExcluded')} ${formatAmount(36_600_000, lang)}\u00a0${say(lang, 'currencyUnit')}`,
        ]);
      await shot(page, `${lang}-9-export-left-out`);
      await page.getByRole('button', { name: say(lang, 'saveButton') }).click();
      await page.getByText(say(lang, 'savedTitle')).waitFor();
      const bytes = (await fakeRecord(page)).written[0]!.data;
      const pack = JSON.parse(new TextDecoder().decode(new Uint8Array(bytes))) as {
        employees: { nom: string; prenom: string; nas: string; dateNaissance: string }[];
      };
      expect(pack.employees.find((e) => e.nom === 'AMRANI')).toMatchObject({
        prenom: 'Walid',
        nas: `8807070707${key}`,
        dateNaissance: '1988-07-07',
      });
    });
  }
});

describe('nothing leaves silently, the year meant, the minimum wage of the year', () => {
  it('tells who a non-positive year leaves out, opens on the newest past year and holds old years to their SNMG', async () => {
    const scan = smallScan();
    const quarter = (months: number, centimes: number) => ({ months, centimes });
    scan.years = [THIS_YEAR + 74, ...scan.years, 2019];
    scan.employees[0]!.years['2019'] = [
      quarter(3, 5_700_000),
      quarter(3, 5_700_000),
      quarter(3, 5_700_000),
      quarter(3, 5_700_000),
    ];
    scan.employees[7]!.years['2024'] = [quarter(0, 0), quarter(2, -200_000), quarter(0, 0), quarter(0, 0)];
    const page = await openPage({ scan });
    await readFolder(page);
    await expect
      .poll(() => page.getByRole('button', { name: '2024', exact: true }).getAttribute('aria-pressed'))
      .toBe('true');
    const toggle = page.locator('.group-toggle', { hasText: 'Non déclarés' });
    await toggle.click();
    await expect.poll(() => text(page, '#warnings-panel .group-items')).toContain('MEZIANE Rania · E008');
    await expect.poll(() => text(page, '#warnings-panel .group-items')).toContain('T2 : 2m · -2\u202f000,00\u00a0DA');

    // 19,000 DA a month was above the 18,000 DA of 2019, below the 20,000 DA of 2025.
    await page.getByRole('button', { name: '2019', exact: true }).click();
    await expect.poll(() => page.locator('.group-toggle', { hasText: 'SNMG' }).count()).toBe(0);
  });
});

describe('forms and steps that guide', () => {
  it('marks and focuses employer fields in error, and names the blanks in a number', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await expect.poll(() => page.getByText('Centre payeur', { exact: true }).count()).toBe(1);
    const matricule = page.getByLabel('N° employeur (matricule)');
    await matricule.fill('31 00123456');
    await page.getByRole('searchbox').focus();
    await expect.poll(() => matricule.getAttribute('aria-invalid')).toBe('true');
    await expect.poll(() => matricule.evaluate((el) => getComputedStyle(el).borderColor)).toBe('rgb(220, 38, 38)');
    await expect.poll(() => text(page, '.field-note')).toBe('Seuls les chiffres comptent : retirez les espaces.');
    await page.getByRole('searchbox').focus();
    await page.locator('.issue-panel[data-tone="error"] .group-item', { hasText: 'N° employeur' }).click();
    await expect.poll(() => focusedField(page)).toBe('matriculeEmployeur');
    await matricule.fill('3100123456');
    await expect.poll(() => matricule.getAttribute('aria-invalid')).toBe(null);
  });

  it('moves the focus to each new step, undoes a change of folder, and locates from the export step', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Employeur');
    await expect.poll(() => text(page, '.year-pill')).toBe('DAS 2024');

    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Votre dossier de paie');
    await steerFake(page, { folder: null });
    await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();

    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Exporter le pack');
    await expect.poll(() => page.locator('.steps li').nth(1).getAttribute('data-state')).toBe('blocked');
    await page
      .locator('.issue-panel[data-tone="error"]')
      .getByRole('button', { name: /Prénom obligatoire/ })
      .click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    await expect.poll(async () => [await focusedMatricule(page), await focusedField(page)]).toEqual(['P77', 'prenom']);
  });

  it('says why it cannot continue, sorts, totals, and crosses the review in few Tabs', async () => {
    const scan = smallScan();
    scan.years = [2022, ...scan.years];
    const page = await openPage({ scan });
    await readFolder(page);
    await page.getByRole('button', { name: '2022', exact: true }).click();
    const go = page.getByRole('button', { name: /Continuer vers l'export/ });
    await expect.poll(() => go.isDisabled()).toBe(true);
    await expect.poll(() => text(page, '#continue-why-not')).toBe('Aucun salarié déclaré en 2022.');
    await expect.poll(() => go.getAttribute('aria-describedby')).toBe('continue-why-not');
    await page.getByRole('button', { name: '2024', exact: true }).click();

    const header = page.locator('th', { has: page.getByRole('button', { name: /T1/ }) });
    await header.getByRole('button').click();
    await header.getByRole('button').click();
    await expect.poll(() => header.getAttribute('aria-sort')).toBe('descending');
    await expect.poll(async () => (await rowMatricules(page)).slice(0, 2)).toEqual(['E001', 'E003']);
    await page
      .locator('th', { has: page.getByRole('button', { name: /Nom \/ Prénom/ }) })
      .getByRole('button')
      .click();
    await expect.poll(async () => (await rowMatricules(page)).slice(0, 3)).toEqual(['E001', 'AB12c', 'E002']);
    const lines = deriveDeclarationLines(scan, 2024, false, new Set(), new Map());
    await expect
      .poll(() => page.locator('tfoot .col-quarter').first().textContent())
      .toBe(
        formatAmount(
          lines.reduce((sum, l) => sum + l.t1SalaireCent, 0),
          'fr',
        ),
      );

    // From the search box to the continue button: the table and each list are one stop.
    await page.getByRole('searchbox').focus();
    let tabs = 0;
    while (tabs < 40) {
      await page.keyboard.press('Tab');
      tabs += 1;
      if ((await page.evaluate(() => document.activeElement?.textContent))?.includes("Continuer vers l'export")) break;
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
        return [
          document.documentElement.scrollWidth,
          document.documentElement.clientWidth,
          box.scrollWidth,
          box.clientWidth,
        ];
      });
      expect(widths[0]).toBe(widths[1]);
      expect(widths[2]).toBe(widths[3]);
      await shot(page, `${lang}-9-review-860`);
      const small = await page.locator('.table-scroll').evaluate((el) => el.getBoundingClientRect().height);
      await page.setViewportSize({ width: 860, height: 900 });
      await page.waitForFunction(
        (h) => document.querySelector('.table-scroll')!.getBoundingClientRect().height > h + 200,
        small,
      );
    });
  }
});

describe('mixed directions and scan texts', () => {
  // For every employee tag: the name's box ends where the matricule begins, left to right.
  const tagOrder = (page: Page) =>
    page.locator('.issue-tag').evaluateAll((tags) =>
      tags
        .filter((tag) => tag.querySelector('.tag-name'))
        .map((tag) => {
          const name = tag.querySelector('.tag-name')!;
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
      expect(
        tags.some((t) => /[\u0600-\u06ff]/.test(t.name)),
        'a tag with an Arabic name',
      ).toBe(true);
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
    await expect.poll(() => banner.textContent()).toBe('PERS0.DTA : en-tête illisible (fin de fichier inattendue)');
    await langButton(page, 'ع').click();
    await expect.poll(() => banner.textContent()).toBe('PERS0.DTA: ترويسة الجدول غير مقروءة (نهاية غير متوقعة للملف)');
    await shot(page, 'ar-0-banner-table');

    await steerFake(page, { scanError: null });
    await readFolder(page, 'ar');
    const shown = () => page.locator('.scan-warnings li').allTextContents();
    await expect.poll(shown).toEqual(scan.warnings.map((w) => `⚠ ${scanTextIn('ar', w)}`));
    await expect
      .poll(async () => (await shown()).some((line) => /[\u0600-\u06ff]/.test(line)))
      .toBe(scan.warnings.length > 0);
    await shot(page, 'ar-1-scan-warnings');
    await langButton(page, 'FR').click();
    await expect
      .poll(() => page.locator('.scan-warnings li').allTextContents())
      .toEqual(scan.warnings.map((w) => `⚠ ${w}`));
  });
});

describe('a folder that cannot freeze the page', () => {
  it('reviews 20,000 payees unknown to the employee file, drawing only a window of each list', async () => {
    const scan = unknownPayeesScan(20_000);
    const page = await openPage({ scan });
    const started = Date.now();
    await readFolder(page);
    await page.locator('.issue-panel[data-tone="error"] .group-item').first().waitFor();
    const ms = Date.now() - started;
    const errors = page.locator('.issue-panel[data-tone="error"]');
    // Every kind is there with its count, each of the 20,000 employees counted once per kind.
    await expect
      .poll(() => errors.locator('.group-toggle').allTextContents())
      .toContain('▸ ✕ Nom ou prénom manquant — 20000 salariés');
    const drawn = await page.evaluate(() => ({
      items: document.querySelectorAll('li:not(.spacer)').length,
      rows: document.querySelectorAll('tbody tr[data-matricule]').length,
    }));
    console.log(
      `20,000 unknown payees: review on screen ${ms} ms after the folder button; ${drawn.items} list items and ${drawn.rows} rows drawn`,
    );
    expect(drawn.items).toBeLessThan(200);
    expect(drawn.rows).toBeLessThan(60);

    // The last employee is in the table, and a search narrows to them at once.
    await page.getByRole('searchbox').fill('20000');
    await expect.poll(() => rowMatricules(page)).toEqual(['20000']);
  });
});

describe('identifiers drawn as they are', () => {
  it('isolates a matricule holding direction controls and writes the controls out', async () => {
    const scan = smallScan();
    const p77 = scan.employees.find((e) => e.matricule === 'P77')!;
    p77.matricule = '\u202E1234';
    p77.nas = '88\u200F07070707';
    const page = await openPage({ scan });
    await readFolder(page);
    const tags = page.locator('.issue-panel[data-tone="error"] .issue-tag');
    await expect.poll(() => tags.allTextContents()).toContain('[U+202E]1234');
    // Drawn left to right in its own box: "1" stands left of "4".
    const order = await tags
      .filter({ hasText: '[U+202E]1234' })
      .first()
      .evaluate((tag) => {
        const text = tag.querySelector('.tag-number')!.firstChild!;
        const at = (i: number) => {
          const range = document.createRange();
          range.setStart(text, i);
          range.setEnd(text, i + 1);
          return range.getBoundingClientRect().left;
        };
        const s = text.textContent!;
        return at(s.indexOf('1')) < at(s.indexOf('4'));
      });
    expect(order).toBe(true);
    await expect.poll(() => row(page, '\u202E1234').locator('.nas-editor').inputValue()).toBe('88[U+200F]07070707');
  });
});

describe('the rough edges of the review', () => {
  it('types a new number into a cleared field, Tabs from Nom to Prénom, reads 1/3/1980 and keeps group order', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    const groups = () => page.locator('#warnings-panel .group-toggle').allTextContents();
    await expect.poll(async () => (await groups()).length).toBeGreaterThan(1);
    const order = (await groups()).map((g) => g.replace(/ — .*/, ''));

    // Cleared, the field stays empty: the digits typed are the whole number.
    await page.getByRole('button', { name: '2023', exact: true }).click();
    const kaci = row(page, 'E004').getByRole('textbox');
    await kaci.fill('');
    await expect.poll(() => kaci.inputValue()).toBe('');
    await kaci.pressSequentially('9011');
    await expect.poll(() => kaci.inputValue()).toBe('9011');
    await page.getByRole('button', { name: '2024', exact: true }).click();

    // The undo beside a typed name is not a Tab stop between the fields.
    await row(page, 'P77')
      .getByRole('button', { name: /Corriger nom, prénom et dates/ })
      .click();
    const edit = page.locator('tr.row-edit[data-for="P77"]');
    const nom = edit.locator('[data-field="nom"]');
    await nom.fill('AMRANI');
    await expect.poll(() => edit.locator('[data-cell="restore"]').count()).toBe(1);
    await nom.press('Tab');
    await expect.poll(() => focusedField(page)).toBe('prenom');
    await nom.press('Escape');
    await expect.poll(() => nom.inputValue()).toBe('');
    await nom.fill('AMRANI');

    // A warning tag shows the name as typed.
    const naissance = edit.locator('[data-field="dateNaissance"]');
    await naissance.fill('1/3/1980');
    await expect.poll(() => naissance.inputValue()).toBe('1/3/1980');
    await expect
      .poll(() => page.locator('.issue-panel[data-tone="error"] .group-item').allTextContents())
      .not.toContainEqual(expect.stringMatching(/P77.*naissance/i));
    await naissance.blur();
    await expect.poll(() => naissance.inputValue()).toBe('01/03/1980');
    // The kinds still there keep the order they had before anything was typed.
    await expect
      .poll(async () => {
        const now = (await groups()).map((g) => g.replace(/ — .*/, '')).filter((g) => order.includes(g));
        return JSON.stringify(now) === JSON.stringify(order.filter((g) => now.includes(g)));
      })
      .toBe(true);
  });

  it('names both employees of a number declared twice, with the number as typed', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await row(page, 'E002').getByRole('textbox').fill('851234567826');
    const toggle = page.locator('#warnings-panel .group-toggle', { hasText: 'NAS déclaré deux fois' });
    await toggle.click();
    await expect
      .poll(() => page.locator('#warnings-panel li[data-code="NAS_DUPLICATE"] .group-item').allTextContents())
      .toEqual(['HADJ Amina · E002 N° SS 851234567826 déjà déclaré pour BENALI Karim · E001']);
  });

  it('says where the year chips would be that the folder holds no pay record', async () => {
    const scan = smallScan();
    scan.years = [];
    for (const e of scan.employees) e.years = {};
    const page = await openPage({ scan });
    await readFolder(page);
    await expect
      .poll(() => text(page, '#year-chips'))
      .toBe('Aucun bulletin de paie dans ce dossier : aucune année à déclarer.');
  });

  it('keeps the review when the folder read again is no longer there, and says so', async () => {
    const page = await openPage({ scan: smallScan() });
    await readFolder(page);
    await page.getByLabel('Adresse').fill('ailleurs');
    await steerFake(page, {
      scanError: 'Cannot open /home/paie/PCPAIE/DOSSIER1: No such file or directory (os error 2)',
    });
    await page.getByRole('button', { name: 'Relire le dossier' }).first().click();
    await expect.poll(() => page.getByRole('alert').textContent()).toContain('injoignable');
    await expect.poll(() => page.getByRole('alert').textContent()).toContain('/home/paie/PCPAIE/DOSSIER1');
    await expect.poll(() => page.getByLabel('Adresse').inputValue()).toBe('ailleurs');
    await expect.poll(() => page.getByRole('heading', { name: 'Employeur' }).count()).toBe(1);
    await shot(page, 'fr-review-unreachable');
  });
});
