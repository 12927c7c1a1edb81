// The page's service worker: it keeps this version's files (the page, its
// script and the program, the app's manifest and icons), so that after one
// visit the page opens with no network, or with a bad one. Nothing else is
// kept.
//
// The files come from the network while it gives good answers (so a new
// version shows on the next visit, all files of it): an OK status and the
// type the file must have, and for the page itself the page's own mark. Any
// other answer (a server's error, a login page that a wifi network gives
// for every path, no answer at all) is replaced by the kept copy. A page
// that came from the kept copy takes all its files from it.
//
// The build writes the version (a digest of the files) below: a new version
// is a new worker. It keeps its files only when the digest of what it
// fetched is its own version, so a release made while it installs leaves no
// kept copy of two versions (the old version's copy stays, and the next
// visit tries again); once it is active, it drops the old version's copy.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'zentorix-' + VERSION;
// Each file with the types its answer may have (a part of the Content-Type:
// servers that know no .wasm or .webmanifest give them as bytes or text, and
// the page still works); the digest is over them in this order.
const FILES = [
  ['./', ['text/html']],
  ['page.js', ['javascript']],
  ['zentorix.js', ['javascript']],
  ['zentorix.wasm', ['application/wasm', 'application/octet-stream']],
  ['manifest.webmanifest', ['json', 'text/plain', 'application/octet-stream']],
  ['icon-192.png', ['image/png']],
  ['icon-512.png', ['image/png']],
];
const TYPES = new Map(FILES);
// What the page's own HTML carries, and a login page does not.
const PAGE_MARK = '<meta name="application-name" content="Zentorix">';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) {
    return b.toString(16).padStart(2, '0');
  }).join('');
}

function sha256(data) {
  return crypto.subtle.digest('SHA-256', data).then(hex);
}

// Whether an answer from the network is a good one for that file.
function good(key, response) {
  if (!response || !response.ok) return Promise.resolve(false);
  const type = (response.headers.get('Content-Type') || '').toLowerCase();
  if (!TYPES.get(key).some(function (kind) { return type.includes(kind); })) {
    return Promise.resolve(false);
  }
  if (key !== './') return Promise.resolve(true);
  return response.clone().text().then(function (text) { return text.includes(PAGE_MARK); },
                                      function () { return false; });
}

self.addEventListener('install', function (event) {
  // Fetched past the browser's own cache: the files as the server has them
  // now, each checked, and all of them together against the version.
  event.waitUntil(Promise.all(FILES.map(function (entry) {
    const key = entry[0];
    return fetch(new Request(key, { cache: 'reload' })).then(function (response) {
      return good(key, response).then(function (ok) {
        if (!ok) throw new Error(key + ': answered ' + response.status + ' ' + response.statusText);
        return response.clone().arrayBuffer().then(function (body) {
          return sha256(body).then(function (digest) {
            return { key: key, response: response, digest: digest };
          });
        });
      });
    });
  })).then(function (fetched) {
    const digests = fetched.map(function (each) { return each.digest; }).join('');
    return sha256(new TextEncoder().encode(digests)).then(function (version) {
      if (version.slice(0, VERSION.length) !== VERSION) {
        throw new Error('the files are not all of version ' + VERSION);
      }
      return caches.open(CACHE).then(function (cache) {
        return Promise.all(fetched.map(function (each) {
          return cache.put(each.key, each.response);
        }));
      });
    });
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

// The pages (clients) that came from the kept copy.
const fromKept = new Set();

function kept(key) {
  return caches.open(CACHE).then(function (cache) { return cache.match(key); });
}

// The page itself (at its folder or as index.html) and its files: from the
// network when it answers well, else from the kept copy; anything else goes
// to the network as if no worker were here.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  const key = file === '' || file === 'index.html' ? './' : file;
  if (!TYPES.has(key)) return;
  const navigation = request.mode === 'navigate';
  if (!navigation && fromKept.has(event.clientId)) {
    event.respondWith(kept(key).then(function (copy) { return copy || fetch(request); }));
    return;
  }
  // Asked of the server each time (an unchanged file costs a short answer),
  // not taken from the browser's cache on its own guess of freshness.
  const fresh = navigation && event.preloadResponse ?
      event.preloadResponse.then(function (preloaded) {
        return preloaded || fetch(request, { cache: 'no-cache' });
      }) : fetch(request, { cache: 'no-cache' });
  event.respondWith(fresh.then(function (response) {
    return good(key, response).then(function (ok) { return { ok: ok, response: response }; });
  }, function (error) {
    return { ok: false, error: error };
  }).then(function (answer) {
    if (answer.ok) return answer.response;
    return kept(key).then(function (copy) {
      if (!copy) return answer.response || Promise.reject(answer.error);
      if (navigation && event.resultingClientId) fromKept.add(event.resultingClientId);
      return copy;
    });
  }));
});
