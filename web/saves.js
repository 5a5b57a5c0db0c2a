// The page's save file: taking KTSAVE.BIN out (the very file the desktop
// game uses) and bringing one in, a backup of the one replaced, and asking
// the browser to keep the saves after the first game is saved.
//
// The file brought in is checked by the game itself (Module._zq_check_save:
// 2048 bytes, slots that read as the game reads them); the page shows what
// it holds and asks before replacing. The replaced file stays beside it as
// KTSAVE.BIN.bak until "元のセーブに戻す" puts it back. The new file is
// written beside the old one and renamed over it, and the browser's storage
// takes both in one transaction, so a save is never half written. All text
// the page shows goes in as text, never as markup.
'use strict';
(function () {
  const SAVE = '/save/KTSAVE.BIN';
  const BACKUP = SAVE + '.bak';
  const $ = (id) => document.getElementById(id);
  const bar = $('bar');
  if (!bar) return;

  function element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children || []) e.append(c);
    return e;
  }

  const exportButton = element('button', { type: 'button', id: 'save-export', textContent: 'セーブを書き出す' });
  const importButton = element('button', { type: 'button', id: 'save-import', textContent: 'セーブを読み込む' });
  const restoreButton = element('button', { type: 'button', id: 'save-restore', textContent: '元のセーブに戻す', hidden: true });
  const picker = element('input', { type: 'file', id: 'save-file', hidden: true });
  bar.append(exportButton, importButton, restoreButton, picker);
  const note = element('div', { id: 'save-note', hidden: true });
  note.setAttribute('role', 'status');
  bar.after(note);

  function say(text) {
    note.textContent = text;
    note.hidden = !text;
  }
  function ready() { return typeof FS !== 'undefined' && window.Module && Module.calledRun !== undefined; }
  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }
  function readSave() {
    try { return FS.readFile(SAVE); } catch (e) { return null; }
  }
  function keep() {
    return new Promise((resolve) => {
      if (!Module.zqPersistent) { resolve(true); return; }
      FS.syncfs(false, (err) => resolve(!err));
    });
  }
  function showRestore() { restoreButton.hidden = !ready() || !exists(BACKUP); }
  function back() { canvas().focus(); }
  function canvas() { return $('canvas'); }

  // Whole-file replacement: beside it first, then renamed over it.
  function replaceSave(bytes) {
    FS.writeFile(SAVE + '.new', bytes);
    FS.rename(SAVE + '.new', SAVE);
  }

  const slotNames = ['ＤＡＴＡ－１', 'ＤＡＴＡ－２', 'ＤＡＴＡ－３'];

  // The game's own reading of a file: {ok, reason} or {ok, slots}.
  function check(bytes) {
    const p = Module._malloc(Math.max(1, bytes.length));
    try {
      Module.HEAPU8.set(bytes, p);
      return JSON.parse(Module.UTF8ToString(Module._zq_check_save(p, bytes.length)));
    } finally {
      Module._free(p);
    }
  }

  function today() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate());
  }

  exportButton.addEventListener('click', () => {
    const bytes = ready() ? readSave() : null;
    if (!bytes) {
      say('まだセーブファイルがありません。');
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = element('a', { href: url, download: 'KTSAVE_' + today() + '.BIN' });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    say('セーブを書き出しました。パソコン版で続けるときは、名前を KTSAVE.BIN にしてゲームのセーブの場所に置いてください。');
    back();
  });

  importButton.addEventListener('click', () => {
    if (!ready()) {
      say('ゲームの読み込みが終わってから、もう一度押してください。');
      return;
    }
    picker.value = '';
    picker.click();
  });

  picker.addEventListener('change', () => {
    const file = picker.files && picker.files[0];
    if (!file) return;
    say('');
    // Nothing larger than a save is read whole.
    if (file.size > 65536) {
      say('「' + file.name + '」はセーブファイルではありません（大きすぎます）。いまのセーブはそのままです。');
      return;
    }
    file.arrayBuffer().then((buf) => {
      const bytes = new Uint8Array(buf);
      const result = check(bytes);
      if (!result.ok) {
        say('「' + file.name + '」は読み込めません：' + result.reason + 'いまのセーブはそのままです。');
        return;
      }
      confirmImport(file.name, result.slots, bytes);
    }, () => say('「' + file.name + '」を読めませんでした。いまのセーブはそのままです。'));
  });

  function slotLine(slot, i) {
    if (!slot.used) return slotNames[i] + '　（空き）';
    return slotNames[i] + '　' + slot.hero + '　レベル ' + slot.level + '　' + (slot.place || '');
  }

  // Asks in a box of the page's own (a <dialog> where the browser has one).
  function ask(title, lines, yes, no) {
    return new Promise((resolve) => {
      const dialog = element('dialog', { id: 'save-dialog' });
      const yesButton = element('button', { type: 'button', id: 'save-yes', textContent: yes });
      const noButton = element('button', { type: 'button', id: 'save-no', textContent: no });
      dialog.append(element('h2', { textContent: title }));
      for (const l of lines) dialog.append(element('p', { textContent: l }));
      dialog.append(element('div', { className: 'buttons' }, [yesButton, noButton]));
      document.body.append(dialog);
      const done = (answer) => {
        if (dialog.open && dialog.close) dialog.close();
        dialog.remove();
        back();
        resolve(answer);
      };
      yesButton.addEventListener('click', () => done(true));
      noButton.addEventListener('click', () => done(false));
      dialog.addEventListener('cancel', (e) => { e.preventDefault(); done(false); });
      if (dialog.showModal) dialog.showModal(); else dialog.setAttribute('open', '');
      noButton.focus();
    });
  }

  function confirmImport(name, slots, bytes) {
    const lines = slots.map(slotLine);
    lines.push('いまのセーブは控えとして残り、「元のセーブに戻す」で戻せます。');
    lines.push('ページを読み込み直すので、セーブしていないところまでの進み具合はなくなります。');
    ask('「' + name + '」を読み込みますか？', lines, '読み込む', 'やめる').then((yes) => {
      if (!yes) return;
      const old = readSave();
      try {
        if (old) FS.writeFile(BACKUP, old);
        replaceSave(bytes);
      } catch (e) {
        say('セーブを書き込めませんでした。');
        return;
      }
      keep().then((ok) => {
        if (!ok) {
          say('ブラウザにセーブを残せませんでした。');
          return;
        }
        location.reload();
      });
    });
  }

  restoreButton.addEventListener('click', () => {
    let bytes;
    try { bytes = FS.readFile(BACKUP); } catch (e) { showRestore(); return; }
    try {
      replaceSave(bytes);
      FS.unlink(BACKUP);
    } catch (e) {
      say('セーブを書き込めませんでした。');
      return;
    }
    keep().then((ok) => {
      if (ok) location.reload(); else say('ブラウザにセーブを残せませんでした。');
    });
  });

  // After the first game is saved the browser is asked to keep the saves
  // through a clean-up of its storage. When it will not, the player is told
  // once, and where export helps.
  let asked = false;
  function anySlotUsed(bytes) {
    for (let s = 0; s < 3; ++s) if (bytes[s * 512] || bytes[s * 512 + 1]) return true;
    return false;
  }
  function saved(path) {
    showRestore();
    if (asked || path !== SAVE || !navigator.storage || !navigator.storage.persist) return;
    const bytes = readSave();
    if (!bytes || !anySlotUsed(bytes)) return;
    asked = true;
    navigator.storage.persisted().then((already) => already || navigator.storage.persist()).then((kept) => {
      if (kept) return;
      let told = false;
      try { told = localStorage.getItem('zq-persist-told') === '1'; localStorage.setItem('zq-persist-told', '1'); } catch (e) { /* private */ }
      if (!told) {
        say('このブラウザは、セーブをずっと残すことを約束してくれませんでした。ブラウザのデータを消すとセーブも消えることがあります。' +
            '大事なセーブは「セーブを書き出す」でファイルに残しておけます。');
      }
    }, () => {});
  }

  window.zqSaves = { saved: saved, shown: showRestore };
})();
