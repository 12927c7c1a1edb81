// The page's service worker: it keeps this version's four files, so that
// after one visit the page opens with no network. Nothing else is kept.
// The build writes the version (a digest of the four files) below; a new
// version is a new worker, which fetches its files afresh and, once the page
// that found it has loaded everything it needs, takes over and drops the
// old version's files.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'zentorix-' + VERSION;
const FILES = ['./', 'page.js', 'zentorix.js', 'zentorix.wasm'];

self.addEventListener('install', function (event) {
  // Fetched past the browser's own cache: the files of this version.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('zentorix-') && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// The page itself (at its folder or as index.html) and its three files from
// the kept copy; anything else goes to the network as if no worker were here.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  const key = file === '' || file === 'index.html' ? './' : file;
  if (!FILES.includes(key)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key).then(function (kept) { return kept || fetch(request); });
  }));
});
