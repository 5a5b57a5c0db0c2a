// The page's service worker: one release's files in one cache, so that after
// one visit the game starts and plays with no network. scripts/web.sh writes
// the release (the game's version and a digest of its files) and the file
// lists into the three lines below.
//
// A new release installs beside the old one into a cache of its own and only
// takes over when the page asks (before a game has begun) or when every page
// of the old one is closed; then the old cache is deleted whole. A page is
// never served files of two releases.
'use strict';
const RELEASE = '@RELEASE@';
const FILES = ['@FILES@'];
const MUSIC = ['@MUSIC@'];
const CACHE = 'zentoquest-' + RELEASE;

function fresh(file) { return new Request(file, { cache: 'no-cache' }); }

// The music is kept too, each piece on its own: a piece that cannot be
// fetched now is kept when it first plays.
function keepMusic(cache) {
  return Promise.all(MUSIC.map((f) => cache.match(f).then((hit) => hit || cache.add(fresh(f)).catch(() => {}))));
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map(fresh)).then(() => keepMusic(cache))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('zentoquest-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

const musicUrls = new Set(MUSIC.map((f) => new URL(f, self.registration.scope).href));

async function answer(request) {
  const cache = await caches.open(CACHE);
  const page = request.mode === 'navigate';
  // Every address of the page (with its options after "?") is the one page.
  const hit = await cache.match(page ? new URL('./', self.registration.scope).href : request, { ignoreSearch: page });
  if (hit) return hit;
  const response = await fetch(request);
  if (response.status === 200 && musicUrls.has(request.url)) await cache.put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
