// The web build in the system's headless Chromium, served from dist/web by a
// small server that compresses like an ordinary web server would.
//
//   node web.test.mjs CASE --dist DIR --native BIN --data DIR
// CASE: replay | reload | title | pad | world | playthrough | bench
//   replay  the same recorded game gives the same state and picture in the
//           page as in the native headless program
//   world   the page on another world (?data=, the example world of --world DIR)
//           plays a short replay as the native program does on that folder,
//           a save in the folder included
//   playthrough  the whole game (tests/replays) gives the same state, picture
//           and save file at its checkpoints in the page as natively
//   reload  a game saved in slot 1 is still there after the browser restarts
//   title   the title shows quickly and the bytes before it stay small
//   pad     the touch pad's buttons walk the hero
//   bench   (no test) tick cost in the page against the native program
import { chromium } from 'playwright-core';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const testCase = argv[0];
const opt = {};
for (let i = 1; i < argv.length; i += 2) opt[argv[i].replace(/^--/, '')] = argv[i + 1];
const dist = path.resolve(opt.dist || path.join(here, '../../dist/web'));
const replays = path.join(here, 'replays');
// The recordings every platform plays.
const sharedReplays = path.join(here, '../replays');
const CLOCK = '1800000000';

// ---------------------------------------------------------------------------
// The server: dist/web plus the replay files, gzip where the browser asks.

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain', '.mp3': 'audio/mpeg',
  '.gz': 'application/gzip', '.png': 'image/png',
};
const gzipCache = new Map();

function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = decodeURIComponent(url.pathname);
    if (file.endsWith('/')) file += 'index.html';
    let root = dist;
    if (file.startsWith('/replays/')) {
      root = here;
    } else if (file.startsWith('/shared-replays/')) {
      root = sharedReplays;
      file = file.slice('/shared-replays'.length);
    } else if (file.startsWith('/world/') && opt.worldServed) {
      root = opt.worldServed;
      file = file.slice('/world'.length);
    }
    const full = path.join(root, path.normalize(file));
    if (!full.startsWith(root) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const ext = path.extname(full);
    const headers = { 'Content-Type': types[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    let body = fs.readFileSync(full);
    if (ext !== '.mp3' && ext !== '.gz' && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      if (!gzipCache.has(full)) gzipCache.set(full, zlib.gzipSync(body, { level: 6 }));
      body = gzipCache.get(full);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---------------------------------------------------------------------------
// The browser: Debian's Chromium, a fresh profile unless one is given.

// The browser's own address-bar popup is a web page of its own that a fresh
// browser loads in the background as it starts (some hundred files); a
// headless test browser never shows it, and on two cores it took 0.3 to 0.9 s
// from the page being measured.
const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required', '--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxAimPopup,WebUIOmniboxFullPopup'];

async function browser(profile, contextOptions = {}) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.ZQ_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: flags,
    ...contextOptions,
  });
  const page = context.pages()[0] || (await context.newPage());
  page.on('console', (m) => { if (m.type() === 'error') console.log('page:', m.text()); });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  return { context, page, dir, close: async () => { await context.close(); if (!profile) fs.rmSync(dir, { recursive: true, force: true }); } };
}

async function pageResult(page, timeoutMs = 240000) {
  await page.waitForFunction(() => window.zqResult !== undefined, null, { timeout: timeoutMs, polling: 100 });
  return page.evaluate(() => window.zqResult);
}

// ---------------------------------------------------------------------------
// The native program on the same data.

// o.data: the data folder (else --data); o.save: the bytes of a KTSAVE.BIN
// to start from; o.replayDir: where the replay lies; o.clock: the clock's start.
function nativeRun(replay, ticks, extra = [], o = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-native-'));
  const data = path.join(work, 'data');
  fs.cpSync(o.data || opt.data, data, { recursive: true });
  for (const f of fs.readdirSync(data)) if (/^KTSAVE|\.lock$|missed/.test(f)) fs.rmSync(path.join(data, f), { force: true });
  fs.mkdirSync(path.join(work, 'save'));
  if (o.save) fs.writeFileSync(path.join(work, 'save', 'KTSAVE.BIN'), o.save);
  const args = ['--headless', '--data-dir', data, '--save-dir', path.join(work, 'save') + '/', '--config',
    path.join(work, 'save', 'config.txt'), '--clock', o.clock || CLOCK, '--ticks', String(ticks), '--dump-state',
    path.join(work, 'state.json'), '--screenshot', path.join(work, 'shot.png'), ...extra];
  if (replay) args.push('--input', path.join(o.replayDir || replays, replay));
  const run = spawnSync(opt.native, args, { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8',
    env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  process.stderr.write(run.stderr.replace(/^zentoquest: \d+ ticks in .*\n/m, ''));
  if (run.status !== 0) throw new Error(`${opt.native} ${args.join(' ')}: ${run.error || 'exit ' + run.status}`);
  const result = {
    state: fs.readFileSync(path.join(work, 'state.json'), 'utf8'),
    shot: fs.readFileSync(path.join(work, 'shot.png')),
    save: fs.existsSync(path.join(work, 'save', 'KTSAVE.BIN')) ? fs.readFileSync(path.join(work, 'save', 'KTSAVE.BIN')) : null,
    stderr: run.stderr, dataDir: data,
  };
  fs.rmSync(work, { recursive: true, force: true });
  return result;
}

// The data folder's path is the one thing that differs between the two.
function withoutDataDir(state) {
  const j = JSON.parse(state);
  delete j.appDir;
  return JSON.stringify(j, null, 1);
}

function url(server, query) { return `http://127.0.0.1:${server.address().port}/?${query}`; }

// The page's run and the native one agree: state (but the data folder),
// picture and, when given, the save file.
function assertSame(web, native, what) {
  assert.equal(web.code, 0, `${what}: the page run ended with an error ${web.error || ''}`);
  const webState = withoutDataDir(web.state);
  const nativeState = withoutDataDir(native.state);
  if (webState !== nativeState) {
    const a = webState.split('\n'), n = nativeState.split('\n');
    const i = a.findIndex((line, k) => line !== n[k]);
    assert.fail(`${what}: state differs at line ${i + 1}:\n  page:   ${a[i]}\n  native: ${n[i]}`);
  }
  assert.ok(Buffer.from(web.shot, 'base64').equals(native.shot), `${what}: the screenshots differ`);
  if (native.save !== undefined) {
    const webSave = web.save === undefined ? null : Buffer.from(web.save, 'base64');
    assert.ok(native.save === null ? webSave === null : webSave !== null && webSave.equals(native.save),
      `${what}: KTSAVE.BIN differs`);
  }
}

// tests/replays/checkpoints.txt: "FILE MID BOSS RESULTS" a line, and the
// virtual clock the recordings were made on ("clock S").
function checkpoints() {
  const out = { files: {}, clock: null };
  for (const line of fs.readFileSync(path.join(sharedReplays, 'checkpoints.txt'), 'utf8').split('\n')) {
    const w = line.trim().split(/\s+/);
    if (w.length === 4 && !w[0].startsWith('#')) out.files[w[0]] = { mid: +w[1], boss: +w[2], results: +w[3] };
    if (w.length === 2 && w[0] === 'clock') out.clock = w[1];
  }
  return out;
}

// ---------------------------------------------------------------------------

const cases = {
  async replay(server) {
    const ticks = 2300;
    const native = nativeRun('game.txt', ticks);
    const b = await browser();
    try {
      await b.page.goto(url(server, `headless&ticks=${ticks}&clock=${CLOCK}&input=replays/game.txt`));
      const web = await pageResult(b.page);
      assert.equal(web.code, 0, 'the page run ended with an error');
      const webState = withoutDataDir(web.state);
      const nativeState = withoutDataDir(native.state);
      if (webState !== nativeState) {
        const a = webState.split('\n'), n = nativeState.split('\n');
        const i = a.findIndex((line, k) => line !== n[k]);
        const media = (st) => JSON.stringify((JSON.parse(st).media || []).slice(-6));
        assert.fail(`state differs at line ${i + 1}:\n  page:   ${a[i]}\n  native: ${n[i]}\n` +
          `  page media:   ${media(web.state)}\n  native media: ${media(native.state)}`);
      }
      assert.ok(Buffer.from(web.shot, 'base64').equals(native.shot), 'the screenshots differ');
      const j = JSON.parse(web.state);
      console.log(`same state and picture after ${ticks} ticks; message boxes: ${JSON.stringify(j.messageBoxes)}`);
    } finally {
      await b.close();
    }
  },

  async world(server) {
    // The example world, first from nothing (a new game saved in slot 1), then
    // from that save lying in the folder the page is given.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-world-'));
    try {
      for (const f of ['KT.DAT', 'QZ.DAT', 'pictures']) fs.cpSync(path.join(opt.world, f), path.join(folder, f), { recursive: true });
      opt.worldServed = folder;
      const runs = [['example-save.txt', 1800], ['example-continue.txt', 300]];
      const b = await browser();
      try {
        for (const [replay, ticks] of runs) {
          const save = fs.existsSync(path.join(folder, 'KTSAVE.BIN')) ? fs.readFileSync(path.join(folder, 'KTSAVE.BIN')) : null;
          const native = nativeRun(replay, ticks, [], { data: folder, save });
          await b.page.goto(url(server, `headless&ticks=${ticks}&clock=${CLOCK}&input=replays/${replay}&data=world/`));
          const web = await pageResult(b.page);
          assertSame(web, native, replay);
          if (opt.shots) fs.writeFileSync(path.join(opt.shots, `web-world-${replay}.png`), native.shot);
          const j = JSON.parse(web.state);
          console.log(`${replay}: same state, picture and save; scene ${j.scene}, map ${j.mapNo} at (${j.heroX}, ${j.heroY})`);
          if (native.save) fs.writeFileSync(path.join(folder, 'KTSAVE.BIN'), native.save);
        }
        const last = JSON.parse(nativeRun('example-continue.txt', 300, [], { data: folder, save: fs.readFileSync(path.join(folder, 'KTSAVE.BIN')) }).state);
        assert.equal(last.scene, 0, 'the continued game is not on the field');
        assert.notEqual(last.saveSlots[0].level, 0, 'slot 1 holds no game');
      } finally {
        await b.close();
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  async playthrough(server) {
    // Each checkpoint is a run from the start up to its tick, as on the other platforms.
    const { files: points, clock } = checkpoints();
    assert.ok(clock, 'checkpoints.txt names no clock');
    const b = await browser();
    try {
      for (const file of Object.keys(points)) {
        for (const [name, ticks] of Object.entries(points[file])) {
          const t0 = Date.now();
          const native = nativeRun(file, ticks, [], { replayDir: sharedReplays, clock });
          const t1 = Date.now();
          await b.page.goto(url(server, `headless&ticks=${ticks}&clock=${clock}&input=shared-replays/${file}`));
          const web = await pageResult(b.page, 1800000);
          const t2 = Date.now();
          assertSame(web, native, `${file} at ${name} (tick ${ticks})`);
          if (opt.shots) fs.writeFileSync(path.join(opt.shots, `web-${file}-${name}.png`), Buffer.from(web.shot, 'base64'));
          const j = JSON.parse(web.state);
          console.log(`${file} ${name} tick ${ticks}: same; scene ${j.scene}, event ${j.eventNo}; ` +
            `native ${((t1 - t0) / 1000).toFixed(1)} s, page ${((t2 - t1) / 1000).toFixed(1)} s`);
          if (name === 'results') assert.equal(j.eventNo, 98, `${file} does not reach the results`);
        }
      }
    } finally {
      await b.close();
    }
  },

  async reload(server) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
    try {
      const saveTicks = 2300, contTicks = 300;
      let saved;
      {
        const b = await browser(profile);
        await b.page.goto(url(server, `headless&persist&ticks=${saveTicks}&clock=${CLOCK}&input=replays/game.txt`));
        saved = await pageResult(b.page);
        assert.equal(saved.code, 0);
        await b.context.close();  // the whole browser goes, the profile stays
      }
      const b = await browser(profile);
      await b.page.goto(url(server, `headless&persist&ticks=${contTicks}&clock=${CLOCK}&input=replays/continue.txt`));
      const cont = await pageResult(b.page);
      await b.context.close();
      const s = JSON.parse(saved.state), c = JSON.parse(cont.state);
      const slot = s.saveSlots[0];
      assert.notEqual(slot.level, 0, 'slot 1 holds no game after the first run');
      assert.equal(c.scene, 0, 'the continued game is not on the field');
      assert.deepEqual([c.mapNo, c.heroX, c.heroY], [slot.savedMap, slot.savedX, slot.savedY],
        'the continued game is not where slot 1 was saved');
      assert.equal(c.myStatus.exp, slot.exp);
      console.log(`continued on map ${c.mapNo} at (${c.heroX}, ${c.heroY}) as saved, after a browser restart`);
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  },

  async title(server) {
    const times = [], bytes = [];
    for (let i = 0; i < 5; ++i) {
      const b = await browser();
      try {
        await b.page.goto(url(server, ''));
        await b.page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
        const r = await b.page.evaluate(() => {
          const first = window.zqFirstFrameMs;
          const nav = performance.getEntriesByType('navigation')[0];
          let sum = nav.encodedBodySize + 300;  // and the response's headers
          for (const e of performance.getEntriesByType('resource')) {
            if (e.responseEnd <= first) sum += e.encodedBodySize + 300;
          }
          return { first, sum };
        });
        times.push(r.first);
        bytes.push(r.sum);
        const shown = await b.page.evaluate(() => document.getElementById('loading').hidden &&
          !document.getElementById('start').hidden);
        assert.ok(shown, 'the loading screen did not make way for the start overlay');
      } finally {
        await b.close();
      }
    }
    const sorted = [...times].sort((x, y) => x - y);
    const median = sorted[2];
    console.log(`title after ${times.map((t) => t.toFixed(0)).join(', ')} ms; median ${median.toFixed(0)} ms`);
    console.log(`bytes before the first frame (gzip): ${Math.max(...bytes)} (${(Math.max(...bytes) / 1048576).toFixed(2)} MiB)`);
    assert.ok(median < 1500, `median time to the title ${median} ms is over 1.5 s`);
    assert.ok(Math.max(...bytes) < 8 * 1024 * 1024, 'more than 8 MB before the first frame');
  },

  async pad(server) {
    // Where the recorded start leaves the hero, without the pad.
    const start = JSON.parse(nativeRun('to-field.txt', 1000).state);
    // A phone-sized touch screen: the pad shows by itself.
    const b = await browser(null, { hasTouch: true, isMobile: true, viewport: { width: 900, height: 700 } });
    try {
      await b.page.goto(url(server, `dump&input=replays/to-field.txt&clock=${CLOCK}`));
      await b.page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
      assert.equal(await b.page.isVisible('#pad'), true, 'no touch pad on a touch screen');
      await b.page.tap('#start');
      // The replay takes the game to the field; then the pad takes over.
      await b.page.waitForFunction(() => Module._zq_ticks() > 900, null, { timeout: 60000, polling: 50 });
      for (let i = 0; i < 3; ++i) {
        await b.page.tap('#pad button[data-vk="39"]');
        await b.page.waitForTimeout(500);
      }
      if (opt.shots) await b.page.screenshot({ path: path.join(opt.shots, 'web-pad.png') });
      await b.page.evaluate(() => Module._zq_quit());
      const end = JSON.parse((await pageResult(b.page, 30000)).state);
      assert.deepEqual([end.mapNo, end.heroY], [start.mapNo, start.heroY], 'the hero left his row');
      assert.ok(end.heroX > start.heroX, `the hero did not walk right: x ${start.heroX} -> ${end.heroX}`);
      console.log(`three taps on the right arrow: x ${start.heroX} -> ${end.heroX}`);
    } finally {
      await b.close();
    }
  },

  async bench(server) {
    // The same recordings headless in the page and natively, each timing its
    // own ticks (--time-ticks): the page's time leaves out its waits for the
    // server (the fonts, the music) and for the storage, printed beside it.
    // With the sound on, the ticks that start a piece of music also decode it
    // whole to learn its length; the silent recording turns the sound off
    // before the title's music, so its figure is the ticks alone. The least
    // of five rounds.
    const ticks = 2300, rounds = 5;
    const timing = (text) => {
      const m = /zentoquest: (\d+) ticks in ([\d.]+) ms, ([\d.]+) ms of it waiting/.exec(text);
      assert.ok(m, `no tick timing in: ${text}`);
      return { ticks: Number(m[1]), ms: Number(m[2]), waitMs: Number(m[3]) };
    };
    for (const replay of ['game-silent.txt', 'game.txt']) {
      const native = [], web = [];
      for (let i = 0; i < rounds; ++i) {
        native.push(timing(nativeRun(replay, ticks, ['--time-ticks']).stderr));
        const b = await browser();
        try {
          let line = '';
          b.page.on('console', (m) => { if (m.text().startsWith('zentoquest: ')) line = m.text(); });
          // The first page of a browser compiles the module's code as it runs;
          // a page before the measured one leaves it compiled.
          for (const n of [1, ticks]) {
            await b.page.goto(url(server, `headless&time-ticks&ticks=${n}&clock=${CLOCK}&input=replays/${replay}`));
            await pageResult(b.page);
          }
          web.push(timing(line));
        } finally {
          await b.close();
        }
      }
      const us = (t) => (t.ms - t.waitMs) / t.ticks * 1000;
      const best = (runs) => runs.reduce((a, b) => (us(b) < us(a) ? b : a));
      const n = best(native), w = best(web);
      console.log(`tick cost over ${w.ticks} ticks of ${replay}: native ${us(n).toFixed(1)} us, wasm ${us(w).toFixed(1)} us, ` +
        `ratio ${(us(w) / us(n)).toFixed(2)}; the page waited besides ${w.waitMs.toFixed(0)} ms for its files and storage`);
    }
  },
};

if (!cases[testCase]) {
  console.error(`usage: node web.test.mjs ${Object.keys(cases).join('|')} --dist DIR --native BIN --data DIR`);
  process.exit(2);
}
const server = await serve();
try {
  await cases[testCase](server);
  console.log(`${testCase}: ok`);
} catch (e) {
  console.error(`${testCase}: FAILED: ${e.message}`);
  process.exitCode = 1;
} finally {
  server.close();
}
