// Drives the real program through WebKitWebDriver: the window as it opens,
// the page's invoke channel with both commands, the page's security policy
// and the storage that outlives a run. Run inside a display (xvfb-run -a):
//
//   node tests/shell/window.e2e.mjs BUILD/quartalo SAMPLE_FOLDER
//
// Prints the figures it measures; it never fails on time.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { chooseFolder, findWindow, pressInWindow, typeInto, typeUntilClosed, waitUntil, whereKeysGo } from './gtk_dialogs.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../ui/package.json'));
const { Builder, By } = require('selenium-webdriver');

const [binary, sampleFolder] = process.argv.slice(2);
assert.ok(binary && fs.existsSync(binary), `usage: window.e2e.mjs PROGRAM SAMPLE_FOLDER (got ${binary})`);

const TITLE = 'Quartalo \u2014 Nembra';
const NO_PERS0 = 'PERS0.DTA introuvable \u2014 ce dossier ne ressemble pas \u00e0 un dossier PCPAIE.';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quartalo-window-'));
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(work, 'data'),
  XDG_CACHE_HOME: path.join(work, 'cache'),
  XDG_CONFIG_HOME: path.join(work, 'config'),
  GSETTINGS_BACKEND: 'memory',
  QUARTALO_AUTOMATION: '1',
};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startDriver(extraArgs = []) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1', ...extraArgs], {
    env,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  // The driver is ready once it accepts connections.
  for (let i = 0; i < 100; i++) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.on('error', () => resolve(false));
    });
    if (up) return { process: driver, url: `http://127.0.0.1:${port}` };
    await new Promise((r) => setTimeout(r, 50));
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}

async function openSession(serverUrl) {
  const started = performance.now();
  // A program that cannot start (no display) leaves the driver waiting for
  // it for ever: the session is given a minute, then the run fails saying so.
  const session = await Promise.race([
    new Builder()
      .usingServer(serverUrl)
      .withCapabilities({
        browserName: 'Quartalo',
        'webkitgtk:browserOptions': { binary: path.resolve(binary), args: [] },
      })
      .build(),
    new Promise((_, reject) =>
      setTimeout(() => reject(new Error('the program started no WebDriver session within 60 s')), 60000).unref(),
    ),
  ]);
  await session.manage().setTimeouts({ script: 60000 });
  // The first page may still be loading when the session starts.
  await session.wait(
    async () => session.executeScript('return document.readyState === "complete" && !!window.__QUARTALO__'),
    30000,
  );
  return { session, startedIn: performance.now() - started };
}

// Calls the page's invoke wrapper and tells a resolution from a rejection.
async function invoke(session, command, args) {
  return session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__QUARTALO__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error, type: typeof error }));`,
    command,
    args,
  );
}

async function rejected(session, command, args) {
  const reply = await invoke(session, command, args);
  assert.equal(reply.ok, false, `${command} should be rejected`);
  assert.equal(reply.type, 'string', 'a rejection is always a string');
  return reply.error;
}

function hasXdotool() {
  try {
    execFileSync('xdotool', ['version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Presses a button of the page until the dialog it opens shows: a click on a
// button the page is drawing anew is lost, and while the dialog is being
// made the page is busy and its button does nothing.
async function openFromPage(session, locator, title) {
  const shown = await waitUntil(async () => {
    if (findWindow(title)) return true;
    try {
      await (await session.findElement(locator)).click();
    } catch {
      // Drawn anew between the search and the click: pressed again.
    }
    return waitUntil(() => findWindow(title) !== '', 5000);
  }, 60000);
  assert.ok(shown, `the page's button opened no window titled ${title}`);
}

// Asks for a save target through the real save dialog, as the page does, and
// accepts the suggested name: only a file chosen there may be written.
async function chooseSaveTarget(session, suggested, companions) {
  const options = { defaultPath: suggested, filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }] };
  if (companions) options.companions = companions;
  await session.executeScript(`
    window.__dialog = undefined;
    window.__QUARTALO__.invoke('dialog:save', { options: arguments[0] })
      .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`, options);
  await pressInWindow('Enregistrer', 'Return');
  await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 20000, 'the dialog gave the page no answer');
  const answer = await session.executeScript('return window.__dialog');
  assert.deepEqual(answer, { v: suggested });
  return answer.v;
}

// What the display showed when a check failed: its windows, where the
// keyboard was, and a picture, kept after the run.
function displayAtFailure(index) {
  let picture = '';
  try {
    const kept = fs.mkdtempSync(path.join(os.tmpdir(), 'quartalo-window-failure-'));
    picture = path.join(kept, `check-${index}.png`);
    execFileSync('import', ['-window', 'root', picture], { stdio: 'ignore', timeout: 20000 });
  } catch {
    picture = '(no picture: ImageMagick missing or the display gone)';
  }
  return `on screen: ${hasXdotool() ? whereKeysGo('-') : '(no xdotool)'}; picture: ${picture}`;
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(`ok   ${name}`);
  } catch (error) {
    const shown = displayAtFailure(results.length);
    results.push(`FAIL ${name}\n     ${String(error && error.stack ? error.stack : error).split('\n').join('\n     ')}\n     ${shown}`);
  }
}

// ---- Review and save in the real window --------------------------------------
// The page's own buttons drive the real dialogs (answered with xdotool, as a user
// would), the real scan reads the sample folder and the real command writes the
// packs. Checks where the focus lands and that a saved pack stops showing as
// saved once the declaration on screen differs from it.

async function reviewAndSaveInWindow(session) {
  if (!sampleFolder || !fs.existsSync(path.join(sampleFolder, 'PERS0.DTA')) || !hasXdotool()) {
    console.log('  (no sample folder or no xdotool: skipped)');
    return;
  }
  const written = [];
  const focused = () =>
    session.executeScript(
      `const el = document.activeElement;
       return { tag: el.tagName, text: el.textContent.trim(), field: el.getAttribute('data-field'),
                row: el.closest('tr') && (el.closest('tr').getAttribute('data-matricule') || el.closest('tr').getAttribute('data-for')) };`,
    );
  const waitFor = (css, text) =>
    session.wait(
      async () => session.executeScript(
        'return [...document.querySelectorAll(arguments[0])].some((el) => el.textContent.includes(arguments[1]))', css, text),
      30000,
      `nothing matching ${css} shows ${text}`,
    );
  // Presses a step's button until the step it leads to shows its heading: a
  // click on a button the page is drawing anew is lost.
  const pressUntil = (locator, heading) =>
    session.wait(
      async () => {
        const shown = () =>
          session.executeScript('return [...document.querySelectorAll("h2")].some((h) => h.textContent.includes(arguments[0]))', heading);
        if (await shown()) return true;
        try {
          await (await session.findElement(locator)).click();
        } catch {
          // Drawn anew between the search and the click: pressed again.
        }
        return waitUntil(shown, 3000);
      },
      30000,
      `the page never showed ${heading}`,
    );
  const pressIssue = async (text) => {
    const buttons = await session.findElements(By.css('.issue-panel[data-tone="error"] .group-item'));
    for (const button of buttons) {
      if ((await button.getText()).includes(text)) return button.click();
    }
    throw new Error(`no error reading ${text}`);
  };

  await openFromPage(session, By.css('.btn-primary.btn-large'), 'Choisir le dossier de paie');
  await chooseFolder('Choisir le dossier de paie', path.resolve(sampleFolder));
  await waitFor('h2', 'Employeur');
  // Under Xvfb no window manager hands the focus back once the dialog has gone.
  const main = findWindow(TITLE);
  if (main) execFileSync('xdotool', ['windowfocus', '--sync', main]);
  await session.wait(async () => (await focused()).text === 'Employeur', 5000).catch(() => undefined);
  assert.deepEqual((await focused()).text, 'Employeur');

  // Each error puts the focus on what mends it, in its row.
  const focusOn = (field) => session.wait(async () => (await focused()).field === field, 5000).catch(() => undefined);
  await pressIssue('Date de naissance obligatoire');
  await focusOn('dateNaissance');
  const birth = await focused();
  assert.equal(birth.field, 'dateNaissance', JSON.stringify(birth));
  await session.switchTo().activeElement().sendKeys('01/01/1990');
  await pressIssue('N° de sécurité sociale invalide');
  await focusOn('nas');
  const nas = await focused();
  assert.equal(nas.field, 'nas', JSON.stringify(nas));
  // 9011223344 and its key: 99 - (2 × (9+1+2+3+4) + (0+1+2+3+4)) = 51.
  await session.switchTo().activeElement().sendKeys('901122334451');
  await session.wait(
    async () => session.executeScript('return !document.querySelector(\'.issue-panel[data-tone="error"]\')'),
    20000,
    'the errors stayed after the birth date and the number were typed',
  );

  await pressUntil(By.xpath("//button[contains(., \"Continuer vers l'export\")]"), 'Exporter le pack');
  await session.wait(async () => (await focused()).text === 'Exporter le pack', 5000).catch(() => undefined);
  assert.equal((await focused()).text, 'Exporter le pack');
  const savedPath = async () => session.executeScript("return document.querySelector('.saved-path')?.textContent ?? null");
  await openFromPage(session, By.xpath("//button[contains(., 'Enregistrer le pack')]"), 'Enregistrer');
  await pressInWindow('Enregistrer', 'Return');
  await waitFor('.saved-title', 'Pack enregistré');
  const first = await savedPath();
  written.push(first);
  const saved = fs.readFileSync(first, 'utf8');
  assert.ok(saved.includes('"dateNaissance": "1990-01-01"'), 'the typed birth date is in the pack');

  // Another year on screen: the file is not the declaration any more, and saving again is offered.
  await pressUntil(By.xpath("//button[contains(., 'Retour')]"), 'Employeur');
  // The second year chip, pressed until the page shows it chosen: right after
  // the step changes the chips may be drawn anew, and a click on the old ones is lost.
  await session.wait(async () => {
    try {
      const chip = (await session.findElements(By.css('#year-chips button')))[1];
      if (!chip) return false;
      if ((await chip.getAttribute('aria-pressed')) !== 'true') await chip.click();
      return (await chip.getAttribute('aria-pressed')) === 'true';
    } catch {
      return false;
    }
  }, 20000, 'the second year was never shown chosen');
  await pressUntil(By.xpath("//button[contains(., \"Continuer vers l'export\")]"), 'Exporter le pack');
  const shown = await session.executeScript(
    `return { saved: !!document.querySelector('.saved-title'), note: document.querySelector('.changed-note')?.textContent ?? null,
              pill: document.querySelector('.year-pill').textContent }`,
  );
  if (shown.note === null) {
    // That year holds errors of its own: the export shows them instead, and nothing says saved.
    assert.equal(shown.saved, false, JSON.stringify(shown));
  } else {
    assert.equal(shown.saved, false);
    assert.ok(shown.note.includes(first), JSON.stringify(shown));
    await openFromPage(session, By.xpath("//button[contains(., 'Enregistrer le pack')]"), 'Enregistrer');
    await pressInWindow('Enregistrer', 'Return');
    await waitFor('.saved-title', 'Pack enregistré');
    const second = await savedPath();
    written.push(second);
    assert.notEqual(JSON.parse(fs.readFileSync(second, 'utf8')).annee, JSON.parse(saved).annee);
  }
  assert.notEqual(shown.pill, 'DAS ' + JSON.parse(saved).annee);
  // The dialog saved where it stood: those files are no part of the machine's state.
  for (const file of written) fs.rmSync(file, { force: true });
}
// -------------------------------------------------------------------------------
// ---- Arabic as the window draws it, and the window's own colour -------------
// Draws pairs of words in the page's own type on a canvas, which goes through
// the same text shaping and drawing as the page, and compares where the ink
// falls. Each pair shares its first letter, so that letter must stand at the
// same height in both words; the final ي must show its two dots under the
// tail, which the final ى has not.
async function checkArabicDrawing(session) {
  const ink = await session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const family = getComputedStyle(document.body).fontFamily;
      const size = 64;
      await document.fonts.load(size + 'px ' + family, 'فيى بنں');
      const arabicFaces = [...document.fonts].filter((f) =>
        f.family.replace(/["']/g, '') === 'Noto Sans Arabic Variable' && /U\\+0?600/i.test(f.unicodeRange));
      function draw(text) {
        const canvas = document.createElement('canvas');
        canvas.width = 4 * size;
        canvas.height = 4 * size;
        const g = canvas.getContext('2d');
        g.font = size + 'px ' + family;
        g.direction = 'rtl';
        g.textAlign = 'center';
        g.fillText(text, 2 * size, 2 * size);
        const data = g.getImageData(0, 0, canvas.width, canvas.height).data;
        let top = -1;
        let bottom = -1;
        for (let y = 0; y < canvas.height; y++)
          for (let x = 0; x < canvas.width; x++)
            if (data[(y * canvas.width + x) * 4 + 3] > 128) {
              if (top < 0) top = y;
              bottom = y;
            }
        return { top, bottom };
      }
      const words = ['في', 'فى', 'بن', 'بں'];
      done({ loaded: arabicFaces.map((f) => f.status), ...Object.fromEntries(words.map((w) => [w, draw(w)])) });
    })().catch((e) => done({ error: String(e) }));`);
  assert.equal(ink.error, undefined, ink.error);
  assert.ok(ink.loaded.includes('loaded'), `the page's Arabic face is not loaded: ${JSON.stringify(ink.loaded)}`);

  // Two words whose final letter differs only by its dots: the rest of the
  // word stays on the baseline, whichever letter ends it.
  const pairs = [
    ['في', 'فى', 'top'],
    ['بن', 'بں', 'bottom'],
  ];
  for (const [dotted, bare, edge] of pairs) {
    assert.ok(
      Math.abs(ink[dotted][edge] - ink[bare][edge]) <= 1,
      `${dotted} is drawn off the baseline: ${edge} ${ink[dotted][edge]} against ${ink[bare][edge]} for ${bare}`,
    );
  }
  // The dots of the final ي hang below the tail (at 64 px, about 12 px lower).
  assert.ok(
    ink['في'].bottom - ink['فى'].bottom >= 6,
    `the final ي is drawn without its dots: lowest ink ${ink['في'].bottom} against ${ink['فى'].bottom} for ى`,
  );
}

// What shows through where the page draws nothing is what the window shows
// before the page's first frame: it must be the page's paper colour.
async function checkPaperBehindPage(session) {
  if (!hasXdotool()) {
    console.log('  (xdotool missing: skipped)');
    return;
  }
  await session.executeScript(`
    document.documentElement.style.background = 'transparent';
    document.body.style.visibility = 'hidden';`);
  try {
    const id = findWindow(TITLE);
    assert.ok(id, 'no main window');
    let pixel = '';
    for (let i = 0; i < 20 && pixel !== '#F8FAFC'; i++) {
      // A WebDriver screenshot makes the view paint its current state to the display.
      await session.takeScreenshot();
      await new Promise((r) => setTimeout(r, 250));
      const text = execFileSync('import', ['-window', id, '-crop', '1x1+540+400', '-depth', '8', 'txt:-']).toString();
      pixel = (text.match(/#[0-9A-F]{6}/i) ?? [''])[0].toUpperCase();
    }
    assert.equal(pixel, '#F8FAFC');
  } finally {
    await session.executeScript(`
      document.documentElement.style.background = '';
      document.body.style.visibility = '';`);
  }
}

async function checkArabicAndPaper(session) {
  await check('arabic: the final ي keeps its dots and words stay on the baseline', () => checkArabicDrawing(session));
  await check('window: the page\'s paper colour shows where the page draws nothing', () => checkPaperBehindPage(session));
}
// ---- Printing ------------------------------------------------------------
// WebKit makes window.print() do nothing in a page under automation, so this
// check starts the program on its own, as a user would, and prints with the
// keyboard: the page's Ctrl+P must reach WebKit's print dialog, whose "Print
// to File" printer writes a PDF. Nothing in the shell may swallow it.
async function checkPrinting() {
  await check('print: Ctrl+P opens the print dialog; once cancelled it opens again and prints to a PDF file', async () => {
    if (!hasXdotool()) {
      console.log('  (xdotool missing: skipped)');
      return;
    }
    const home = path.join(work, 'print');
    const documents = path.join(home, 'documents');
    const config = path.join(home, 'config');
    fs.mkdirSync(documents, { recursive: true });
    fs.mkdirSync(config, { recursive: true });
    // The file printer writes into the user's documents folder.
    fs.writeFileSync(path.join(config, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
    const { QUARTALO_AUTOMATION: _, ...plain } = env;
    const program = spawn(path.resolve(binary), [], {
      env: { ...plain, XDG_CONFIG_HOME: config, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') },
      stdio: 'ignore',
    });
    try {
      const ownWindow = () => {
        try {
          return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(program.pid), '--name', '^Quartalo']).toString().trim().split('\n')[0];
        } catch {
          return '';
        }
      };
      let main = '';
      assert.ok(await waitUntil(() => (main = ownWindow()) !== '', 20000), 'the program opened no window');
      // The print dialog speaks the page's language: French on a first run.
      const title = 'Imprimer';
      // Until the page has loaded, Ctrl+P reaches nothing that prints: it is
      // pressed again until the dialog shows, and never while it is shown
      // (the dialog would take it for its own).
      const openPrintDialog = async () => {
        const shown = await waitUntil(async () => {
          if (findWindow(title)) return true;
          typeInto(main, [['key', ['ctrl+p']]]);
          return waitUntil(() => findWindow(title) !== '', 5000);
        }, 60000);
        assert.ok(shown, `no print dialog titled ${title} appeared`);
      };
      // A cancelled dialog leaves printing available: Ctrl+P opens it again.
      await openPrintDialog();
      await pressInWindow(title, 'Escape');
      await openPrintDialog();
      // With no printer installed, the dialog lists "Print to File" without
      // choosing it once the printers are found: pick it, then print. Only
      // then does Return print, and the dialog close.
      await typeUntilClosed(title, [['key', ['Down', 'Return']]], 60000);
      let pdf = '';
      const written = await waitUntil(() => {
        pdf = fs.readdirSync(documents).find((f) => f.endsWith('.pdf')) ?? '';
        return pdf !== '' && fs.readFileSync(path.join(documents, pdf)).subarray(0, 5).toString() === '%PDF-';
      }, 20000);
      assert.ok(written, `no PDF written in ${documents} (found ${pdf || 'nothing'})`);
    } finally {
      const exited = new Promise((resolve) => program.once('exit', resolve));
      program.kill();
      await exited;
    }
  });
}

// Before any session: the program runs on its own here, with the display to itself.
await checkPrinting();

installStubBrowser();
const driver = await startDriver();
let session;
try {
  const first = await openSession(driver.url);
  session = first.session;
  console.log(`session ready, page loaded: ${first.startedIn.toFixed(0)} ms`);

  await check('window: title, page and size as it opens', async () => {
    assert.equal(await session.getTitle(), TITLE);
    assert.equal(await session.getCurrentUrl(), 'app://localhost/index.html');
    const rect = await session.manage().window().getRect();
    assert.equal(rect.width, 1080);
    assert.equal(rect.height, 760);
    const inner = await session.executeScript('return [window.innerWidth, window.innerHeight, window.devicePixelRatio]');
    assert.deepEqual(inner, [1080, 760, 1]);
  });

  await check('window: cannot be made smaller than 860 x 600', async () => {
    await session.manage().window().setRect({ width: 500, height: 400 });
    await session.wait(async () => {
      const r = await session.manage().window().getRect();
      return r.width >= 860 && r.height >= 600;
    }, 5000);
    await session.manage().window().setRect({ width: 1080, height: 760 });
  });

  await check('scan: the sample folder gives a ScanResult', async () => {
    if (!sampleFolder || !fs.existsSync(path.join(sampleFolder, 'PERS0.DTA'))) {
      console.log('  (no sample folder: skipped)');
      return;
    }
    const reply = await invoke(session, 'scan_pcpaie_folder', { path: path.resolve(sampleFolder) });
    assert.equal(reply.ok, true, JSON.stringify(reply.error));
    assert.equal(typeof reply.value, 'object');
    assert.ok(Array.isArray(reply.value.employees) && reply.value.employees.length > 0);
    assert.ok(Array.isArray(reply.value.years));
  });

  await check('scan: a folder without PERS0.DTA rejects with the scan text', async () => {
    const empty = fs.mkdtempSync(path.join(work, 'empty-'));
    assert.equal(await rejected(session, 'scan_pcpaie_folder', { path: empty }), NO_PERS0);
  });

  await check('invoke: argument and name errors reach the page as strings', async () => {
    assert.equal(
      await rejected(session, 'scan_pcpaie_folder', {}),
      'invalid args `path` for command `scan_pcpaie_folder`: command scan_pcpaie_folder missing required key path',
    );
    assert.equal(await rejected(session, 'Scan_pcpaie_folder', { path: '/' }), 'Command Scan_pcpaie_folder not found');
    assert.equal(await rejected(session, 'dialog:message', {}), 'Command dialog:message not found');
  });

  await check('write: the file holds exactly the bytes sent, Arabic path included', async () => {
    const target = await chooseSaveTarget(session, path.join(work, 'ملف.quartalopack'));
    fs.writeFileSync(target, 'an older and much longer content than the new one');
    const bytes = [...Buffer.from('{"a":"é"}\n')];
    const reply = await invoke(session, 'write_file_bytes', { path: target, data: bytes });
    assert.deepEqual(reply, { ok: true, value: null });
    assert.deepEqual([...fs.readFileSync(target)], bytes);
  });

  await check('write: a folder that does not exist rejects with the system reason', async () => {
    // The folder goes away between the choice and the save.
    fs.mkdirSync(path.join(work, 'missing'));
    const target = await chooseSaveTarget(session, path.join(work, 'missing', 'x.quartalopack'));
    fs.rmSync(path.join(work, 'missing'), { recursive: true });
    const error = await rejected(session, 'write_file_bytes', { path: target, data: [1] });
    assert.match(error, /^Écriture .+: .+ \(os error 2\)$/);
    assert.ok(error.startsWith(`Écriture ${target}: `));
    assert.equal(fs.existsSync(path.dirname(target)), false);
  });

  await check('write: long byte arrays keep the same argument rules', async () => {
    const target = path.join(work, 'long.quartalopack');
    const bytes = Array.from({ length: 5000 }, (_, i) => i & 255);
    assert.equal(
      await rejected(session, 'write_file_bytes', { data: bytes }),
      'invalid args `path` for command `write_file_bytes`: command write_file_bytes missing required key path',
    );
    assert.equal(
      await rejected(session, 'write_file_bytes', { path: target, data: [...bytes, 256] }),
      'invalid args `data` for command `write_file_bytes`: invalid value: integer `256` at index 5000, expected an integer from 0 to 255',
    );
    assert.equal(fs.existsSync(target), false);
    await chooseSaveTarget(session, target);
    const reply = await invoke(session, 'write_file_bytes', { path: target, data: bytes });
    assert.deepEqual(reply, { ok: true, value: null });
    assert.deepEqual([...fs.readFileSync(target)], bytes);
  });

  await check('page policy: foreign and unlisted inline scripts refused, inline styles and data images allowed', async () => {
    const outcome = await session.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      window.__inlineRan = false;
      const inline = document.createElement('script');
      inline.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(inline);
      const foreign = document.createElement('script');
      foreign.src = 'http://127.0.0.1:9/x.js';
      document.head.appendChild(foreign);
      const box = document.createElement('div');
      box.setAttribute('style', 'width: 37px');
      document.body.appendChild(box);
      const img = new Image();
      img.onload = () => finish(true);
      img.onerror = () => finish(false);
      img.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
      function finish(imageShown) {
        setTimeout(() => done({ inlineRan: window.__inlineRan, width: box.getBoundingClientRect().width,
                                imageShown, violations }), 300);
      }`);
    assert.equal(outcome.inlineRan, false);
    assert.equal(outcome.width, 37);
    assert.equal(outcome.imageShown, true);
    assert.ok(outcome.violations.some((d) => d.startsWith('script-src')), JSON.stringify(outcome.violations));
  });

  await check('page: new windows do not open inside the program', async () => {
    const opened = await session.executeScript('return window.open("https://example.invalid/") === null');
    assert.equal(opened, true);
    assert.equal((await session.getAllWindowHandles()).length, 1);
    await session.executeScript('location.href = "https://example.invalid/"');
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await session.getCurrentUrl(), 'app://localhost/index.html');
  });

  await check('dialogs: the folder picker cancels to null, the save dialog answers the chosen path', async () => {
    if (!hasXdotool()) {
      console.log('  (xdotool missing: skipped)');
      return;
    }
    await session.executeScript(`
      window.__dialog = undefined;
      window.__QUARTALO__.invoke('dialog:open', { options: { directory: true, multiple: false, title: 'Choisir le dossier de paie' } })
        .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`);
    await pressInWindow('Choisir le dossier de paie', 'Escape');
    await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 20000, 'the dialog gave the page no answer');
    assert.deepEqual(await session.executeScript('return window.__dialog'), { v: null });

    const suggested = path.join(work, 'DAS_2025.quartalopack');
    await session.executeScript(`
      window.__dialog = undefined;
      window.__QUARTALO__.invoke('dialog:save', { options: { defaultPath: arguments[0],
          filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }] } })
        .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`, suggested);
    await pressInWindow('Enregistrer', 'Return');
    await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 20000, 'the dialog gave the page no answer');
    assert.deepEqual(await session.executeScript('return window.__dialog'), { v: suggested });
  });

  await check('dialogs: asked in Arabic, they carry its words; a language the page does not speak is refused', async () => {
    if (!hasXdotool()) {
      console.log('  (xdotool missing: skipped)');
      return;
    }
    const ask = async (command, options, title, key) => {
      await session.executeScript(`
        window.__dialog = undefined;
        window.__QUARTALO__.invoke(arguments[0], { options: arguments[1] })
          .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`, command, options);
      await pressInWindow(title, key);
      await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 20000, 'the dialog gave the page no answer');
      return session.executeScript('return window.__dialog');
    };
    const title = '\u0627\u062e\u062a\u064a\u0627\u0631 \u0645\u062c\u0644\u062f \u0627\u0644\u0623\u062c\u0648\u0631';
    assert.deepEqual(await ask('dialog:open', { directory: true, title, language: 'ar' }, title, 'Escape'), { v: null });
    // Without a title of the page's, the save dialog takes the program's own, in Arabic.
    const suggested = path.join(work, 'D25E0000000009.TXT');
    assert.deepEqual(await ask('dialog:save', { defaultPath: suggested, language: 'ar' }, '\u062d\u0641\u0638', 'Return'), {
      v: suggested,
    });
    const refused = 'dialog options: `language` must be "fr" or "ar"';
    assert.equal(await rejected(session, 'dialog:open', { options: { directory: true, language: 'en' } }), refused);
    assert.equal(await rejected(session, 'dialog:save', { options: { language: 'AR' } }), refused);
    assert.equal(await rejected(session, 'dialog:language', {}), 'dialog language: `language` is missing');
    assert.deepEqual(await invoke(session, 'dialog:language', { language: 'fr' }), { ok: true, value: null });
    assert.equal(findWindow(title), '', 'no dialog left open');
  });

  await check('write: a 5,000-employee pack (2,000,000 bytes) round trip', async () => {
    const target = await chooseSaveTarget(session, path.join(work, 'large.quartalopack'));
    const timing = await session.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const size = 2000000;
      const data = new Array(size);
      for (let i = 0; i < size; i++) data[i] = (i * 7 + 3) & 255;
      const started = performance.now();
      window.__QUARTALO__.invoke('write_file_bytes', { path: arguments[0], data }).then(
        (value) => done({ value, ms: performance.now() - started }),
        (error) => done({ error, ms: performance.now() - started }));`, target);
    assert.equal(timing.value, null, JSON.stringify(timing.error));
    const written = fs.readFileSync(target);
    assert.equal(written.length, 2000000);
    assert.equal(written[12345], (12345 * 7 + 3) & 255);
    console.log(`  save of 2,000,000 bytes, invoke to reply: ${timing.ms.toFixed(0)} ms`);
  });

  await check('review: focus follows the steps and the located field; the save stays truthful', async () => {
    await reviewAndSaveInWindow(session);
  });
  await checkArabicAndPaper(session);
  await hardenedShellChecks(session, driver);

  await check('storage: the chosen language survives a restart', async () => {
    await session.executeScript('localStorage.setItem("quartalo-lang", "ar")');
    await session.quit();
    session = undefined;
    const second = await openSession(driver.url);
    session = second.session;
    const attrs = await session.executeScript(
      'return [document.documentElement.lang, document.documentElement.dir, localStorage.getItem("quartalo-lang")]',
    );
    assert.deepEqual(attrs, ['ar', 'rtl', 'ar']);
    const store = path.join(env.XDG_DATA_HOME, 'com.nembra.quartalo');
    assert.ok(fs.existsSync(store), `${store} should hold the page's storage`);
  });
} finally {
  if (session) await session.quit().catch(() => {});
  if (driver.process.exitCode === null && driver.process.signalCode === null) {
    const exited = new Promise((resolve) => driver.process.once('exit', resolve));
    driver.process.kill();
    await exited;
  }
}

// ---- The shell hardened: saves, network, sandbox, crashes, inspector --------
//
// Function declarations only: the main sequence above calls them before this
// part of the module has run. A stub stands in for the system's browser: it logs each address it is
// handed, so the checks see what the program let out.

function installStubBrowser() {
  const stub = path.join(work, 'stub-browser.sh');
  fs.writeFileSync(stub, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${path.join(work, 'opened.log')}'\n`, { mode: 0o755 });
  const applications = path.join(env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(applications, { recursive: true });
  fs.writeFileSync(
    path.join(applications, 'quartalo-stub-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Stub browser\nExec=${stub} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  fs.mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  fs.writeFileSync(
    path.join(env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto'].map((s) => `x-scheme-handler/${s}=quartalo-stub-browser.desktop\n`).join(''),
  );
}

function openedLinks() {
  try {
    return fs.readFileSync(path.join(work, 'opened.log'), 'utf8').split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

function processTree(root) {
  const rows = execFileSync('ps', ['-eo', 'pid=,ppid=,comm='])
    .toString()
    .trim()
    .split('\n')
    .map((l) => l.trim().split(/\s+/))
    .map(([p, pp, c]) => ({ pid: +p, ppid: +pp, comm: c }));
  const found = [];
  const walk = (parent) => {
    for (const r of rows.filter((x) => x.ppid === parent)) {
      found.push(r);
      walk(r.pid);
    }
  };
  walk(root);
  return found;
}

function webProcesses(root) {
  return processTree(root).filter((p) => p.comm.startsWith('WebKitWebProces'));
}

// Counts every connection a loopback listener receives.
async function listener() {
  const server = net.createServer((socket) => {
    server.connections += 1;
    socket.destroy();
  });
  server.connections = 0;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Clicks the middle of an element with the display's own pointer, as a user
// would; WebDriver's clicks do not pass through the window's input events.
async function clickAsUser(session, locator) {
  const rect = await session.findElement(locator).getRect();
  const id = findWindow(TITLE);
  assert.ok(id, 'main window not found');
  const geometry = Object.fromEntries(
    execFileSync('xdotool', ['getwindowgeometry', '--shell', id])
      .toString()
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  );
  const x = Number(geometry.X) + Math.round(rect.x + rect.width / 2);
  const y = Number(geometry.Y) + Math.round(rect.y + rect.height / 2);
  execFileSync('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
  await sleep(300);
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

async function hardenedShellChecks(session, driver) {
  await check('save: only the chosen file and the detail its name calls for, once each', async () => {
    const folder = fs.mkdtempSync(path.join(work, 'grants-'));
    const header = await chooseSaveTarget(session, path.join(folder, 'D25E0000000001.TXT'), [
      'D25S0000000001.TXT',
      'bashrc',
    ]);
    const detail = path.join(folder, 'D25S0000000001.TXT');
    const notChosen = (p) => `Écriture ${p}: ce fichier n'a pas été choisi dans la fenêtre d'enregistrement`;
    assert.deepEqual(await invoke(session, 'write_file_bytes', { path: detail, data: [50] }), { ok: true, value: null });
    assert.deepEqual(await invoke(session, 'write_file_bytes', { path: header, data: [49] }), { ok: true, value: null });
    assert.equal(await rejected(session, 'write_file_bytes', { path: header, data: [51] }), notChosen(header));
    const asked = path.join(folder, 'bashrc');
    assert.equal(await rejected(session, 'write_file_bytes', { path: asked, data: [1] }), notChosen(asked));
    const elsewhere = path.join(folder, '..', 'elsewhere.txt');
    assert.equal(await rejected(session, 'write_file_bytes', { path: elsewhere, data: [1] }), notChosen(elsewhere));
    assert.equal(fs.readFileSync(header, 'utf8'), '1');
    assert.equal(fs.readFileSync(detail, 'utf8'), '2');
    assert.equal(fs.existsSync(asked), false);
    assert.equal(fs.existsSync(elsewhere), false);
    // A new file is its owner's only.
    assert.equal(fs.statSync(header).mode & 0o777, 0o600);
    // Hidden files are no companions at all.
    assert.equal(
      await rejected(session, 'dialog:save', { options: { defaultPath: header, companions: ['.bashrc'] } }),
      'dialog options: `companions` must be an array of file names',
    );
  });

  await check('save: an existing detail is replaced only once the user agreed, naming it', async () => {
    if (!hasXdotool()) {
      console.log('  (xdotool missing: skipped)');
      return;
    }
    const folder = fs.mkdtempSync(path.join(work, 'replace-'));
    const header = path.join(folder, 'D25E0000000001.TXT');
    const detail = path.join(folder, 'D25S0000000001.TXT');
    fs.writeFileSync(detail, 'earlier detail');
    // The question comes in the save dialog's language.
    const titles = { fr: ['Enregistrer', 'Remplacer \\?'], ar: ['\u062d\u0641\u0638', '\u0627\u0633\u062a\u0628\u062f\u0627\u0644\u061f'] };
    const ask = async (key, language = 'fr') => {
      await session.executeScript(`
        window.__dialog = undefined;
        window.__QUARTALO__.invoke('dialog:save', { options: arguments[0] })
          .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`,
        { defaultPath: header, companions: ['D25S0000000001.TXT'], language });
      // The question follows: a Return sent twice would answer it.
      await pressInWindow(titles[language][0], 'Return', true);
      await pressInWindow(titles[language][1], key);
      await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 20000, 'the dialog gave the page no answer');
      return session.executeScript('return window.__dialog');
    };
    // Refused: as if the dialog was cancelled, and nothing may be written.
    assert.deepEqual(await ask('Escape'), { v: null });
    assert.match(await rejected(session, 'write_file_bytes', { path: detail, data: [50] }), /n'a pas été choisi/);
    assert.deepEqual(await ask('Escape', 'ar'), { v: null });
    assert.deepEqual(await ask('alt+r'), { v: header });
    assert.deepEqual(await invoke(session, 'write_file_bytes', { path: detail, data: [50] }), { ok: true, value: null });
    assert.equal(fs.readFileSync(detail, 'utf8'), '2');
  });

  await check('save: the file dialogs leave nothing in the recent files', async () => {
    const recent = path.join(env.XDG_DATA_HOME, 'recently-used.xbel');
    const listed = fs.existsSync(recent) ? fs.readFileSync(recent, 'utf8') : '';
    assert.ok(!listed.includes('quartalopack'), `recent files list the packs:\n${listed}`);
  });

  await check('sandbox: the page runs in its own network and mount namespaces', async () => {
    const pages = webProcesses(driver.process.pid);
    assert.ok(pages.length > 0, 'no web process found');
    for (const { pid } of pages) {
      for (const ns of ['net', 'mnt']) {
        assert.notEqual(fs.readlinkSync(`/proc/${pid}/ns/${ns}`), fs.readlinkSync(`/proc/self/ns/${ns}`), ns);
      }
    }
  });

  await check('network: connection hints and outside links reach nothing; own links leave once per click', async () => {
    if (!hasXdotool()) {
      console.log('  (xdotool missing: skipped)');
      return;
    }
    const watch = await listener();
    const outside = `http://127.0.0.1:${watch.address().port}/`;
    const before = openedLinks().length;
    try {
      await session.executeScript(`
        const outside = arguments[0];
        for (const rel of ['preconnect', 'dns-prefetch', 'prefetch', 'preload']) {
          const link = document.createElement('link');
          link.rel = rel;
          link.href = outside + rel;
          if (rel === 'preload') link.as = 'fetch';
          document.head.appendChild(link);
        }
        const away = document.createElement('a');
        away.id = 'away';
        away.href = outside + 'new-window';
        away.target = '_blank';
        away.textContent = 'away';
        away.style.cssText = 'display:block;padding:12px;font-size:20px';
        document.body.prepend(away);
        scrollTo(0, 0);`, outside);
      // Clicks of the display, as a user's: only those let a link out.
      await clickAsUser(session, { id: 'away' });
      await clickAsUser(session, { css: 'a[href="https://nembra.example"]' });
      // Script may neither pick the address nor open more than the click allowed.
      await session.executeScript(`
        window.open('https://declaration.nembra.example/');
        window.open('https://nembra.example/');`);
      await sleep(1500);
      assert.equal(watch.connections, 0, 'a connection reached the loopback listener');
      assert.deepEqual(openedLinks().slice(before), ['https://nembra.example/']);
      assert.equal(await session.getCurrentUrl(), 'app://localhost/index.html');
    } finally {
      await session.executeScript(`document.getElementById('away')?.remove()`).catch(() => {});
      watch.close();
    }
  });

  await check('crash: a killed web process reloads the page, which says the review must be redone; after three reloads in a minute the window says the page stopped', async () => {
    // WebDriver ends its session when the page's process dies, so the program
    // runs on its own here and a driver attaches to it again afterwards.
    const inspector = await freePort();
    const attach = await startDriver([`--target=127.0.0.1:${inspector}`]);
    const ownEnv = { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` };
    ownEnv.XDG_DATA_HOME = path.join(work, 'crash-data');
    const program = spawn(path.resolve(binary), [], { env: ownEnv, stdio: 'ignore' });
    const attached = async () => {
      const s = await new Builder().usingServer(attach.url).withCapabilities({ browserName: 'Quartalo' }).build();
      await s.wait(async () => {
        try {
          return await s.executeScript('return document.readyState === "complete" && !!window.__QUARTALO__');
        } catch {
          return false;
        }
      }, 30000);
      return s;
    };
    // Quitting a session closes the window, so each session lives until the
    // crash ends it, and only the last one quits.
    let current;
    try {
      current = await attached();
      for (const [lang, start] of [
        ['fr', 'La page a dû être relancée après un incident'],
        ['ar', 'أُعيد تشغيل الصفحة بعد عطل'],
      ]) {
        await current.executeScript('localStorage.setItem("quartalo-lang", arguments[0])', lang);
        const [victim] = webProcesses(program.pid);
        assert.ok(victim, 'no web process found');
        process.kill(victim.pid, 'SIGKILL');
        // The driver ends the session once it sees the crash; quitting it
        // before then would close the window.
        await session.wait(async () => {
          try {
            await current.executeScript('return 1');
            return false;
          } catch (error) {
            return error.name === 'NoSuchSessionError';
          }
        }, 30000);
        current = await attached();
        const text = await current.executeScript('return document.querySelector("[data-restarted]")?.textContent ?? ""');
        assert.ok(text.startsWith(start), `${lang}: ${JSON.stringify(text)}`);
        assert.equal(await current.getCurrentUrl(), 'app://localhost/index.html');
        // The page works again.
        const empty = fs.mkdtempSync(path.join(work, 'empty-'));
        assert.equal(await rejected(current, 'scan_pcpaie_folder', { path: empty }), NO_PERS0);
      }
      // Once more: the third reload in a minute, still the page.
      {
        const [victim] = webProcesses(program.pid);
        assert.ok(victim, 'no web process found');
        process.kill(victim.pid, 'SIGKILL');
        await session.wait(async () => {
          try {
            await current.executeScript('return 1');
            return false;
          } catch (error) {
            return error.name === 'NoSuchSessionError';
          }
        }, 30000);
        current = await attached();
        assert.ok((await current.executeScript('return document.querySelector("[data-restarted]")?.textContent ?? ""')) !== '');
      }
      // A fourth death within the minute: the window says, in both languages,
      // that the page stopped and how to start again, instead of going blank.
      const [last] = webProcesses(program.pid);
      assert.ok(last, 'no web process found');
      process.kill(last.pid, 'SIGKILL');
      await session.wait(async () => {
        try {
          await current.executeScript('return 1');
          return false;
        } catch (error) {
          return error.name === 'NoSuchSessionError';
        }
      }, 30000);
      current = await new Builder().usingServer(attach.url).withCapabilities({ browserName: 'Quartalo' }).build();
      await current.wait(async () => {
        try {
          return await current.executeScript('return !!document.querySelector("[data-stopped]")');
        } catch {
          return false;
        }
      }, 30000);
      const notice = await current.executeScript('return document.body.innerText');
      assert.ok(notice.includes("La page de Quartalo s'est arrêtée plusieurs fois"), notice);
      assert.ok(notice.includes('توقفت صفحة Quartalo عدة مرات'), notice);
      assert.ok(notice.includes('relancez Quartalo'), notice);
    } finally {
      if (current) await current.quit().catch(() => {});
      if (program.exitCode === null && program.signalCode === null) {
        const exited = new Promise((resolve) => program.once('exit', resolve));
        program.kill('SIGTERM');
        await exited;
      }
      attach.process.kill();
    }
  });

  await check('inspector: the inspector variables are cleared when no automation was asked for', async () => {
    const [http, plain] = [await freePort(), await freePort()];
    const ownEnv = { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${http}`, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${plain}` };
    delete ownEnv.QUARTALO_AUTOMATION;
    ownEnv.XDG_DATA_HOME = path.join(work, 'plain-data');
    ownEnv.XDG_CACHE_HOME = path.join(work, 'plain-cache');
    const program = spawn(path.resolve(binary), [], { env: ownEnv, stdio: 'ignore' });
    try {
      // Running once its page's web process is up, and a little longer.
      for (let i = 0; i < 100 && webProcesses(program.pid).length === 0; i++) await sleep(100);
      assert.ok(webProcesses(program.pid).length > 0, 'the program did not start its page');
      await sleep(1500);
      for (const port of [http, plain]) {
        const reached = await new Promise((resolve) => {
          const socket = net.connect(port, '127.0.0.1', () => {
            socket.destroy();
            resolve(true);
          });
          socket.on('error', () => resolve(false));
        });
        assert.equal(reached, false, `something listens on the inspector port ${port}`);
      }
    } finally {
      const exited = new Promise((resolve) => program.once('exit', resolve));
      program.kill('SIGTERM');
      await exited;
    }
  });
}
// ---------------------------------------------------------------------------

console.log(results.join('\n'));
// The web processes may still be writing their caches for a few moments
// after the driver has gone; a folder left in /tmp is no test failure.
for (let attempt = 0; attempt < 20; attempt++) {
  try {
    fs.rmSync(work, { recursive: true, force: true });
    break;
  } catch {
    await new Promise((r) => setTimeout(r, 250));
  }
}
process.exit(results.some((r) => r.startsWith('FAIL')) || results.length === 0 ? 1 : 0);
