// The page's service worker: keeps the page's files, so that the page opens again with no
// network, from the cache of this build. A build whose files differ has another version,
// which the browser finds when the page is opened: it fetches that build's files, takes over
// at once (the running page keeps what it has loaded) and drops the older cache.
"use strict";

const version = "@VERSION@";
const cache_name = `murmelin-${version}`;
const files = ["./", "index.html", "page.js", "page.css", "worklet.js", "murml.wasm", "velp.wasm",
    "cp437-8x16.bin"];

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(cache_name);
        // From the server, past the browser's HTTP cache: all of one build.
        await cache.addAll(files.map((file) => new Request(file, { cache: "reload" })));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith("murmelin-") && name !== cache_name) await caches.delete(name);
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET") return;
    event.respondWith((async () => {
        const cache = await caches.open(cache_name);
        return (await cache.match(event.request, { ignoreSearch: true })) || fetch(event.request);
    })());
});
