// The page's question bank: the 問題集 button (a file picker), a file dropped
// on the page and ?bank=ADDRESS (for example a spreadsheet published as CSV)
// hand the game a file; the line beside the buttons says which questions
// play, offers the way back to the standard ones and writes out missed.tsv.
//
// The bank in play is kept in the save folder (/save/bank/, the browser's
// IndexedDB), so a reload plays it again. A file picked or dropped waits in
// /tmp/bank/ until the game has asked the player and taken it; only then
// does it replace the kept one. Every text from a bank goes on the page as
// text (textContent), never as HTML.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const KEPT = '/save/bank', OFFERED = '/tmp/bank';
  let note = '';
  let offered = null;

  function setNote(text) {
    note = text;
    show();
  }

  function list(dir) {
    try {
      return FS.readdir(dir).filter((n) => n !== '.' && n !== '..');
    } catch (e) {
      return [];
    }
  }

  function sync() {
    return new Promise((resolve) => {
      if (!Module.zqPersistent) return resolve(true);
      FS.syncfs(false, (err) => resolve(!err));
    });
  }

  // A name safe as one file name in the page's file system.
  function fileName(name) {
    const cut = String(name || '').split(/[\\/]/).pop().replace(/[\u0000-\u001f]/g, '').slice(0, 120);
    return cut && cut !== '.' && cut !== '..' ? cut : 'bank.csv';
  }

  function gameBank() {
    if (typeof Module === 'undefined' || !Module._zq_bank_count || !Module.zqRunning) return null;
    return { name: Module.UTF8ToString(Module._zq_bank_name()), count: Module._zq_bank_count() };
  }

  function show() {
    const line = $('bank-line');
    if (!line) return;
    const bank = gameBank();
    let text = '';
    if (bank && bank.count > 0) text = '問題集：' + bank.name + '（' + bank.count + ' 問）';
    $('bank-standard').hidden = !(bank && bank.count > 0);
    if (note) text = text ? text + '　' + note : note;
    line.textContent = text;
    line.hidden = text === '';
  }

  // Keeps in the save folder what the game plays now.
  let syncing = false;
  function mirror() {
    show();
    const bank = gameBank();
    if (!bank || syncing) return;
    const kept = list(KEPT);
    let change = null;
    if (bank.count === 0 && kept.length > 0) {
      change = () => kept.forEach((n) => FS.unlink(KEPT + '/' + n));
    } else if (bank.count > 0 && offered === bank.name && !kept.includes(bank.name)) {
      change = () => {
        kept.forEach((n) => FS.unlink(KEPT + '/' + n));
        FS.writeFile(KEPT + '/' + bank.name, FS.readFile(OFFERED + '/' + bank.name));
        offered = null;
      };
    }
    if (!change) return;
    try {
      FS.mkdirTree(KEPT);
      change();
    } catch (e) {
      return;
    }
    syncing = true;
    sync().then(() => { syncing = false; });
  }
  setInterval(mirror, 500);

  // A file from the picker or a drop: the game asks, then plays it.
  function offer(name, bytes) {
    if (!Module._zq_offer_bank || !Module.zqRunning) {
      setNote('ゲームが始まってから問題集を選んでください。');
      return;
    }
    const safe = fileName(name);
    FS.mkdirTree(OFFERED);
    FS.writeFile(OFFERED + '/' + safe, new Uint8Array(bytes));
    offered = safe;
    setNote('');
    Module.ccall('zq_offer_bank', null, ['number', 'string'], [0, OFFERED + '/' + safe]);
    $('canvas').focus();
  }

  function readFile(file) {
    if (!file) return;
    if (file.size > 4 * 1024 * 1024) {
      setNote('問題集「' + file.name + '」は大きすぎます（4 MB まで）。');
      return;
    }
    file.arrayBuffer().then((b) => offer(file.name, b), () => setNote('問題集「' + file.name + '」を読めません。'));
  }

  const picker = $('bank-file');
  $('bank-open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    readFile(picker.files[0]);
    picker.value = '';
  });
  // Taken before the canvas sees it, so the file is offered once.
  for (const type of ['dragover', 'drop']) {
    document.addEventListener(type, (e) => {
      if (!e.dataTransfer || !Array.from(e.dataTransfer.types || []).includes('Files')) return;
      e.preventDefault();
      e.stopPropagation();
      if (type === 'drop') readFile(e.dataTransfer.files[0]);
    }, true);
  }
  $('bank-standard').addEventListener('click', () => {
    if (Module._zq_offer_bank) Module.ccall('zq_offer_bank', null, ['number', 'string'], [1, '']);
    $('canvas').focus();
  });

  // missed.tsv downloaded, for a student to hand to a teacher.
  $('bank-missed').addEventListener('click', () => {
    let bytes = null;
    try {
      bytes = FS.readFile('/save/missed.tsv');
    } catch (e) { /* none yet */ }
    if (!bytes) {
      setNote('間違えた問題はまだありません。');
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'text/tab-separated-values' }));
    a.download = 'missed.tsv';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  });

  // ?bank= takes the rest of the page's address, so that a published
  // spreadsheet's own address, which holds '&' between its parameters, can be
  // pasted as it is; an encoded address (%3A, %26) is decoded once.
  function bankAddress() {
    const m = /[?&]bank=/.exec(location.search);
    if (!m) return null;
    const raw = location.search.slice(m.index + m[0].length);
    try {
      return decodeURIComponent(raw);
    } catch (e) {
      return raw;
    }
  }

  // Before the game starts: ?bank= fetched, or the kept bank, named to the
  // game with --bank. page.js calls this from its preRun.
  window.zqBankStart = function (args) {
    const address = bankAddress();
    const kept = list(KEPT);
    const useKept = () => {
      if (kept.length > 0) args.push('--bank', KEPT + '/' + kept[0]);
    };
    if (address === null || address === '') return useKept(), Promise.resolve();
    return fetch(address).then((r) => {
      if (r.status === 404) throw new Error('問題集が見つかりません（404）：' + address);
      if (!r.ok) throw new Error('問題集を読み込めません（' + r.status + '）：' + address);
      return r.arrayBuffer();
    }, () => {
      // A refused cross-origin read and a network failure look the same here.
      throw new Error('問題集を読み込めません：' + address + '\n' +
        'ほかのサイトのファイルは、そのサーバーが読み込みを許していないと読めません' +
        '（CORS：Access-Control-Allow-Origin）。スプレッドシートは「ウェブに公開」の CSV の' +
        'アドレスを使ってください。');
    }).then((bytes) => {
      if (bytes.byteLength > 4 * 1024 * 1024) throw new Error('問題集が大きすぎます（4 MB まで）：' + address);
      const name = fileName(decodeURIComponent(new URL(address, location.href).pathname));
      FS.mkdirTree(KEPT);
      kept.forEach((n) => FS.unlink(KEPT + '/' + n));
      FS.writeFile(KEPT + '/' + name, new Uint8Array(bytes));
      args.push('--bank', KEPT + '/' + name);
      return sync();
    }).catch((e) => {
      setNote(e.message);
      console.warn(e.message);
    });
  };
})();
