import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  buildPack,
  deriveDeclarationLines,
  employerFormFromScan,
  formatCentimes,
  packFile,
  salaryMass,
  validateEmployer,
  validateLines,
  yearAfterScan,
  type EmployerForm,
  type Lang,
  type ScanResult,
} from '../src/domain';
import { badEmployeeIndexes } from '../src/app/review';
import { scanTextIn } from '../src/i18n/scanTexts';
import { texts, type TextKey } from '../src/i18n/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, fakeRecord, releaseScan, steerFake, type FakeConfig } from './support/fake-bridge';
import { demoScan, smallScan } from './support/scans';
import { largeScan } from '../bench/page-data';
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
  page.locator('tbody tr').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-matricule')));
const text = (page: Page, selector: string) => page.locator(selector).first().textContent();

/** The bytes the page must write for these inputs, computed here with the same declaration logic. */
async function expectedBytes(form: EmployerForm, annee: number, scan: ScanResult, choices: Choices): Promise<number[]> {
  const lines = deriveDeclarationLines(scan, annee, choices.includeNoCnas, choices.excluded, choices.nasOverrides);
  const { bytes } = await packFile(buildPack(form, annee, lines).pack);
  return Array.from(bytes);
}

interface Choices {
  includeNoCnas: boolean;
  excluded: Set<string>;
  nasOverrides: Map<string, string>;
}

// Values that satisfy the employer rules, for a folder whose employer file lacks them.
const VALID_EMPLOYER: Partial<EmployerForm> = {
  matriculeEmployeur: '3100123456',
  raisonSociale: 'SARL Démo',
  centrePayeur: '31001',
};

const EMPLOYER_LABELS: Record<string, TextKey> = {
  matriculeEmployeur: 'labelMatricule',
  raisonSociale: 'labelRaison',
  centrePayeur: 'labelCentre',
  adresse: 'labelAdresse',
};

describe('the road of one declaration', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`reads the demo folder, clears its errors and saves the signed pack (${lang})`, async () => {
      const { scan } = demoScan();
      const page = await openPage({ scan });
      if (lang === 'ar') await langButton(page, 'ع').click();
      expect(await page.locator('html').getAttribute('dir')).toBe(lang === 'ar' ? 'rtl' : 'ltr');
      await shot(page, `${lang}-1-folder`);

      await readFolder(page, lang);
      const annee = yearAfterScan(scan, THIS_YEAR);
      const choices: Choices = { includeNoCnas: false, excluded: new Set(), nasOverrides: new Map() };
      const lines = deriveDeclarationLines(scan, annee, false, choices.excluded, choices.nasOverrides);
      const summary = await page.locator('.summary').textContent();
      expect(summary).toContain(`${lines.length} ${say(lang, 'declaredCount')}`);
      expect(summary).toContain(`${formatCentimes(salaryMass(lines))} DA`);
      expect(summary).toContain(`${scan.stats.paiesRecords} ${say(lang, 'slipsRead')}`);
      await shot(page, `${lang}-2-review`);

      const form: EmployerForm = { ...employerFormFromScan(scan) };
      for (const issue of validateEmployer(form)) {
        const field = issue.field as keyof EmployerForm;
        const value = VALID_EMPLOYER[field];
        if (value === undefined) continue;
        form[field] = value;
        await page.getByLabel(say(lang, EMPLOYER_LABELS[field]!)).fill(value);
      }
      const search = page.getByRole('searchbox');
      for (const index of badEmployeeIndexes(validateLines(lines, annee))) {
        const { matricule } = scan.employees[index]!;
        await search.fill(matricule);
        await row(page, matricule).getByRole('button', { name: say(lang, 'exclude') }).click();
        choices.excluded.add(matricule);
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
          defaultPath: `quartalopack-${annee}-${form.matriculeEmployeur}.quartalopack`,
          filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }],
        },
      });
      expect(record.written).toHaveLength(1);
      expect(record.written[0]!.path).toBe('/home/paie/quartalopack-test.quartalopack');
      expect(record.written[0]!.data).toEqual(await expectedBytes(form, annee, scan, choices));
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
    expect(await row(page, 'E002').locator('.col-nas').textContent()).toBe('9011223344');
    const warnings = await page.locator('.issue-panel[data-tone="warning"] li').allTextContents();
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

    // Tabbing past the last drawn row brings the next ones in.
    await page.getByRole('searchbox').fill('');
    await row(page, '00001').getByRole('button', { name: /Exclure/ }).focus();
    for (let i = 0; i < 40; i += 1) await page.keyboard.press('Tab');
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

    // Edits to the form are lost on a new reading; exclusions are kept.
    await page.getByLabel('Adresse').fill('ailleurs');
    await row(page, 'E008').getByRole('button', { name: 'Exclure de la déclaration' }).click();
    await page.getByRole('button', { name: 'Changer de dossier' }).click();
    await steerFake(page, { holdScan: false });
    await readFolder(page);
    expect(await page.getByLabel('Adresse').inputValue()).toBe('12 rue des Oliviers, Oran');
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
    expect(await errors.getByRole('button').count()).toBe(0);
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
    const choices: Choices = {
      includeNoCnas: false,
      excluded: new Set(['P77']),
      nasOverrides: new Map([['E002', '901122334451']]),
    };
    expect(written[0]!.data).toEqual(await expectedBytes(employerFormFromScan(scan), 2024, scan, choices));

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
