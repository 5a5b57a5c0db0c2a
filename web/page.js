// The page around the game: loading, the save folder in IndexedDB, music
// and fonts fetched when first needed, whole-factor scaling, fullscreen, the touch pad and
// the test mode.
//
// Test mode (the same options as the desktop program, through the address):
//   ?headless&ticks=N&input=replay.txt&clock=S[&persist]
// runs on the virtual clock and leaves the state dump and the screenshot in
// window.zqResult = {code, state, shot (base64 PNG)} when the game ends.
// Without "headless", input/ticks/clock replay in the real page, and "dump"
// leaves the dump and screenshot there too when the game ends (Module._zq_quit
// ends it). "pad" shows the touch pad on any screen; "time-ticks" prints how
// long the ticks took to the console (benchmarks); "version" runs --version
// (what the game prints is in window.zqOutput); "record" records the
// player's events as --record does (in window.zqResult.record).
//
// In test mode (headless or dump) "data=ADDRESS" plays on another world: the
// folder at ADDRESS (relative to the page, or an explicit http(s) address)
// holds KT.DAT, QZ.DAT and, when present, KTSAVE.BIN, pictures/ and SE/; its
// files replace the packaged data for that run, and a packaged picture or
// sound the folder lacks is missing, as it would be natively with
// --data-dir. The files are fetched as bytes and only ever read by the game.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  const persist = !headless || params.has('persist');
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const W = 576, H = 384;

  function showError(text) {
    $('loading').hidden = true;
    $('start').hidden = true;
    const box = $('error');
    box.textContent = text;
    box.hidden = false;
    window.zqResult = window.zqResult || { error: text };
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showError('このブラウザは WebAssembly に対応していないため、ゲームを動かせません。\n' +
              '新しい Chrome / Firefox / Safari / Edge でお試しください。');
    return;
  }

  // Whole factors of 576 x 384 that fit the window, sharp pixels. On a
  // phone held sideways the pad stands left and right of the picture
  // (page.css), which then takes what is left between them.
  const sideways = window.matchMedia ? window.matchMedia('(orientation: landscape) and (max-height: 500px)') : null;
  function fit() {
    const full = document.fullscreenElement === $('stage');
    const beside = !full && !$('pad').hidden && sideways && sideways.matches;
    document.body.classList.toggle('beside', !!beside);
    const padH = $('pad').hidden || full || beside ? 0 : $('pad').offsetHeight + 12;
    const chrome = full ? 0 : $('title').offsetHeight + $('bar').offsetHeight + padH + 24;
    let availW = window.innerWidth, availH = window.innerHeight - chrome;
    if (beside) {
      const cell = $('stage').getBoundingClientRect();
      availW = cell.width;
      availH = cell.height;
    }
    const dpr = window.devicePixelRatio || 1;
    // Whole device pixels per game pixel where the screen allows it.
    let k = Math.floor(Math.min(availW / W, availH / H) * dpr) / dpr;
    if (dpr === 1 || k * dpr < 1) k = Math.max(1, Math.floor(Math.min(availW / W, availH / H)));
    // A screen smaller than the picture gets it smaller, not cut off.
    if (k > Math.min(availW / W, availH / H)) k = Math.max(0.25, Math.min(availW / W, availH / H));
    canvas.style.width = (W * k) + 'px';
    canvas.style.height = (H * k) + 'px';
  }
  window.addEventListener('resize', fit);
  if (sideways && sideways.addEventListener) sideways.addEventListener('change', fit);
  document.addEventListener('fullscreenchange', fit);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if ($('stage').requestFullscreen) {
      $('stage').requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);

  // The touch pad: the same keys as the keyboard; a held arrow repeats like
  // a held key.
  const pad = $('pad');
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  pad.hidden = !(coarse || 'ontouchstart' in window || params.has('pad'));
  function padKey(vk) { if (Module._zq_pad_key) Module._zq_pad_key(vk); }
  for (const b of pad.querySelectorAll('button')) {
    const vk = Number(b.dataset.vk);
    let delay = 0, repeat = 0;
    const release = () => {
      b.classList.remove('pressed');
      clearTimeout(delay);
      clearInterval(repeat);
    };
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      b.classList.add('pressed');
      padKey(vk);
      if (vk >= 37 && vk <= 40) delay = setTimeout(() => { repeat = setInterval(() => padKey(vk), 50); }, 400);
    });
    b.addEventListener('pointerup', release);
    b.addEventListener('pointercancel', release);
    b.addEventListener('pointerleave', release);
    b.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // F1 is the game's help and F5 means nothing in the game: neither opens the
  // browser's help nor reloads the page while the game has the keys.
  window.addEventListener('keydown', (e) => {
    if ((e.key === 'F1' || e.key === 'F5') && (document.activeElement === canvas || document.activeElement === document.body)) {
      e.preventDefault();
    }
  }, true);
  window.addEventListener('help', (e) => e.preventDefault());  // the F1 of old browsers
  fit();

  // The start overlay also lets the browser start the sound.
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }
  $('start').addEventListener('pointerdown', (e) => {
    e.preventDefault();
    $('start').hidden = true;
    document.dispatchEvent(new Event('zq-started'));
    resumeAudio();
    canvas.focus();
  });

  // The game's options from the address.
  const args = ['--data-dir', '/data', '--save-dir', '/save/', '--config', '/save/config.txt'];
  if (headless) args.push('--headless');
  if (params.has('version')) args.push('--version');
  if (params.has('record')) args.push('--record', '/tmp/record.txt');
  if (params.has('time-ticks')) args.push('--time-ticks');
  for (const name of ['ticks', 'clock']) {
    const v = params.get(name);
    if (v !== null && /^[0-9]+$/.test(v)) args.push('--' + name, v);
  }
  const inputUrl = params.get('input');
  if (inputUrl !== null) args.push('--input', '/tmp/input.txt');
  if (headless || params.has('dump')) args.push('--dump-state', '/tmp/state.json', '--screenshot', '/tmp/shot.png');

  let storageNote = '';

  // The test mode's own world, if any (see the top).
  const testMode = headless || params.has('dump');
  let dataUrl = null;
  if (testMode && params.get('data') !== null) {
    try {
      const u = new URL(params.get('data'), location.href);
      if ((u.protocol === 'http:' || u.protocol === 'https:') && !u.search && !u.hash) {
        dataUrl = u.href.endsWith('/') ? u.href : u.href + '/';
      }
    } catch (e) { /* refused below */ }
    if (dataUrl === null) {
      showError('data= は http(s) のフォルダのアドレスではありません。');
      return;
    }
  }

  // Files the game asks for only when it needs them: each piece of music on
  // its first play, and the fonts when the first text is drawn. The fonts are
  // fetched as soon as the title shows, so the title does not wait for them
  // and the first text hardly ever does.
  let lateFiles = {};
  const lateFetches = {};
  function fetchLate(name) {
    if (!lateFetches[name]) {
      lateFetches[name] = fetch('data/' + name).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
    }
    return lateFetches[name];
  }
  const lateList = fetch('late-files.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({})).then((list) => {
    lateFiles = list || {};
  });
  function lateName(path) {
    const name = path.startsWith('/data/') ? path.slice(6) : null;
    return name !== null && Object.prototype.hasOwnProperty.call(lateFiles, name) ? name : null;
  }

  function setProgress(text) {
    // The data package reports "Downloading data... (loaded/total)".
    const m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m) {
      $('progress').value = Number(m[1]) / Math.max(1, Number(m[2]));
      $('status').textContent = '読み込み中… ' + Math.round(Number(m[1]) / 1048576 * 10) / 10 + ' / ' +
          Math.round(Number(m[2]) / 1048576 * 10) / 10 + ' MB';
    }
  }

  function syncfs(populate) {
    return new Promise((resolve) => FS.syncfs(populate, (err) => resolve(!err)));
  }

  // The module's code is fetched and compiled while the scripts and the data
  // arrive, not after them.
  const wasm = fetch('zentoquest.wasm');

  // KT.DAT is mostly pictures stored whole: 12 MB that pack into 0.2 MB. It
  // travels packed and a worker unpacks it beside the page, which is far
  // quicker than taking in the 12 MB. A browser that cannot unpack gets the
  // file as it is, and so does one whose server unpacked it on the way (the
  // unpacking fails then).
  function fetchBytes(name) {
    return fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    });
  }
  function unpackInWorker(name) {
    const code = 'onmessage = (e) => fetch(e.data).then((r) => {' +
      "  if (!r.ok) throw new Error(e.data + ': ' + r.status);" +
      "  return new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();" +
      '}).then((b) => postMessage(b, [b]), (err) => postMessage(String(err)));';
    return new Promise((resolve, reject) => {
      const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
      const worker = new Worker(url);
      URL.revokeObjectURL(url);
      worker.onmessage = (e) => {
        worker.terminate();
        if (e.data instanceof ArrayBuffer) resolve(e.data); else reject(new Error(e.data));
      };
      worker.onerror = (e) => {
        worker.terminate();
        reject(new Error(e.message || 'worker'));
      };
      worker.postMessage(new URL(name, location.href).href);
    });
  }
  // Offline, a browser whose service worker does not serve the worker gets
  // the packed file unpacked here.
  function unpackHere(name) {
    return fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
    });
  }
  const ktDat = dataUrl !== null ? null : (typeof DecompressionStream === 'function' && typeof Worker === 'function'
    ? unpackInWorker('data/KT.DAT.gz').catch(() => unpackHere('data/KT.DAT.gz')).catch(() => fetchBytes('data/KT.DAT'))
    : fetchBytes('data/KT.DAT')).then((b) => new Uint8Array(b));

  // One file of the test world: its bytes, null when the folder has none (a
  // missing file, not an error), at most 64 MiB (the game checks the rest).
  const kWorldFileLimit = 64 << 20;
  function worldFile(name, required) {
    return fetch(new URL(name, dataUrl), { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) {
        if (required) throw new Error(name + ': ' + r.status);
        return null;
      }
      return r.arrayBuffer();
    }).then((b) => {
      if (b !== null && b.byteLength > kWorldFileLimit) throw new Error(name + ': more than 64 MiB');
      return b === null ? null : new Uint8Array(b);
    });
  }
  // The packaged data has landed in /data once its question bank is there
  // (the package writes all its files at once).
  function packageLanded() {
    return new Promise((resolve) => {
      const look = () => (FS.analyzePath('/data/QZ.DAT').exists ? resolve() : setTimeout(look, 5));
      look();
    });
  }
  function namesIn(dir) {
    try {
      return FS.readdir('/data/' + dir).filter((n) => n !== '.' && n !== '..').map((n) => dir + '/' + n);
    } catch (e) {
      return [];
    }
  }
  // The test world in place of the packaged one: the same names, the files
  // the game asks for (pictures/, SE/) taken from the folder or left out.
  function loadTestWorld() {
    const fixed = Promise.all([worldFile('KT.DAT', true), worldFile('QZ.DAT', true), worldFile('KTSAVE.BIN', false)]);
    return Promise.all([fixed, packageLanded(), lateList]).then(([[kt, qz, save]]) => {
      const late = Object.keys(lateFiles).filter((n) => n.startsWith('SE/'));
      const names = [...new Set([...namesIn('pictures'), ...namesIn('SE'), ...late])];
      for (const n of late) delete lateFiles[n];
      return Promise.all(names.map((n) => worldFile(n, false).then((bytes) => [n, bytes]))).then((files) => {
        const put = (path, bytes) => {
          if (FS.analyzePath(path).exists) FS.unlink(path);
          if (bytes !== null) FS.writeFile(path, bytes);
        };
        put('/data/KT.DAT', kt);
        put('/data/QZ.DAT', qz);
        for (const [n, bytes] of files) put('/data/' + n, bytes);
        if (save !== null) put('/save/KTSAVE.BIN', save);
      });
    });
  }

  var Module = window.Module = {
    arguments: args,
    instantiateWasm: function (imports, receive) {
      const compiled = wasm.then((r) => {
        if (!r.ok) throw new Error('zentoquest.wasm: ' + r.status);
        // A server that names the file's type wrongly still gets it compiled,
        // only later.
        const copy = r.clone();
        const whole = () => copy.arrayBuffer().then((b) => WebAssembly.instantiate(b, imports));
        return WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(r, imports).catch(whole) : whole();
      });
      compiled.then((r) => receive(r.instance, r.module), (e) => {
        showError('ゲームのプログラムを読み込めません (' + e.message + ')。ページを再読み込みしてください。');
      });
      return {};
    },
    canvas: canvas,
    print: (t) => {
      window.zqOutput = (window.zqOutput || '') + t + '\n';
      console.log(t);
    },
    printErr: (t) => console.warn(t),
    setStatus: setProgress,
    locateFile: (path) => path,
    preRun: [function () {
      FS.mkdir('/save');
      if (persist && window.indexedDB) {
        try {
          FS.mount(IDBFS, {}, '/save');
          Module.zqPersistent = true;
        } catch (e) {
          storageNote = 'ブラウザの保存領域が使えないため、セーブはこのページを閉じると消えます。';
        }
      } else if (persist) {
        storageNote = 'このブラウザでは IndexedDB が使えないため、セーブはこのページを閉じると消えます。';
      }
      // The question bank (web/bank.js) is looked for once the save folder is in.
      addRunDependency('zq-saves');
      (Module.zqPersistent ? syncfs(true) : Promise.resolve(true)).then((ok) => {
        if (!ok) storageNote = 'ブラウザに保存したセーブを読み込めませんでした。';
        return window.zqBankStart ? window.zqBankStart(args) : null;
      }).then(() => removeRunDependency('zq-saves'));
      if (dataUrl !== null) {
        addRunDependency('zq-world');
        loadTestWorld().then(() => removeRunDependency('zq-world'),
          (e) => showError('data= のフォルダを読めません: ' + e.message));
      } else {
        addRunDependency('zq-ktdat');
      }
      if (ktDat !== null) ktDat.then((bytes) => {
        FS.mkdirTree('/data');
        FS.createDataFile('/data', 'KT.DAT', bytes, true, false, true);
        removeRunDependency('zq-ktdat');
      }, (e) => showError('ゲームのデータを読み込めません (' + e.message + ')。ページを再読み込みしてください。'));
      addRunDependency('zq-late');
      lateList.then(() => removeRunDependency('zq-late'));
      if (inputUrl !== null) {
        addRunDependency('zq-input');
        fetch(inputUrl).then((r) => {
          if (!r.ok) throw new Error(inputUrl + ': ' + r.status);
          return r.text();
        }).then((text) => {
          FS.writeFile('/tmp/input.txt', text);
          removeRunDependency('zq-input');
        }).catch((e) => showError('入力ファイルを読めません: ' + e.message));
      }
    }],
    onRuntimeInitialized: function () {
      if (storageNote) console.warn(storageNote);
      Module.zqStartMs = performance.now();
    },
    zqFirstFrame: function () {
      window.zqFirstFrameMs = performance.now();
      Module.zqRunning = true;
      setTimeout(makeAudioContext, 0);
      for (const name of Object.keys(lateFiles)) if (name.startsWith('fonts/')) fetchLate(name);
      $('loading').hidden = true;
      if (!headless) {
        $('start').hidden = false;
        if (storageNote) $('start').textContent = 'クリックしてスタート\n' + storageNote;
      }
      canvas.focus();
      if (window.zqSaves) window.zqSaves.shown();
      document.dispatchEvent(new Event('zq-title'));
    },
    zqToggleFullscreen: toggleFullscreen,
    // A piece of music on its first play, a font on its first text.
    zqLateFile: (path) => lateName(path) !== null,
    zqFetchFile: function (path) {
      const name = lateName(path);
      if (name === null) return Promise.resolve(false);
      return fetchLate(name).then((buf) => {
        delete lateFetches[name];
        if (!buf) {
          if (name.startsWith('fonts/')) showError('文字のフォントを読み込めませんでした。ページを再読み込みしてください。');
          return false;
        }
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, new Uint8Array(buf));
        return true;
      });
    },
    // After every write into the save folder: IndexedDB takes it before the
    // game goes on, or the write counts as failed.
    zqSyncSaves: function (path) {
      if (!Module.zqPersistent || !path.startsWith('/save/')) return Promise.resolve(true);
      return syncfs(false).then((ok) => {
        if (ok && window.zqSaves) window.zqSaves.saved(path);
        return ok;
      });
    },
    // main() returning after it waited (a frame, a fetch) ends no runtime;
    // the end is taken from Asyncify then, and from onExit otherwise.
    postRun: [function () {
      if (typeof Asyncify !== 'undefined' && Asyncify.currData) Asyncify.whenDone().then((code) => finish(code));
    }],
    onExit: function (code) { finish(code); },
    onAbort: function (what) {
      showError('ゲームが止まりました: ' + what);
    },
  };

  function finish(code) {
    if (window.zqResult !== undefined) return;
    window.zqRunMs = performance.now() - Module.zqStartMs;
    const result = { code: code };
    try { result.state = FS.readFile('/tmp/state.json', { encoding: 'utf8' }); } catch (e) { /* none */ }
    try { result.record = FS.readFile('/tmp/record.txt', { encoding: 'utf8' }); } catch (e) { /* none */ }
    const base64 = (path) => {
      try {
        const bytes = FS.readFile(path);
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(s);
      } catch (e) {
        return undefined;
      }
    };
    result.shot = base64('/tmp/shot.png');
    // The save file as the game left it, to compare with other platforms.
    if (testMode) result.save = base64('/save/KTSAVE.BIN');
    window.zqResult = result;
    document.dispatchEvent(new Event('zq-ended'));
    if (!headless && !params.has('dump')) showError('ゲームを終了しました。ページを再読み込みすると、また遊べます。');
  }

  // The sound runs at 44.1 kHz as on the desktop, so that a sound's length
  // in a headless run comes out the same there and here. The browser takes a
  // moment to start its audio, so the context is made when the title shows,
  // before the game opens its first sound, and not while the page loads.
  function makeAudioContext() {
    if (Module.SDL2) return;
    try {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (Ctx) Module.SDL2 = { audioContext: new Ctx({ sampleRate: 44100 }) };
    } catch (e) { /* SDL opens its own */ }
  }
  // A headless run learns the sounds' lengths from the start.
  if (headless) makeAudioContext();

  // Both scripts download side by side and run in order: the data package
  // first, then the game.
  for (const src of ['game-data.js', 'zentoquest.js']) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = () => showError('ゲームのファイルを読み込めません (' + src + ')。ページを再読み込みしてください。');
    document.body.appendChild(s);
  }
})();
