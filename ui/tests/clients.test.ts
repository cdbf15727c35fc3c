// The client file in the page: a client's work comes back on return and after
// a restart, last year's names are offered to the same people only, a changed
// payroll value is asked about, a failed write is shown, and the folder step
// and the campaign list the clients. One test goes through the real back end.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { ScanResult } from '../src/domain';
import { clientText } from '../src/clients/texts';
import { launchChromium } from './support/browser';
import { addFakeBridge, steerFake, type FakeConfig } from './support/fake-bridge';
import { fakeClientFile, steerFakeClients } from './support/fake-clients';
import { smallScan, twoCompanies } from './support/scans';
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
  await context?.close();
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

async function shot(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(SHOTS, `${name}.png`), fullPage: true });
}

async function readFolder(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
  await page.getByRole('heading', { name: 'Employeur' }).waitFor();
}

async function changeFolder(page: Page, scan: ScanResult, folder: string): Promise<void> {
  await page.getByRole('button', { name: 'Changer de dossier' }).click();
  await steerFake(page, { scan, folder });
  await readFolder(page);
}

const row = (page: Page, matricule: string) => page.locator(`tr[data-matricule="${matricule}"]`);

/** The number a row shows: in its editor while that is open, else as text. */
async function shownNas(page: Page, matricule: string): Promise<string> {
  const editor = row(page, matricule).getByRole('textbox');
  if ((await editor.count()) > 0) return editor.first().inputValue();
  return (await row(page, matricule).textContent()) ?? '';
}
const restoredNotice = (page: Page) => page.locator('[data-client-notice="restored"]');

/** The kept corrections of a year as the fake client file holds them, once they are written. */
async function keptCorrections(page: Page, employer: string, year: number) {
  const file = await fakeClientFile(page);
  const client = file.clients.find((c) => c.employer === employer);
  return (
    client?.years.find((y) => y.year === year)?.corrections.map((c) => `${c.matricule}/${c.field}=${c.value}`) ?? []
  );
}

const CLIENTS = twoCompanies();

describe('a client that comes back', () => {
  const clients = CLIENTS;
  it.skipIf(clients === null)('brings client A’s corrections back after client B, and after a restart', async () => {
    const { a, b } = clients!;
    const page = await openPage({ scan: a, folder: '/clients/A' });
    await readFolder(page);
    const year = Number(await page.locator('.chip-year[data-selected="true"]').first().textContent());
    await page.getByRole('searchbox').fill('00007');
    await row(page, '00007').getByRole('textbox').fill('901122334451');
    await page.getByRole('searchbox').fill('');
    const employer = a.company!.matricule;
    await expect.poll(() => keptCorrections(page, employer, year)).toEqual(['00007/nas=901122334451']);

    // Client B: other people, nothing of A.
    await changeFolder(page, b, '/clients/B');
    await expect.poll(() => restoredNotice(page).count()).toBe(0);
    await page.getByRole('searchbox').fill('00007');
    await expect.poll(() => row(page, '00007').getByRole('textbox').inputValue()).toBe('');

    // Back to A: the number is there again, and the notice says so.
    await changeFolder(page, a, '/clients/A');
    await restoredNotice(page).waitFor();
    await expect
      .poll(() => restoredNotice(page).textContent())
      .toMatch(/^1 correction du \d\d\/\d\d\/\d{4} à \d\d:\d\d rétablie/);
    await page.getByRole('searchbox').fill('00007');
    await expect.poll(() => shownNas(page, '00007')).toContain('901122334451');

    // A restart: the page loads afresh; the folder step lists A and B, A reopens in one press.
    await page.reload();
    await page.locator('.header').waitFor();
    const recent = page.locator('.client-row');
    await expect.poll(() => recent.count()).toBe(2);
    await expect.poll(() => recent.first().getAttribute('data-client')).toBe(employer);
    await recent.first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('heading', { name: 'Employeur' }).waitFor();
    await restoredNotice(page).waitFor();
    await page.getByRole('searchbox').fill('00007');
    await expect.poll(() => shownNas(page, '00007')).toContain('901122334451');

    // Seen, then discarded: the payroll's value again, and the client file forgets it.
    await restoredNotice(page).getByRole('button', { name: 'Voir' }).click();
    await expect
      .poll(() => restoredNotice(page).locator('li').allTextContents())
      .toEqual([expect.stringContaining('901122334451')]);
    await restoredNotice(page).getByRole('button', { name: 'Abandonner ces corrections' }).click();
    await expect.poll(() => keptCorrections(page, employer, year)).toEqual([]);
    await expect.poll(() => row(page, '00007').getByRole('textbox').inputValue()).toBe('');
  });
});

describe('what changed in the payroll since', () => {
  it('forgets a correction the payroll now holds and asks about a third value', async () => {
    const scan = smallScan();
    const page = await openPage({ scan, folder: '/clients/small' });
    await readFolder(page);
    await row(page, 'E002').getByRole('textbox').fill('901122334451');
    await expect.poll(() => keptCorrections(page, '3100123456', 2024)).toEqual(['E002/nas=901122334451']);
    // Typed by hand in the file as an older program would have kept them: a name for E005.
    await page.evaluate(() => {
      const db = JSON.parse(localStorage.getItem('__fakeClientFile')!);
      db.clients[0].years[0].corrections.push({
        matricule: 'E005',
        field: 'nom',
        value: 'OULDALI',
        scanned: 'OULD ALI',
        at: 1,
        person: '',
      });
      localStorage.setItem('__fakeClientFile', JSON.stringify(db));
    });

    // The payroll now gives E002 a number of its own, and E005 another name.
    const changed = smallScan();
    changed.employees.find((e) => e.matricule === 'E002')!.nas = '901122334451';
    changed.employees.find((e) => e.matricule === 'E005')!.nom = 'OULD-ALI';
    await page.reload();
    await steerFake(page, { scan: changed });
    await readFolder(page);
    const conflicts = page.locator('[data-client-notice="conflicts"]');
    await conflicts.waitFor();
    await expect
      .poll(() => conflicts.locator('li').allTextContents())
      .toEqual([expect.stringContaining('saisi OULDALI · paie alors OULD ALI · paie maintenant OULD-ALI')]);
    // Not applied while unanswered.
    await page.getByRole('searchbox').fill('E005');
    await expect.poll(() => row(page, 'E005').textContent()).toContain('OULD-ALI');
    // The number the payroll now holds is done and forgotten.
    await expect.poll(() => keptCorrections(page, '3100123456', 2024)).toEqual(['E005/nom=OULDALI']);
    await conflicts.getByRole('button', { name: 'Garder ma correction' }).click();
    await expect.poll(() => row(page, 'E005').textContent()).toContain('OULDALI');
    await expect.poll(() => conflicts.count()).toBe(0);
  });
});

describe('the next year', () => {
  it('offers last year’s Latin names to the same people, and none to a reused matricule', async () => {
    const scan = smallScan();
    // Only 2024 here; last year's file holds names typed for 2023.
    scan.years = [2024];
    const kept = (matricule: string, value: string, person: string) => ({
      matricule,
      field: 'nom',
      value,
      scanned: '',
      at: 1,
      person,
    });
    const db = {
      nextId: 2,
      clients: [
        {
          id: 1,
          employer: '3100123456',
          folder: '/clients/small',
          name: 'SARL Atlas Démo',
          addedAt: 1,
          readAt: 1,
          years: [
            {
              year: 2023,
              form: null,
              includeNoCnas: false,
              status: { readAt: 1, errors: 0, warnings: 0, lines: 8 },
              // E001 is the same person (same number base); E003's matricule now names someone else.
              corrections: [kept('E001', 'BEN ALI', '8512345678|'), kept('E003', 'AMRANI', '7700000000|1970-01-01')],
              excluded: [],
              history: [],
            },
          ],
        },
      ],
    };
    const page = await openPage({ scan, folder: '/clients/small' });
    await page.evaluate((d) => localStorage.setItem('__fakeClientFile', JSON.stringify(d)), db);
    await readFolder(page);
    const carried = page.locator('[data-client-notice="carried"]');
    await carried.waitFor();
    await expect.poll(() => carried.textContent()).toContain('1 noms et numéros saisis pour 2023 proposés');
    await expect.poll(() => carried.textContent()).toContain('1 matricule repris par une autre personne : rien repris');
    await carried.getByRole('button', { name: 'Reprendre' }).click();
    await expect.poll(() => keptCorrections(page, '3100123456', 2024)).toEqual(['E001/nom=BEN ALI']);
    await page.getByRole('searchbox').fill('E003');
    await expect.poll(() => row(page, 'E003').textContent()).toContain('SAIDI');
    await expect.poll(() => row(page, 'E003').textContent()).not.toContain('AMRANI');
  });
});

describe('a client file that cannot be written', () => {
  it('says so and the page keeps working', async () => {
    const page = await openPage({ scan: smallScan(), folder: '/clients/small' });
    await readFolder(page);
    await steerFakeClients(page, { writeError: 'Fichier des clients : disk I/O error' });
    await row(page, 'E002').getByRole('textbox').fill('901122334451');
    const failure = page.locator('[data-client-notice="failure"]');
    await failure.waitFor();
    await expect.poll(() => failure.textContent()).toContain('Fichier des clients : disk I/O error');
    // The review goes on: the number stands and the export is reachable.
    await expect.poll(() => shownNas(page, 'E002')).toContain('901122334451');
    await page.getByRole('button', { name: /Continuer vers l'export/ }).click();
    await page.getByRole('heading', { name: 'Exporter le pack' }).waitFor();
    // Once the file can be written again, the next change writes everything.
    await steerFakeClients(page, { writeError: null });
    await page
      .getByRole('button', { name: /Retour/ })
      .first()
      .click();
    await page.getByRole('searchbox').fill('P77');
    await row(page, 'P77')
      .getByRole('button', { name: /Exclure/ })
      .click();
    await expect.poll(() => keptCorrections(page, '3100123456', 2024)).toEqual(['E002/nas=901122334451']);
  });
});

describe('recent clients and the campaign', () => {
  for (const lang of ['fr', 'ar'] as const) {
    it(`lists the clients with their state, and a missing folder asks for its new place (${lang})`, async () => {
      const page = await openPage({ scan: smallScan(), folder: '/clients/small' }, { width: 860, height: 600 });
      await readFolder(page);
      await row(page, 'E002').getByRole('textbox').fill('901122334451');
      await expect.poll(() => keptCorrections(page, '3100123456', 2024)).toHaveLength(1);
      // A second client added from the campaign, not yet read; its folder since moved.
      await page.getByRole('button', { name: 'Changer de dossier' }).click();
      await steerFakeClients(page, { existingFolders: ['/clients/small'] });
      if (lang === 'ar')
        await page
          .getByRole('group', { name: 'Langue / اللغة' })
          .getByRole('button', { name: 'ع', exact: true })
          .click();
      const t = (key: Parameters<typeof clientText>[1], values?: Record<string, string | number>) =>
        clientText(lang, key, values);
      await page.locator('.client-row').first().waitFor();
      await expect.poll(() => page.locator('.client-row').first().textContent()).toContain('SARL Atlas Démo');
      await shot(page, `${lang}-clients-recent`);

      await page.getByRole('button', { name: t('campaignButton') }).click();
      await page.getByRole('heading', { name: new RegExp(t('campaignHeading')) }).waitFor();
      // Back to 2024, the small folder's year, one year at a time.
      const heading = page.locator('#campaign-heading');
      while (!(await heading.textContent())?.includes('2024'))
        await page.locator('.campaign .chips .chip').first().click();
      await steerFake(page, { folder: '/clients/other' });
      await page.getByRole('button', { name: t('addFolder') }).click();
      const other = page.locator('tr[data-client="/clients/other"]');
      await other.waitFor();
      await expect.poll(() => other.textContent()).toContain(t('stateUnread'));
      await expect.poll(() => other.textContent()).toContain(t('folderMissing'));
      const days = Number(await page.locator('[data-days-left]').getAttribute('data-days-left'));
      expect(days).toBeLessThan(0); // 31 January 2025 has passed
      // Reachable from the keyboard, and it fits the smallest window.
      await expect.poll(() => page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(860);
      await shot(page, `${lang}-clients-campaign`);

      // The missing folder's new place: read there, the client is found again by its number.
      await steerFake(page, { folder: '/clients/moved' });
      await page
        .locator('tr[data-client="3100123456"]')
        .getByRole('button', { name: t('reopen') })
        .click();
      await page.locator('.review, .card').first().waitFor();
      await expect
        .poll(async () => (await fakeClientFile(page)).clients.find((c) => c.employer === '3100123456')?.folder)
        .toBe('/clients/small');
    });
  }
});

// ---- The real back end -----------------------------------------------------

const RELAY = resolve(import.meta.dirname, '../../build/quartalo-client-relay');

/** The program's commands in a process of their own, as a restart would start them. */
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
  it.skipIf(!existsSync(RELAY) || CLIENTS === null)(
    'keeps a correction in the real client file and brings it back after a restart',
    async () => {
      const { a } = CLIENTS!;
      const dataHome = mkdtempSync(join(tmpdir(), 'quartalo-client-page-'));
      let relay = startRelay(dataHome);
      try {
        const page = await openPage({ scan: a, folder: '/clients/A' });
        await page.exposeFunction('__relay', (command: string, args: unknown) => relay.call(command, args));
        const useRelay = () => {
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
        };
        await page.addInitScript(useRelay);
        await page.evaluate(useRelay);
        await readFolder(page);
        await page.getByRole('searchbox').fill('00007');
        await row(page, '00007').getByRole('textbox').fill('901122334451');
        const stored = async () => {
          const listed = await relay.call('client_list', {});
          const entry = (listed.value as { clients: { years: { correctionCount: number }[] }[] }).clients[0];
          return entry?.years[0]?.correctionCount ?? 0;
        };
        await expect.poll(stored).toBe(1);
        // So are the returns typed on the export step, in the table of their own.
        const year = Number(await page.locator('.chip-year[data-selected="true"]').first().textContent());
        await page.getByRole('button', { name: "Continuer vers l'export" }).click();
        await page.locator('.dac input[data-field="dacT1"]').fill('1 000,00');
        const returns = async () => {
          const company = a.company!;
          const opened = await relay.call('client_open', {
            folder: '/clients/A',
            employer: company.matricule,
            name: company.raisonSociale,
            year,
          });
          return (opened.value as { work: { dac: unknown[] } }).work.dac;
        };
        await expect.poll(returns).toEqual([{ quarter: 1, centimes: 100_000, at: expect.any(Number) }]);

        // The program ends and starts again: a new back end, a new page.
        await relay.stop();
        relay = startRelay(dataHome);
        await page.reload();
        // The folder is not on this disk: its new place is asked for, and the client found by its number.
        await page
          .locator('.client-row')
          .first()
          .getByRole('button', { name: 'Choisir son nouvel emplacement…' })
          .click();
        await page.getByRole('heading', { name: 'Employeur' }).waitFor();
        await restoredNotice(page).waitFor();
        await expect
          .poll(() => restoredNotice(page).textContent())
          .toMatch(/^1 correction du \d\d\/\d\d\/\d{4} à \d\d:\d\d rétablie/);
        await page.getByRole('searchbox').fill('00007');
        await expect.poll(() => shownNas(page, '00007')).toContain('901122334451');
        await page.getByRole('button', { name: "Continuer vers l'export" }).click();
        await expect.poll(() => page.locator('.dac input[data-field="dacT1"]').inputValue()).toBe('1\u202f000,00');
        // Where the user's data folder is, readable by its owner only.
        const file = join(dataHome, 'com.nembra.quartalo', 'clients.sqlite3');
        expect(statSync(file).mode & 0o777).toBe(0o600);
      } finally {
        await relay.stop();
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
  );
});
