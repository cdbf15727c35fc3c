// Time from a keystroke (or a press) to the updated screen, with 5,000 employees
// loaded: the table's search field, the employer fields, a number correction, a
// change of year, the opening of a group of 2,000 warnings, and the Latin names
// list of 2,000 employees (typing, accepting a line, every proposal). Prints medians.
// Run with: npm run bench:page
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { launchChromium } from '../tests/support/browser';
import { addFakeBridge } from '../tests/support/fake-bridge';
import { serveDist, type DistServer } from '../tests/support/server';
import { largeScan } from './page-data';

const EMPLOYEES = 5000;
const SAMPLES = 200;
const GROUP_SIZE = 2000;

let server: DistServer;
let browser: Browser;

beforeAll(async () => {
  server = await serveDist();
  // Frames are drawn as soon as they are ready, so a sample is not rounded up to the next vsync.
  browser = await launchChromium(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Types each text into the field and measures until the frame after it has been painted. */
function measure(page: Page, selector: string, typed: string[]) {
  return page.evaluate(
    async ({ selector, typed }) => {
      const field = document.querySelector<HTMLInputElement>(selector)!;
      field.focus();
      const toScript: number[] = [];
      const toPaint: number[] = [];
      const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      const afterMicrotasks = () => new Promise<void>((done) => queueMicrotask(() => queueMicrotask(done)));
      await afterPaint();
      for (const text of typed) {
        const start = performance.now();
        field.value = text;
        field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text.slice(-1) }));
        await afterMicrotasks();
        toScript.push(performance.now() - start);
        await afterPaint();
        toPaint.push(performance.now() - start);
      }
      return { toScript, toPaint };
    },
    { selector, typed },
  );
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function p95(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))]!;
}

function report(name: string, result: { toScript: number[]; toPaint: number[] }) {
  const f = (n: number) => n.toFixed(2).padStart(7);
  process.stdout.write(
    `${name.padEnd(36)} samples ${String(result.toPaint.length).padStart(4)}  ` +
      `to DOM: median ${f(median(result.toScript))} ms  ` +
      `to painted frame: median ${f(median(result.toPaint))} ms, p95 ${f(p95(result.toPaint))} ms\n`,
  );
}

// Typing a name and clearing it again, over and over: each step changes the rows shown.
function searchKeystrokes(count: number): string[] {
  const words = ['benali', 'saidi', '0042', 'amina'];
  const out: string[] = [];
  for (let w = 0; out.length < count; w += 1) {
    const word = words[w % words.length]!;
    for (let i = 1; i <= word.length && out.length < count; i += 1) out.push(word.slice(0, i));
    if (out.length < count) out.push('');
  }
  return out;
}

function employerKeystrokes(count: number): string[] {
  const base = 'SARL Grande Entreprise';
  return Array.from({ length: count }, (_, i) => `${base} ${'x'.repeat((i % 20) + 1)}`);
}

it(`keystroke to screen with ${EMPLOYEES} employees`, async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await addFakeBridge(page, { scan: largeScan(EMPLOYEES) });
  await page.goto(server.url);
  await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
  await page.getByRole('heading', { name: 'Employeur' }).waitFor();

  process.stdout.write(`\npage benchmark: ${EMPLOYEES} employees, ${SAMPLES} keystrokes per field\n`);
  // What a frame costs with nothing changed: the floor under every figure below.
  const idle = await page.evaluate(async (count) => {
    const out: number[] = [];
    for (let i = 0; i < count; i += 1) {
      const start = performance.now();
      await new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      out.push(performance.now() - start);
    }
    return out;
  }, SAMPLES);
  process.stdout.write(
    `${'no keystroke (frame floor)'.padEnd(36)} samples ${String(idle.length).padStart(4)}  to painted frame: median ${median(idle).toFixed(2).padStart(7)} ms\n`,
  );
  report('search field', await measure(page, 'input[type="search"]', searchKeystrokes(SAMPLES)));
  report(
    'employer field (raison sociale)',
    await measure(page, 'input[name="raisonSociale"]', employerKeystrokes(SAMPLES)),
  );
  report(
    'employer field (matricule, flips)',
    await measure(
      page,
      'input[name="matriculeEmployeur"]',
      Array.from({ length: SAMPLES }, (_, i) => (i % 2 ? '1612345678' : '161234567')),
    ),
  );
  // Not asked for, but the costliest keystroke: each one derives and checks every line again.
  const digits = '901122334';
  await page.getByRole('searchbox').fill('');
  report(
    'number editor (all lines rechecked)',
    await measure(
      page,
      'input.nas-editor',
      Array.from({ length: SAMPLES / 4 }, (_, i) => digits.slice(0, (i % digits.length) + 1)),
    ),
  );
  report(
    'year change (chips 2024 / 2023)',
    await clickEach(
      page,
      Array.from({ length: SAMPLES / 4 }, (_, i) => `#year-chips button:nth-child(${(i % 2) + 1})`),
    ),
  );
  await page.close();
});

/** Clicks each selector in turn and measures until the frame after it has been painted. */
function clickEach(page: Page, selectors: string[]) {
  return page.evaluate(async (selectors) => {
    const toScript: number[] = [];
    const toPaint: number[] = [];
    const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const afterMicrotasks = () => new Promise<void>((done) => queueMicrotask(() => queueMicrotask(done)));
    await afterPaint();
    for (const selector of selectors) {
      const target = document.querySelector<HTMLElement>(selector)!;
      const start = performance.now();
      target.click();
      await afterMicrotasks();
      toScript.push(performance.now() - start);
      await afterPaint();
      toPaint.push(performance.now() - start);
    }
    return { toScript, toPaint };
  }, selectors);
}

it(`opening a group of ${GROUP_SIZE} warnings among ${EMPLOYEES} employees`, async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const scan = largeScan(EMPLOYEES);
  // The first GROUP_SIZE numbers lose their key: one group of GROUP_SIZE "NAS sans clé".
  let cut = 0;
  for (const e of scan.employees) {
    if (cut < GROUP_SIZE && e.nas.length === 12) {
      e.nas = e.nas.slice(0, 10);
      cut += 1;
    }
  }
  await addFakeBridge(page, { scan });
  await page.goto(server.url);
  await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
  await page.getByRole('heading', { name: 'Employeur' }).waitFor();
  const toggle = '#warnings-panel li[data-code="NAS_NO_CLE"] > .group-toggle';
  // Each sample opens the group; the closing click between two samples is not counted.
  const opened: { toScript: number[]; toPaint: number[] } = { toScript: [], toPaint: [] };
  for (let i = 0; i < 40; i += 1) {
    const one = await clickEach(page, [toggle]);
    opened.toScript.push(...one.toScript);
    opened.toPaint.push(...one.toPaint);
    await clickEach(page, [toggle]);
  }
  report(`open a group of ${GROUP_SIZE} warnings`, opened);
  await page.close();
});

it('the Latin names list of 2,000 employees, some 1,300 names in Arabic letters', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const scan = largeScan(2000);
  const noms = ['بن علي', 'بوزيد', 'حداد', 'سعدي', 'منصوري', 'شريف', 'بلقاسم', 'زروقي', 'رحماني', 'بن قرينة'];
  const prenoms = ['كريم', 'نادية', 'ياسين', 'أمينة', 'سفيان', 'مراد', 'سميرة', 'عبد القادر', 'فريد', 'خليفة'];
  scan.employees.forEach((e, i) => {
    if (i % 3 !== 0 || i >= 2007) return;
    e.nom = noms[i % noms.length]!;
    e.prenom = prenoms[(i >> 2) % prenoms.length]!;
  });
  await addFakeBridge(page, { scan });
  await page.goto(server.url);
  await page.getByRole('button', { name: 'Choisir le dossier de paie…' }).click();
  await page.getByRole('heading', { name: 'Employeur' }).waitFor();
  const opened = await clickEach(page, ['.latin-notice button']);
  report('open the list', opened);
  await page.locator('.latin-row').first().waitFor();
  const names = await page.locator('.latin-notice strong').textContent();
  process.stdout.write(`Latin names list: ${names}\n`);
  report(
    'type in a Latin name field',
    await measure(
      page,
      '.latin-row[data-at="0"] input[data-cell="nom"]',
      Array.from({ length: SAMPLES }, (_, i) => 'BENALI'.slice(0, (i % 6) + 1)),
    ),
  );
  // Each accepted line is a correction: every line is derived and checked again.
  const accepted: { toScript: number[]; toPaint: number[] } = { toScript: [], toPaint: [] };
  for (let i = 0; i < 40; i += 1) {
    const one = await clickEach(page, ['.latin-row[data-at="0"] [data-cell="accept"]']);
    accepted.toScript.push(...one.toScript);
    accepted.toPaint.push(...one.toPaint);
    await clickEach(page, ['.latin-row[data-at="0"] [data-cell="undo"]']);
  }
  report('accept one line', accepted);
  report('accept every proposal', await clickEach(page, ['.latin-tools .btn-primary']));
  await page.close();
});
