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

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../ui/package.json'));
const { Builder } = require('selenium-webdriver');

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
  const session = await new Builder()
    .usingServer(serverUrl)
    .withCapabilities({
      browserName: 'Quartalo',
      'webkitgtk:browserOptions': { binary: path.resolve(binary), args: [] },
    })
    .build();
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

function findWindow(title) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).toString().trim().split('\n')[0];
  } catch {
    return '';
  }
}

// Finds the dialog by its title and sends it a key as a user would, again
// until it closes: on a busy machine the file chooser may not listen yet when
// it first shows.
async function pressInWindow(title, key) {
  let id = '';
  for (let i = 0; i < 100 && !id; i++) {
    id = findWindow(title);
    if (!id) await new Promise((r) => setTimeout(r, 100));
  }
  assert.ok(id, `no window titled ${title}`);
  for (let attempt = 0; attempt < 20 && id; attempt++) {
    await new Promise((r) => setTimeout(r, 500));
    try {
      execFileSync('xdotool', ['windowfocus', '--sync', id], { stdio: 'ignore' });
      execFileSync('xdotool', ['key', '--clearmodifiers', key], { stdio: 'ignore' });
    } catch {
      // The dialog closed between the search and the key: the earlier key did it.
    }
    await new Promise((r) => setTimeout(r, 500));
    id = findWindow(title);
  }
  assert.equal(id, '', `the window titled ${title} did not close`);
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
  await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 10000);
  const answer = await session.executeScript('return window.__dialog');
  assert.deepEqual(answer, { v: suggested });
  return answer.v;
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(`ok   ${name}`);
  } catch (error) {
    results.push(`FAIL ${name}\n     ${String(error && error.stack ? error.stack : error).split('\n').join('\n     ')}`);
  }
}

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
    await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 10000);
    assert.deepEqual(await session.executeScript('return window.__dialog'), { v: null });

    const suggested = path.join(work, 'DAS_2025.quartalopack');
    await session.executeScript(`
      window.__dialog = undefined;
      window.__QUARTALO__.invoke('dialog:save', { options: { defaultPath: arguments[0],
          filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }] } })
        .then((v) => { window.__dialog = { v }; }, (e) => { window.__dialog = { e }; });`, suggested);
    await pressInWindow('Enregistrer', 'Return');
    await session.wait(async () => session.executeScript('return window.__dialog !== undefined'), 10000);
    assert.deepEqual(await session.executeScript('return window.__dialog'), { v: suggested });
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
  await check('save: only the chosen file and its declared companion, once each', async () => {
    const folder = fs.mkdtempSync(path.join(work, 'grants-'));
    const pack = await chooseSaveTarget(session, path.join(folder, 'DAS_2025.quartalopack'), ['DAS_2025.txt']);
    const detail = path.join(folder, 'DAS_2025.txt');
    const notChosen = (p) => `Écriture ${p}: ce fichier n'a pas été choisi dans la fenêtre d'enregistrement`;
    assert.deepEqual(await invoke(session, 'write_file_bytes', { path: pack, data: [49] }), { ok: true, value: null });
    assert.deepEqual(await invoke(session, 'write_file_bytes', { path: detail, data: [50] }), { ok: true, value: null });
    assert.equal(await rejected(session, 'write_file_bytes', { path: pack, data: [51] }), notChosen(pack));
    const elsewhere = path.join(folder, '..', 'elsewhere.txt');
    assert.equal(await rejected(session, 'write_file_bytes', { path: elsewhere, data: [1] }), notChosen(elsewhere));
    assert.equal(fs.readFileSync(pack, 'utf8'), '1');
    assert.equal(fs.readFileSync(detail, 'utf8'), '2');
    assert.equal(fs.existsSync(elsewhere), false);
    // A new pack is its owner's only.
    assert.equal(fs.statSync(pack).mode & 0o777, 0o600);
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

  await check('crash: a killed web process reloads the page, which says the review must be redone', async () => {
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
