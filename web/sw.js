// The page's service worker: after the first visit the game starts with no network. Each build
// writes this file with its own name and list of files, so a new build is a new worker; it caches
// the new files, takes over, and drops the old build's cache.
const build = "splitrace-@BUILD@";
const files = [
  @FILES@
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(build).then((cache) => cache.addAll(files.map((f) => new Request(f, {cache: "reload"}))))
                        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("splitrace-") && n !== build).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's own files from its cache (the address's options do not matter to which file it is);
// anything else (a script served beside the page) from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(build).then((cache) =>
    cache.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request))));
});
