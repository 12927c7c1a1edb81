// The page's service worker: it keeps this version's four files, so that
// after one visit the page opens with no network. Nothing else is kept.
// The four come from the network while there is one (so a new version shows
// on the next visit, all four files of it), and from the kept copy when
// there is none. The build writes the version (a digest of the four files)
// below: a new version is a new worker, which keeps its own files and drops
// the old version's.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'zentorix-' + VERSION;
const FILES = ['./', 'page.js', 'zentorix.js', 'zentorix.wasm'];

self.addEventListener('install', function (event) {
  // Fetched past the browser's own cache: the files of this version.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});


// The page's own request starts while the worker starts (navigation preload),
// so that the worker adds no start-up of its own to the page's first frame.
self.addEventListener('activate', function (event) {
  const preload = self.registration.navigationPreload ?
      self.registration.navigationPreload.enable() : Promise.resolve();
  event.waitUntil(preload.then(function () { return caches.keys(); }).then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('zentorix-') && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// The page itself (at its folder or as index.html) and its three files: from
// the network, else from the kept copy; anything else goes to the network as
// if no worker were here.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  const key = file === '' || file === 'index.html' ? './' : file;
  if (!FILES.includes(key)) return;
  // Asked of the server each time (an unchanged file costs a short answer),
  // not taken from the browser's cache on its own guess of freshness.
  const fresh = request.mode === 'navigate' && event.preloadResponse ?
      event.preloadResponse.then(function (preloaded) {
        return preloaded || fetch(request, { cache: 'no-cache' });
      }) : fetch(request, { cache: 'no-cache' });
  event.respondWith(fresh.catch(function (error) {
    return caches.open(CACHE).then(function (cache) { return cache.match(key); })
        .then(function (kept) { return kept || Promise.reject(error); });
  }));
});
