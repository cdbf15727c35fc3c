// Figures of the real program, printed, never asserted. Run inside a display:
//
//   xvfb-run -a node tests/shell/window.bench.mjs BUILD/quartalo [RUNS [FOLDER]]
//
// - start-up: from asking WebDriver for a session (which starts the program)
//   to the page's first contentful paint, per run;
// - a save of 2,000,000 bytes (a pack of about 5,000 employees) through
//   window.__QUARTALO__.invoke, first call and following calls (each after
//   the save dialog, answered with xdotool, since only a chosen file is written);
// - peak resident memory (VmHWM) of the program and its two web processes;
// - with FOLDER (see build/quartalo-bench-amplifying-folder), the same peaks
//   in a fresh program after scanning that folder, and the reply's size;
// - with --review FOLDER (e.g. 2,000 employees over 3 years made by
//   build/quartalo-make-sample), the page as an accountant works it: the
//   folder read through the real dialog, then from the input event to the
//   second painted frame, a search keystroke, a keystroke in a Latin-name
//   field, a year change, a language switch on the review and the export
//   steps, and entering the export step; beside each, the time the page's
//   own handlers took (to the end of the event's microtasks), the elements
//   on the page, and the memory of the window's processes on each step;
// - with --unknown FOLDER (a PAIES.DTA whose payees PERS0.DTA does not hold),
//   the time from accepting the folder to the review on screen, and the peaks;
// - the size of the executable.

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

// Options first, then the positional arguments.
const argv = process.argv.slice(2);
function option(name) {
  const at = argv.indexOf(name);
  if (at < 0) return null;
  const [, value] = argv.splice(at, 2);
  return path.resolve(value);
}
const reviewFolder = option('--review');
const unknownFolder = option('--unknown');
const binary = path.resolve(argv[0] ?? 'build/quartalo');
const runs = Number(argv[1] ?? 3);
const scanFolder = argv[2] ? path.resolve(argv[2]) : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quartalo-bench-'));
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(work, 'data'),
  XDG_CACHE_HOME: path.join(work, 'cache'),
  GSETTINGS_BACKEND: 'memory',
  QUARTALO_AUTOMATION: '1',
};

console.log(`load average at the start: ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} (${os.cpus().length} cores)`);

const port = await new Promise((resolve) => {
  const server = net.createServer();
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 500));

function descendants(pid) {
  const out = execFileSync('ps', ['-eo', 'pid=,ppid=,comm=']).toString().trim().split('\n');
  const rows = out.map((l) => l.trim().split(/\s+/)).map(([p, pp, c]) => ({ pid: +p, ppid: +pp, comm: c }));
  const found = [];
  const walk = (parent) => {
    for (const r of rows.filter((x) => x.ppid === parent)) {
      found.push(r);
      walk(r.pid);
    }
  };
  walk(pid);
  return found;
}

// User and system time of a process so far, in milliseconds: on a busy
// machine this shows the work done, where the wall time mostly shows waiting.
function cpuMs(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond;
  } catch {
    return 0;
  }
}
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

function peakKiB(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
  } catch {
    return NaN;
  }
}

// Opens the save dialog as the page does and accepts the suggested file.
async function chooseSaveTarget(session, target) {
  await session.executeScript(`
    window.__chosen = undefined;
    window.__QUARTALO__.invoke('dialog:save', { options: { defaultPath: arguments[0] } })
      .then((v) => { window.__chosen = v; }, () => { window.__chosen = null; });`, target);
  for (let i = 0; i < 100; i++) {
    let id = '';
    try {
      id = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Enregistrer$']).toString().trim().split('\n')[0];
    } catch {}
    if (id) {
      try {
        execFileSync('xdotool', ['windowfocus', '--sync', id], { stdio: 'ignore' });
        execFileSync('xdotool', ['key', '--clearmodifiers', 'Return'], { stdio: 'ignore' });
      } catch {}
    }
    await new Promise((r) => setTimeout(r, 200));
    if (await session.executeScript('return window.__chosen !== undefined')) break;
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const startups = [];
let memory = null;
const saves = [];
const saveCpu = [];

for (let run = 0; run < runs; run++) {
  const asked = Date.now();
  const session = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'Quartalo', 'webkitgtk:browserOptions': { binary, args: [] } })
    .build();
  await session.manage().setTimeouts({ script: 120000 });
  const paint = await session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const look = () => {
      const fcp = performance.getEntriesByName('first-contentful-paint')[0];
      if (fcp) done(performance.timeOrigin + fcp.startTime); else setTimeout(look, 20);
    };
    look();`);
  startups.push(paint - asked);

  if (run === 0) {
    await session.executeScript(`
      const data = new Array(2000000);
      for (let i = 0; i < data.length; i++) data[i] = (i * 7 + 3) & 255;
      window.__benchData = data;`);
    const program = descendants(driver.pid).filter((p) => /quartalo|WebKitWebProces/.test(p.comm));
    for (let k = 0; k < 5; k++) {
      // Whatever a previous save left there: the dialog would ask before replacing it.
      fs.rmSync(path.join(work, 'pack.bin'), { force: true });
      await chooseSaveTarget(session, path.join(work, 'pack.bin'));
      const before = program.reduce((sum, p) => sum + cpuMs(p.pid), 0);
      const ms = await session.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const data = window.__benchData;
        const started = performance.now();
        window.__QUARTALO__.invoke('write_file_bytes', { path: arguments[0], data })
          .then(() => done(performance.now() - started), (e) => done(-1));`, path.join(work, 'pack.bin'));
      saveCpu.push(program.reduce((sum, p) => sum + cpuMs(p.pid), 0) - before);
      saves.push(ms);
    }
    const procs = descendants(driver.pid);
    memory = procs
      .filter((p) => /quartalo|WebKitWebProces|WebKitNetworkPr/.test(p.comm))
      .map((p) => ({ name: p.comm, peakMiB: peakKiB(p.pid) / 1024 }));
  }
  await session.quit();
}

// A fresh program that scans the folder once: the peaks then show what the
// reply costs on its way to the page.
let scanMemory = null;
if (scanFolder) {
  const session = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'Quartalo', 'webkitgtk:browserOptions': { binary, args: [] } })
    .build();
  await session.manage().setTimeouts({ script: 600000 });
  await session.wait(async () => session.executeScript('return document.readyState === "complete" && !!window.__QUARTALO__'), 60000);
  const reply = await session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const started = performance.now();
    window.__QUARTALO__.invoke('scan_pcpaie_folder', { path: arguments[0] }).then(
      (scan) => { const size = JSON.stringify(scan).length; done({ size, ms: performance.now() - started }); },
      (error) => done({ error: String(error), ms: performance.now() - started }));`, scanFolder);
  scanMemory = {
    reply,
    peaks: descendants(driver.pid)
      .filter((p) => /quartalo|WebKitWebProces/.test(p.comm))
      .map((p) => ({ name: p.comm, peakMiB: peakKiB(p.pid) / 1024 })),
  };
  await session.quit();
}

// ---- The page at work ------------------------------------------------------

function findWindow(title) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).toString().trim().split('\n')[0];
  } catch {
    return '';
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Presses the page's folder button and answers the real folder picker with
// the folder typed in its location entry; resolves when the dialog has closed,
// with the time it closed.
async function readFolderThroughDialog(session, folder) {
  await session.executeScript(`
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Choisir le dossier de paie'));
    setTimeout(() => button.click(), 0);`);
  const title = 'Choisir le dossier de paie';
  let id = '';
  for (let i = 0; i < 200 && !id; i++) {
    id = findWindow(title);
    if (!id) await sleep(100);
  }
  if (!id) throw new Error('the folder picker did not open');
  // The chooser may not listen yet when it first shows: wait until its location entry takes the text.
  await sleep(800);
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+l']);
  await sleep(300);
  execFileSync('xdotool', ['type', '--delay', '10', folder]);
  await sleep(300);
  let accepted = 0;
  for (let attempt = 0; attempt < 20 && findWindow(title); attempt++) {
    accepted = Date.now();
    try {
      execFileSync('xdotool', ['windowfocus', '--sync', id], { stdio: 'ignore' });
      execFileSync('xdotool', ['key', '--clearmodifiers', 'Return'], { stdio: 'ignore' });
    } catch {}
    await sleep(200);
  }
  return accepted;
}

async function waitForReview(session, timeoutMs) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    const shown = await session.executeScript(`return !!document.querySelector('#employer-heading') && !document.querySelector('[aria-busy="true"]');`);
    if (shown) return Date.now();
    await sleep(50);
  }
  throw new Error('the review did not show');
}

// The window's processes: the program (UI process), its web process and its
// network process, under whatever sandbox wrapper starts them.
const roles = [
  ['UI', /^quartalo/],
  ['web', /^WebKitWebProces/],
  ['network', /^WebKitNetworkPr/],
];

// Resident and peak memory summed over the window's processes (the figures
// the earlier runs printed), and each process's proportional share (PSS):
// a page of a shared library counts once over all the processes that map it,
// where the sum of RSS counts it in each. PSS is split into anonymous memory
// (heaps, the script engine, drawn layers), file-backed (code and data of the
// libraries, fonts) and shared memory (buffers passed between the processes).
// The file-backed share falls while other programs map the same libraries
// (another WebKit window on the machine): between runs on a shared machine,
// compare the anonymous figures.
function memoryNow(pid) {
  const procs = descendants(pid).filter((p) => roles.some(([, re]) => re.test(p.comm)));
  const read = (p, key) => {
    try {
      return Number(new RegExp(`${key}:\\s+(\\d+)`).exec(fs.readFileSync(`/proc/${p.pid}/status`, 'utf8'))[1]) / 1024;
    } catch {
      return NaN;
    }
  };
  const rollup = (p) => {
    let text = '';
    try {
      text = fs.readFileSync(`/proc/${p.pid}/smaps_rollup`, 'utf8');
    } catch {}
    const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? NaN) / 1024;
    return { pss: field('Pss'), anon: field('Pss_Anon'), file: field('Pss_File'), shmem: field('Pss_Shmem') };
  };
  const perRole = roles.map(([role, re]) => {
    const mine = procs.filter((p) => re.test(p.comm));
    const sum = (f) => mine.reduce((s, p) => s + f(p), 0);
    const parts = mine.map(rollup);
    const part = (key) => parts.reduce((s, x) => s + x[key], 0);
    return {
      role,
      count: mine.length,
      rss: sum((p) => read(p, 'VmRSS')),
      peak: sum((p) => read(p, 'VmHWM')),
      pss: part('pss'),
      anon: part('anon'),
      file: part('file'),
      shmem: part('shmem'),
    };
  });
  return {
    rss: procs.reduce((sum, p) => sum + read(p, 'VmRSS'), 0),
    peak: procs.reduce((sum, p) => sum + read(p, 'VmHWM'), 0),
    pss: perRole.reduce((s, r) => s + r.pss, 0),
    perRole,
  };
}

// CPU time so far of the window's processes by role: on a machine of two
// cores the drawing threads compete with the page for the same time.
function cpuByRole(pid) {
  const procs = descendants(pid);
  const out = {};
  for (const [role, re] of roles) out[role] = procs.filter((p) => re.test(p.comm)).reduce((s, p) => s + cpuMs(p.pid), 0);
  return out;
}

function printMemory(label, m) {
  const parts = m.perRole
    .filter((r) => r.count > 0)
    .map(
      (r) =>
        `${r.role}${r.count > 1 ? ` ×${r.count}` : ''} ${r.pss.toFixed(0)} (anon ${r.anon.toFixed(0)}, file ${r.file.toFixed(0)}, ` +
        `shmem ${r.shmem.toFixed(0)}; RSS ${r.rss.toFixed(0)}, peak ${r.peak.toFixed(0)})`,
    );
  console.log(`    ${label}: ${m.pss.toFixed(0)} MiB proportional (PSS) — ${parts.join('; ')}`);
}

// Runs one action of the page SAMPLES times, each from its event to the second
// frame painted after it; also to the end of the event's own work (handlers and
// the microtasks they queue).
const MEASURE = `
  const [kind, samples] = arguments;
  const done = arguments[arguments.length - 1];
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const microtasks = () => new Promise((r) => queueMicrotask(() => queueMicrotask(r)));
  const byText = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const type = (field, value) => {
    field.value = value;
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: value.slice(-1) }));
  };
  const actions = {
    search: (i) => type(document.querySelector('input[type="search"]'), ['b', 'be', 'ben', 'be', 'b', ''][i % 6]),
    latinName: (i) => type(document.querySelector('tr.row-edit [data-field="nom"]'), 'BENALI'.slice(0, 1 + (i % 6))),
    year: (i) => [...document.querySelectorAll('#year-chips button')][i % document.querySelectorAll('#year-chips button').length].click(),
    language: (i) => byText(i % 2 === 0 ? 'ع' : 'FR').click(),
    enterExport: () => document.querySelector('.nav-row .btn-primary').click(),
  };
  (async () => {
    const toScript = [];
    const toPaint = [];
    await frame();
    await frame();
    for (let i = 0; i < samples; i++) {
      const start = performance.now();
      actions[kind](i);
      await microtasks();
      toScript.push(performance.now() - start);
      await frame();
      await frame();
      toPaint.push(performance.now() - start);
    }
    done({ toScript, toPaint, elements: document.getElementsByTagName('*').length });
  })();`;

const stats = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], worst: sorted[sorted.length - 1] };
};

function printMeasure(label, result) {
  const paint = stats(result.toPaint);
  const script = stats(result.toScript);
  console.log(
    `  ${label}: ${paint.median.toFixed(0)} ms median, ${paint.worst.toFixed(0)} ms at worst to the second frame; ` +
      `handlers ${script.median.toFixed(1)} ms median; ${result.elements} elements on the page`,
  );
}

async function reviewAtWork(folder) {
  const session = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'Quartalo', 'webkitgtk:browserOptions': { binary, args: [] } })
    .build();
  await session.manage().setTimeouts({ script: 600000 });
  await session.wait(async () => session.executeScript('return document.readyState === "complete" && !!window.__QUARTALO__'), 60000);
  await sleep(500);
  printMemory('on the folder step, before reading', memoryNow(driver.pid));
  const accepted = await readFolderThroughDialog(session, folder);
  const shown = await waitForReview(session, 900000);
  const program = driver.pid;
  console.log(`review of ${folder}: on screen ${shown - accepted} ms after the folder was accepted`);
  return { session, program };
}

if (reviewFolder) {
  const { session, program } = await reviewAtWork(reviewFolder);
  const samples = 30;
  const measure = async (label, kind, n = samples) => {
    const cpuBefore = cpuByRole(program);
    const result = await session.executeAsyncScript(MEASURE, kind, n);
    const cpuAfter = cpuByRole(program);
    printMeasure(label, result);
    console.log(
      `    CPU time per action: web process ${((cpuAfter.web - cpuBefore.web) / n).toFixed(1)} ms, ` +
        `UI process ${((cpuAfter.UI - cpuBefore.UI) / n).toFixed(1)} ms (all their threads)`,
    );
    const m = memoryNow(program);
    const web = m.perRole.find((r) => r.role === 'web');
    console.log(
      `    memory after it: ${m.pss.toFixed(0)} MiB proportional, web process ${web.pss.toFixed(0)} MiB ` +
        `(anon ${web.anon.toFixed(0)}), its peak so far ${web.peak.toFixed(0)} MiB resident`,
    );
  };
  const onReview = memoryNow(program);
  console.log(`  memory on the review step: ${onReview.rss.toFixed(0)} MiB resident`);
  printMemory('on the review step', onReview);
  await measure('search keystroke', 'search');
  await session.executeScript(`document.querySelector('input[type="search"]').value = ''; document.querySelector('input[type="search"]').dispatchEvent(new InputEvent('input', { bubbles: true }));
    document.querySelector('tbody tr[data-matricule] [data-cell="correct"]').click();`);
  await measure('Latin-name keystroke', 'latinName');
  await measure('year change', 'year', 12);
  await measure('language switch on the review step', 'language', 10);
  await measure('entering the export step', 'enterExport', 1);
  const onExport = memoryNow(program);
  console.log(`  memory on the export step: ${onExport.rss.toFixed(0)} MiB resident`);
  printMemory('on the export step', onExport);
  await measure('language switch on the export step', 'language', 10);
  const after = memoryNow(program);
  console.log(`  memory after the run: ${after.rss.toFixed(0)} MiB resident, ${after.peak.toFixed(0)} MiB peak (sum of the window's processes)`);
  printMemory('after the run', after);
  // A long session: memory that the engine keeps from one switch of language
  // to the next adds up here.
  await measure('200 more language switches on the export step', 'language', 200);
  await sleep(6000);
  printMemory('6 s after them', memoryNow(program));
  await session.quit();
}

if (unknownFolder) {
  const { session, program } = await reviewAtWork(unknownFolder);
  const drawn = await session.executeScript(`return { items: document.querySelectorAll('li:not(.spacer)').length, rows: document.querySelectorAll('tbody tr[data-matricule]').length };`);
  const memory = memoryNow(program);
  console.log(`  ${drawn.items} list items and ${drawn.rows} rows drawn; ${memory.peak.toFixed(0)} MiB peak, ${memory.rss.toFixed(0)} MiB resident (sum of the window's processes)`);
  await session.quit();
}

driver.kill();

console.log(`load average at the end: ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} (${os.cpus().length} cores)`);
console.log(`start-up to first contentful paint: ${startups.map((x) => x.toFixed(0)).join(', ')} ms (median ${median(startups).toFixed(0)})`);
console.log(`save of 2,000,000 bytes: first ${saves[0].toFixed(0)} ms, then ${saves.slice(1).map((x) => x.toFixed(0)).join(', ')} ms`);
console.log(`  CPU time of the program and its web process per save: ${saveCpu.map((x) => x.toFixed(0)).join(', ')} ms`);
for (const m of memory ?? []) console.log(`peak memory ${m.name}: ${m.peakMiB.toFixed(0)} MiB`);
if (memory) console.log(`peak memory, sum of the three: ${memory.reduce((s, m) => s + m.peakMiB, 0).toFixed(0)} MiB`);
if (scanMemory) {
  const { reply, peaks } = scanMemory;
  console.log(`scan of ${scanFolder}: ${reply.error ?? `${(reply.size / 1048576).toFixed(0)} MiB of JSON`} in ${reply.ms.toFixed(0)} ms`);
  for (const m of peaks) console.log(`  peak memory ${m.name}: ${m.peakMiB.toFixed(0)} MiB`);
}
console.log(`executable: ${(fs.statSync(binary).size / 1048576).toFixed(2)} MiB (${binary})`);

// The web processes may still be writing their caches for a few moments.
for (let attempt = 0; attempt < 20; attempt++) {
  try {
    fs.rmSync(work, { recursive: true, force: true });
    break;
  } catch {
    await new Promise((r) => setTimeout(r, 250));
  }
}
