// The client file in the real program, driven through WebKitWebDriver under a
// display: a number typed for the demo folder, the program closed and started
// again, the folder reopened from the recent clients: the number is back and
// the notice says so. Run inside a display (xvfb-run -a):
//
//   node tests/clients/window_restore.e2e.mjs BUILD/quartalo samples/demo [SCREENSHOT_FOLDER]

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { chooseFolder, waitUntil } from '../shell/gtk_dialogs.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../ui/package.json'));
const { Builder, By } = require('selenium-webdriver');

const [binary, sampleFolder, shots] = process.argv.slice(2);
assert.ok(binary && fs.existsSync(binary), 'usage: window_restore.e2e.mjs PROGRAM SAMPLE_FOLDER [SCREENSHOTS]');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quartalo-client-window-'));
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(work, 'data'),
  XDG_CACHE_HOME: path.join(work, 'cache'),
  XDG_CONFIG_HOME: path.join(work, 'config'),
  GSETTINGS_BACKEND: 'memory',
  QUARTALO_AUTOMATION: '1',
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startDriver() {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  for (let i = 0; i < 200; i++) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.on('error', () => resolve(false));
    });
    if (up) return { process: driver, url: `http://127.0.0.1:${port}` };
    await sleep(50);
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}

// A program that cannot start (no display) leaves the driver waiting for it
// for ever: the session is given a minute, then the run fails saying so.
async function openSession(url) {
  const started = new Builder()
    .usingServer(url)
    .withCapabilities({ browserName: 'Quartalo', 'webkitgtk:browserOptions': { binary: path.resolve(binary), args: [] } })
    .build();
  const session = await Promise.race([
    started,
    new Promise((_, reject) =>
      setTimeout(() => reject(new Error('the program started no WebDriver session within 60 s')), 60000).unref(),
    ),
  ]);
  await session.manage().setTimeouts({ script: 60000 });
  return session;
}

const waitText = (session, css, text, ms = 30000) =>
  session.wait(
    async () => session.executeScript('return [...document.querySelectorAll(arguments[0])].some((el) => el.textContent.includes(arguments[1]))', css, text),
    ms,
  );

async function shot(session, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  fs.writeFileSync(path.join(shots, `${name}.png`), await session.takeScreenshot(), 'base64');
}

const driver = await startDriver();
try {
  // First run: read the folder, type a number for 00007.
  let session = await openSession(driver.url);
  await (await session.findElement(By.css('.btn-primary.btn-large'))).click();
  await chooseFolder('Choisir le dossier de paie', path.resolve(sampleFolder));
  await waitText(session, 'h2', 'Employeur');
  const search = await session.findElement(By.css('input[type="search"]'));
  await search.sendKeys('00007');
  const editor = await session.findElement(By.css('tr[data-matricule="00007"] input[data-field="nas"]'));
  await editor.sendKeys('901122334451');
  // Written a moment after the last keystroke: wait until the client file holds it.
  await session.wait(async () => {
    const list = await session.executeAsyncScript('const done = arguments[0]; window.__QUARTALO__.invoke("client_list", {}).then(done, () => done(null));');
    return list && list.clients[0] && list.clients[0].years.some((y) => y.correctionCount === 1);
  }, 20000);
  await session.quit();
  const file = path.join(env.XDG_DATA_HOME, 'com.nembra.quartalo', 'clients.sqlite3');
  assert.equal(fs.statSync(file).mode & 0o777, 0o600, 'the client file is its owner’s only');
  console.log('ok   first run: a number typed and kept in', file);

  // Second run: the recent client reopens in one press, its number back.
  session = await openSession(driver.url);
  await waitText(session, '.client-row', 'SARL');
  await shot(session, 'window-recent-clients');
  await (await session.findElement(By.css('.client-row button'))).click();
  await waitText(session, '[data-client-notice="restored"]', 'rétablie');
  const notice = await session.executeScript('return document.querySelector(\'[data-client-notice="restored"]\').textContent');
  assert.match(notice, /^1 correction du \d\d\/\d\d\/\d{4} à \d\d:\d\d rétablie/);
  const search2 = await session.findElement(By.css('input[type="search"]'));
  await search2.sendKeys('00007');
  await waitText(session, 'tr[data-matricule="00007"]', '901122334451', 10000).catch(async () => {
    const value = await session.executeScript('const i = document.querySelector(\'tr[data-matricule="00007"] input\'); return i && i.value');
    assert.equal(value, '901122334451');
  });
  await shot(session, 'window-restored');
  console.log('ok   second run:', notice.trim());
  await session.quit();
} finally {
  const exited = new Promise((resolve) => driver.process.once('exit', resolve));
  driver.process.kill();
  await exited;
  // The web processes may still be writing their caches for a few moments
  // after the driver has gone; a folder left in /tmp is no test failure.
  const removed = await waitUntil(() => {
    try {
      fs.rmSync(work, { recursive: true, force: true });
      return true;
    } catch {
      return false;
    }
  }, 5000);
  if (!removed) console.log('  (left behind:', work, ')');
}
