// The page offline: once the title shows, the service worker (sw.js) is
// registered and keeps this release's files. When a newer release has been
// put in place, it takes over at once if no game has begun in this page
// (the page then loads again, all of it from the new release); during a
// game the page says that the next visit brings the new one.
'use strict';
(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const params = new URLSearchParams(location.search);
  // A game begins with the first click on the start screen; the test modes
  // play from the start.
  let playing = params.has('headless') || params.has('input') || params.has('dump');
  let ended = false;
  let swapping = false;
  let registered = false;
  document.addEventListener('zq-started', () => { playing = true; });
  document.addEventListener('zq-ended', () => { ended = true; register(); offerTakeOver(); });
  document.addEventListener('zq-title', register);

  let waiting = null;
  function offerTakeOver() {
    if (!waiting || swapping) return;
    if (playing && !ended) {
      const note = document.getElementById('save-note');
      if (note && note.hidden) {
        note.textContent = '新しい版のゲームを用意しました。次にこのページを開いたときから新しい版になります。';
        note.hidden = false;
      }
      return;
    }
    swapping = true;
    waiting.postMessage('take-over');
  }
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (swapping) location.reload();
  });

  function watch(reg) {
    const track = (worker) => {
      if (!worker) return;
      const settled = () => {
        // Installed beside a release that runs this page: a newer one.
        if (worker.state === 'installed' && navigator.serviceWorker.controller) {
          waiting = worker;
          offerTakeOver();
        }
      };
      worker.addEventListener('statechange', settled);
      settled();
    };
    track(reg.waiting);
    track(reg.installing);
    reg.addEventListener('updatefound', () => track(reg.installing));
  }

  function register() {
    if (registered) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').then(watch, (e) => console.warn('service worker: ' + e.message));
  }
})();
