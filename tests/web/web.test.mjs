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
//   saves   export in the page and continue natively, a native save imported
//           in the page continues there, a damaged file is refused, the
//           backup of the replaced save comes back
//   offline the manifest and its icons; after one visit the page starts and
//           continues a saved game with no network; a new release's files
//           replace the old cache
//   answer  on a phone held sideways the pad and the picture fit; a tap on
//           an answer is its number key (the page's recording holds the key,
//           and the native program replaying it ends in the same state)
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
// Screenshots to look at: --shots DIR, else a temporary folder (printed).
const shots = opt.shots || fs.mkdtempSync(path.join(os.tmpdir(), 'zq-web-shots-'));

// ---------------------------------------------------------------------------
// The server: dist/web plus the replay files, gzip where the browser asks.

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain', '.mp3': 'audio/mpeg',
  '.gz': 'application/gzip', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
// The folder served; a test may put another in its place, and serve files of
// its own under /extra/.
let served = dist;
let extra = os.tmpdir();
const gzipCache = new Map();

function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = decodeURIComponent(url.pathname);
    if (file.endsWith('/')) file += 'index.html';
    if (file.startsWith('/extra/')) file = file.slice(6);
    let root = req.url.startsWith('/replays/') ? here : req.url.startsWith('/extra/') ? extra : served;
    if (file.startsWith('/shared-replays/')) {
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

// save: the bytes of a KTSAVE.BIN to start from; o.data: the data folder
// (else --data); o.replayDir: where the replay lies; o.clock: the clock's start.
function nativeRun(replay, ticks, extra = [], save = null, o = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-native-'));
  const data = path.join(work, 'data');
  fs.cpSync(o.data || opt.data, data, { recursive: true });
  for (const f of fs.readdirSync(data)) if (/^KTSAVE|\.lock$|missed/.test(f)) fs.rmSync(path.join(data, f), { force: true });
  fs.mkdirSync(path.join(work, 'save'));
  if (save) fs.writeFileSync(path.join(work, 'save', 'KTSAVE.BIN'), save);
  const args = ['--headless', '--data-dir', data, '--save-dir', path.join(work, 'save') + '/', '--config',
    path.join(work, 'save', 'config.txt'), '--clock', o.clock || CLOCK, '--ticks', String(ticks), '--dump-state',
    path.join(work, 'state.json'), '--screenshot', path.join(work, 'shot.png'), ...extra];
  if (replay) args.push('--input', path.isAbsolute(replay) ? replay : path.join(o.replayDir || replays, replay));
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
          const native = nativeRun(replay, ticks, [], save, { data: folder });
          await b.page.goto(url(server, `headless&ticks=${ticks}&clock=${CLOCK}&input=replays/${replay}&data=world/`));
          const web = await pageResult(b.page);
          assertSame(web, native, replay);
          fs.writeFileSync(path.join(shots, `web-world-${replay}.png`), native.shot);
          const j = JSON.parse(web.state);
          console.log(`${replay}: same state, picture and save; scene ${j.scene}, map ${j.mapNo} at (${j.heroX}, ${j.heroY})`);
          if (native.save) fs.writeFileSync(path.join(folder, 'KTSAVE.BIN'), native.save);
        }
        const last = JSON.parse(nativeRun('example-continue.txt', 300, [], fs.readFileSync(path.join(folder, 'KTSAVE.BIN')), { data: folder }).state);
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
          const native = nativeRun(file, ticks, [], null, { replayDir: sharedReplays, clock });
          const t1 = Date.now();
          await b.page.goto(url(server, `headless&ticks=${ticks}&clock=${clock}&input=shared-replays/${file}`));
          const web = await pageResult(b.page, 1800000);
          const t2 = Date.now();
          assertSame(web, native, `${file} at ${name} (tick ${ticks})`);
          fs.writeFileSync(path.join(shots, `web-${file}-${name}.png`), Buffer.from(web.shot, 'base64'));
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

  // A teacher's link (?bank=), the 問題集 picker, a reload, and the two ways
  // an address fails: each time the first battle of a normal-mode game shows
  // the file's question, or the standard ones play with the page saying why.
  async bank(server) {
    const question = '「ＺＱ」の、まちがえやすい問題は？';
    const port = server.address().port;
    const battle = (extra) => `headless&persist&ticks=4500&clock=${CLOCK}&input=replays/bank-battle.txt${extra}`;
    const bankLine = (page) => page.evaluate(() => document.getElementById('bank-line').textContent);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
    try {
      // The link, then a reload without it: the bank is kept in IndexedDB.
      for (const extra of ['&bank=replays/bank.csv?output=csv&gid=0', '']) {
        const b = await browser(profile);
        await b.page.goto(url(server, battle(extra)));
        const r = await pageResult(b.page);
        await b.context.close();
        const j = JSON.parse(r.state);
        assert.equal(j.scene, 6, `not in a battle (${extra || 'reload'})`);
        assert.ok(j.questionText.startsWith(question), `question ${j.questionText} (${extra || 'reload'})`);
      }
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
    for (const [address, message] of [
      ['replays/none.csv', '404'],
      [`http://localhost:${port}/replays/bank.csv`, 'CORS'],
    ]) {
      const b = await browser();
      try {
        await b.page.goto(url(server, battle('&bank=' + encodeURIComponent(address))));
        const r = await pageResult(b.page);
        const j = JSON.parse(r.state);
        assert.equal(j.scene, 6);
        assert.ok(!j.questionText.startsWith(question), 'the refused bank plays');
        const line = await bankLine(b.page);
        assert.ok(line.includes(message), `the page says "${line}", not ${message}`);
        console.log(`${address}: ${line.split('\n')[0]}`);
      } finally {
        await b.close();
      }
    }
    // The picker: the game asks in its box (Enter answers OK), the page's
    // line names the bank, and the next start plays it.
    const picked = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
    try {
      let b = await browser(picked);
      await b.page.goto(url(server, 'persist'));
      await b.page.waitForFunction(() => window.Module && window.Module.zqRunning, null, { timeout: 60000 });
      await b.page.click('#start');
      await b.page.setInputFiles('#bank-file', path.join(here, 'replays', 'bank.csv'));
      await b.page.waitForTimeout(1000);
      await b.page.keyboard.press('Enter');
      await b.page.waitForFunction(() => document.getElementById('bank-line').textContent.includes('（1 問）'),
        null, { timeout: 20000 });
      console.log(`picked: ${await bankLine(b.page)}`);
      await b.page.screenshot({ path: path.join(os.tmpdir(), 'zq-bank-page.png') });
      await b.page.waitForFunction(() => FS.readdir('/save/bank').length > 2, null, { timeout: 20000 });
      await b.page.waitForTimeout(1000);
      await b.context.close();
      b = await browser(picked);
      await b.page.goto(url(server, battle('')));
      const j = JSON.parse((await pageResult(b.page)).state);
      await b.context.close();
      assert.ok(j.questionText.startsWith(question), `picked bank not played: ${j.questionText}`);
    } finally {
      fs.rmSync(picked, { recursive: true, force: true });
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

  async saves(server) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-saves-'));
    const b = await browser(profile, { acceptDownloads: true });
    const page = b.page;
    const saveBytes = () => page.evaluate(() => Array.from(FS.readFile('/save/KTSAVE.BIN')));
    const openPage = async () => {
      await page.goto(url(server, ''));
      await page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
    };
    const continued = (state, slot) => {
      const c = JSON.parse(state);
      assert.equal(c.scene, 0, 'the continued game is not on the field');
      assert.deepEqual([c.mapNo, c.heroX, c.heroY, c.myStatus.exp], [slot.savedMap, slot.savedX, slot.savedY, slot.exp],
        'the continued game is not where the slot was saved');
    };
    try {
      // A game saved in slot 1 in the page.
      await page.goto(url(server, `headless&persist&ticks=2300&clock=${CLOCK}&input=replays/game.txt`));
      const saved = await pageResult(page);
      const pageSlot = JSON.parse(saved.state).saveSlots[0];
      assert.notEqual(pageSlot.level, 0, 'the page saved no game');

      // Export: the very file, dated, continues in the native program.
      await openPage();
      await page.locator('#bar').screenshot({ path: path.join(shots, 'web-save-buttons.png') });
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-export')]);
      assert.match(download.suggestedFilename(), /^KTSAVE_\d{4}-\d\d-\d\d\.BIN$/);
      const exported = path.join(work, 'exported.BIN');
      await download.saveAs(exported);
      const exportedBytes = fs.readFileSync(exported);
      assert.deepEqual(Array.from(exportedBytes), await saveBytes(), 'the download is not the page\'s KTSAVE.BIN');
      continued(nativeRun('continue.txt', 300, [], exportedBytes).state, pageSlot);
      console.log(`exported ${download.suggestedFilename()} (${exportedBytes.length} bytes) continues natively on map ${pageSlot.savedMap} at (${pageSlot.savedX}, ${pageSlot.savedY})`);

      // Damaged files are refused with the reason; the save stays as it was.
      const before = await saveBytes();
      const badHero = Buffer.from(exportedBytes);
      badHero.writeInt16LE(7, 2);  // slot 1's hero
      for (const [name, bytes, reason] of [['short.BIN', exportedBytes.subarray(0, 1000), '1000 バイト'],
        ['hero.BIN', badHero, '主人公'], ['big.BIN', Buffer.alloc(100000), '大きすぎ']]) {
        fs.writeFileSync(path.join(work, name), bytes);
        await page.setInputFiles('#save-file', path.join(work, name));
        await page.waitForFunction((r) => document.getElementById('save-note').textContent.includes(r), reason, { timeout: 10000 });
        const note = await page.textContent('#save-note');
        assert.ok(note.includes('いまのセーブはそのまま'), note);
        assert.equal(await page.isVisible('#save-dialog'), false, 'a damaged file was offered for import');
        console.log(`refused ${name}: ${note}`);
      }
      assert.deepEqual(await saveBytes(), before, 'a refused file changed the save');
      assert.equal(await page.evaluate(() => FS.analyzePath('/save/KTSAVE.BIN.bak').exists), false);

      // A native save (its slot 1 moved to slot 3, so that it differs) is
      // shown, confirmed, and replaces the page's; the old one is kept.
      const native = nativeRun('game.txt', 2300).save;
      const moved = Buffer.alloc(2048);
      native.copy(moved, 1024, 0, 512);
      native.copy(moved, 1536, 1536, 2048);
      fs.writeFileSync(path.join(work, 'KTSAVE.BIN'), moved);
      await page.setInputFiles('#save-file', path.join(work, 'KTSAVE.BIN'));
      await page.waitForSelector('#save-dialog', { timeout: 10000 });
      const text = await page.textContent('#save-dialog');
      assert.ok(/ＤＡＴＡ－１　（空き）/.test(text) && /ＤＡＴＡ－３　\S+　レベル \d+/.test(text), text);
      await page.screenshot({ path: path.join(shots, 'web-import-confirm.png') });
      await Promise.all([page.waitForNavigation(), page.click('#save-yes')]);
      await page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
      assert.deepEqual(await saveBytes(), Array.from(moved), 'the imported file is not the save');
      assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/save/KTSAVE.BIN.bak'))), before);
      assert.equal(await page.isVisible('#save-restore'), true, 'no button brings the old save back');
      console.log(`import asked: ${text.replace(/\s+/g, ' ').slice(0, 160)}`);

      // It continues in the page from DATA-3.
      fs.writeFileSync(path.join(work, 'continue3.txt'), '3 key SPACE\n8 key DOWN\n12 key DOWN\n16 key DOWN\n20 key DOWN\n24 key DOWN\n28 key ENTER\n');
      extra = work;
      await page.goto(url(server, `headless&persist&ticks=300&clock=${CLOCK}&input=extra/continue3.txt`));
      const nativeSlot = JSON.parse(nativeRun('game.txt', 2300).state).saveSlots[0];
      continued((await pageResult(page)).state, nativeSlot);
      console.log(`the native save continues in the page from DATA-3 on map ${nativeSlot.savedMap} at (${nativeSlot.savedX}, ${nativeSlot.savedY})`);

      // One click puts the replaced save back.
      await openPage();
      await Promise.all([page.waitForNavigation(), page.click('#save-restore')]);
      await page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
      assert.deepEqual(await saveBytes(), before, 'the old save did not come back');
      assert.equal(await page.isVisible('#save-restore'), false);
      console.log('the replaced save came back with one click');
    } finally {
      await b.close();
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(work, { recursive: true, force: true });
    }
  },

  async offline(server) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-chromium-'));
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-offline-'));
    // Two releases: this build, and the same with another version number
    // (the version text rewritten in the module and in the service worker's
    // release name, as a build with a bumped version differs).
    const one = path.join(work, 'one'), two = path.join(work, 'two');
    fs.cpSync(dist, one, { recursive: true });
    fs.cpSync(dist, two, { recursive: true });
    const sw = fs.readFileSync(path.join(one, 'sw.js'), 'utf8');
    const version = /const RELEASE = '([0-9.]+)-/.exec(sw)[1];
    const next = version.replace(/\d+$/, (n) => String((Number(n) + 7) % 10));
    fs.writeFileSync(path.join(two, 'sw.js'), sw.replace(`'${version}-`, `'${next}-`));
    const wasm = fs.readFileSync(path.join(one, 'zentoquest.wasm'));
    const stamp = Buffer.from(`${version}\0`);
    const at = wasm.indexOf(stamp);
    assert.ok(at >= 0 && wasm.indexOf(stamp, at + 1) < 0, 'the version is not once in the module');
    Buffer.from(next).copy(wasm, at);
    fs.writeFileSync(path.join(two, 'zentoquest.wasm'), wasm);
    served = one;
    const b = await browser(profile);
    const page = b.page;
    try {
      // The first visit: a game saved in slot 1; the service worker takes the
      // release in the background.
      await page.goto(url(server, `headless&persist&ticks=2300&clock=${CLOCK}&input=replays/game.txt`));
      const slot = JSON.parse((await pageResult(page)).state).saveSlots[0];
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 120000, polling: 200 });
      const cached = await page.evaluate(async () => {
        const keys = await caches.keys();
        const cache = await caches.open(keys[0]);
        return { keys, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
      });
      assert.equal(cached.keys.length, 1);
      assert.ok(cached.keys[0].startsWith(`zentoquest-${version}-`), cached.keys[0]);
      for (const f of ['/', '/zentoquest.wasm', '/game.data', '/data/KT.DAT.gz', '/data/fonts/ipag.ttf', '/data/SE/title.mp3']) {
        assert.ok(cached.files.includes(f), `${f} is not kept: ${cached.files.join(' ')}`);
      }
      console.log(`cache ${cached.keys[0]}: ${cached.files.length} files`);

      // The manifest: served, parses, its icons exist at their sizes.
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const r = await fetch(link.href);
        const m = await r.json();
        const icons = [];
        for (const icon of m.icons) {
          const bytes = new Uint8Array(await (await fetch(new URL(icon.src, link.href))).arrayBuffer());
          const view = new DataView(bytes.buffer);
          icons.push({ sizes: icon.sizes, png: bytes[1] === 0x50 && bytes[2] === 0x4e, w: view.getUint32(16), h: view.getUint32(20) });
        }
        return { m, type: r.headers.get('content-type'), icons };
      });
      assert.equal(manifest.m.display, 'standalone');
      assert.equal(manifest.m.orientation, 'landscape');
      assert.ok(manifest.m.name && /[\u3040-\u30ff]/.test(manifest.m.short_name), 'no Japanese short name');
      assert.ok(manifest.m.theme_color && manifest.m.background_color && manifest.m.start_url);
      assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
      for (const i of manifest.icons) assert.ok(i.png && `${i.w}x${i.h}` === i.sizes, JSON.stringify(i));
      console.log(`manifest: ${manifest.m.name} / ${manifest.m.short_name}, icons ${manifest.icons.map((i) => i.sizes).join(', ')}`);

      // No network: the page starts and continues slot 1 by the keyboard.
      await b.context.setOffline(true);
      await page.goto(url(server, `dump&clock=${CLOCK}`));
      await page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
      await page.click('#start');
      await page.waitForTimeout(500);
      for (const key of ['Space', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) {
        await page.keyboard.press(key);
        await page.waitForTimeout(400);
      }
      await page.waitForTimeout(1500);
      await page.evaluate(() => Module._zq_quit());
      const off = JSON.parse((await pageResult(page, 30000)).state);
      assert.equal(off.scene, 0, 'offline, the saved game did not continue');
      assert.deepEqual([off.mapNo, off.heroX, off.heroY], [slot.savedMap, slot.savedX, slot.savedY]);
      console.log(`offline: the page started and continued slot 1 on map ${off.mapNo} at (${off.heroX}, ${off.heroY})`);

      // A new release on the server takes over on the next visit.
      await b.context.setOffline(false);
      served = two;
      await page.goto(url(server, 'version'));
      await page.waitForFunction((v) => (window.zqOutput || '').includes(v), next, { timeout: 120000, polling: 200 });
      const keys = await page.evaluate(() => caches.keys());
      assert.equal(keys.length, 1, `caches: ${keys.join(' ')}`);
      assert.ok(keys[0].startsWith(`zentoquest-${next}-`), keys[0]);
      await b.context.setOffline(true);
      await page.goto(url(server, 'version'));
      await page.waitForFunction(() => window.zqOutput !== undefined, null, { timeout: 30000 });
      assert.ok((await page.evaluate(() => window.zqOutput)).includes(next), 'offline, the old release answered');
      console.log(`release ${version} -> ${next}: --version answers ${next} after the reload, offline too; caches: ${keys.join(' ')}`);
    } finally {
      await b.close();
      served = dist;
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(work, { recursive: true, force: true });
    }
  },

  async answer(server) {
    // A phone held sideways, the pad beside the picture.
    const b = await browser(null, { hasTouch: true, isMobile: true, viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 });
    const page = b.page;
    try {
      await page.goto(url(server, `dump&record&input=replays/battle.txt&clock=${CLOCK}`));
      await page.waitForFunction(() => window.zqFirstFrameMs !== undefined, null, { timeout: 30000 });
      await page.tap('#start');
      const fits = await page.evaluate(() => {
        const inside = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
        };
        const pad = [...document.querySelectorAll('#pad button')].every((e) => {
          const r = e.getBoundingClientRect();
          return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
        });
        return { canvas: inside('canvas'), pad, scroll: document.documentElement.scrollHeight <= innerHeight && document.documentElement.scrollWidth <= innerWidth,
          width: document.getElementById('canvas').getBoundingClientRect().width };
      });
      assert.ok(fits.canvas && fits.pad && fits.scroll, `the page does not fit a phone held sideways: ${JSON.stringify(fits)}`);
      // The recorded walk takes the game to its first question, which waits
      // for its answer from tick 1184 on.
      await page.waitForFunction(() => Module._zq_ticks() >= 1200, null, { timeout: 120000, polling: 50 });
      await page.screenshot({ path: path.join(shots, 'web-phone-question.png') });
      const box = await page.locator('#canvas').boundingBox();
      const k = box.width / 576;
      await page.touchscreen.tap(box.x + 30 * k, box.y + 362 * k);  // the third answer
      const tapTick = await page.evaluate(() => Module._zq_ticks());
      await page.waitForTimeout(800);
      const ticks = await page.evaluate(() => {
        const n = Module._zq_ticks();
        Module._zq_quit();  // in the same turn: no tick runs in between
        return n;
      });
      const web = await pageResult(page, 30000);
      const taps = web.record.split('\n').filter((l) => / key (3|51)$/.test(l));
      assert.equal(taps.length, 1, `the recording does not hold the tap as key 3:\n${web.record}`);
      const state = JSON.parse(web.state);
      assert.equal(state.chosenAnswer, 2, 'the tap did not choose the third answer');
      // The page's recording, replayed natively for as many ticks, ends in
      // the same state (the pointer's place aside: moving it is not recorded).
      const rec = path.join(os.tmpdir(), `zq-answer-${process.pid}.txt`);
      fs.writeFileSync(rec, web.record);
      const native = JSON.parse(nativeRun(rec, ticks).state);
      fs.rmSync(rec, { force: true });
      const strip = (j) => { const c = { ...j }; delete c.appDir; delete c.mouseX; delete c.mouseY; return JSON.stringify(c, null, 1); };
      assert.equal(strip(native), strip(state), 'the native replay of the page\'s recording ends elsewhere');
      await page.screenshot({ path: path.join(shots, 'web-phone.png') });
      console.log(`phone 844x390: picture ${fits.width.toFixed(0)} px wide beside the pad; tap near tick ${tapTick} recorded as "${taps[0]}", chosenAnswer 2, same state natively`);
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
  if (['saves', 'answer'].includes(testCase)) console.log(`screenshots in ${shots}`);
} catch (e) {
  console.error(`${testCase}: FAILED: ${e.message}`);
  process.exitCode = 1;
} finally {
  server.close();
}
