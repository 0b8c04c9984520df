// The page's service worker: the site's files are kept on the first visit,
// so that the page installs and plays offline after it. Every file but the
// page itself carries its content's hash in its name, so a new build never
// mixes with files kept from an old one; the page itself is asked of the
// server first and taken from the cache only when the server cannot answer.
'use strict';

// Filled in by the build (make_site.cmake): the build's hash, its files.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = 'fudbal-' + VERSION;

self.addEventListener('install', (e) => {
  // The first visit has just fetched these: taken from the browser's HTTP
  // cache where it kept them, not downloaded twice.
  const requests = ['./', ...FILES].map((f) => new Request(f, { cache: 'force-cache' }));
  e.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('fudbal-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  if (e.request.mode === 'navigate') {
    e.respondWith(fetch(e.request).catch(() => caches.match('./', { cacheName: CACHE })));
    return;
  }
  e.respondWith(caches.match(e.request, { cacheName: CACHE }).then((kept) => kept || fetch(e.request)));
});
