// Keeps the build for offline play. The site step writes the build's list of files into it,
// so every new build is a new worker: it fetches the new files (from the browser's cache
// where the page has just downloaded them), then drops the old build's.
'use strict';
var BUILD = self.CHOMP_BUILD;
var CACHE = 'chomp-' + BUILD.id;
var scope = new URL('./', self.location).href;
var kept = {};
BUILD.files.forEach(function (f) { kept[new URL(f, scope).href] = true; });

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return c.addAll(BUILD.files.concat(['./']));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('chomp-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET') return;
  var url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  var plain = url.origin + url.pathname;
  if (kept[plain]) {
    // Named by their contents: what is kept is what the server has.
    e.respondWith(caches.match(plain, { ignoreVary: true }).then(function (hit) { return hit || fetch(req); }));
  } else if (plain === scope || plain === scope + 'index.html') {
    // The page is asked for again each time (a new build shows at once) and kept for when
    // there is no network. Whatever the address's query, it is the same page, revalidated
    // under one address.
    e.respondWith(fetch(scope).then(function (res) {
      if (res.ok) {
        var copy = res.clone();
        caches.open(CACHE).then(function (c) { return c.put(scope, copy); });
      }
      return res;
    }).catch(function () {
      return caches.match(scope, { ignoreVary: true }).then(function (hit) { return hit || Response.error(); });
    }));
  }
});
