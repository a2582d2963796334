// The page's service worker: keeps the page's files, so that the page opens again with no
// network, from the cache of this build. A build whose files differ has another version,
// which the browser finds when the page is opened: it takes that build's files, takes over
// at once (the running page keeps what it has loaded) and drops the older cache.
"use strict";

const version = "@VERSION@";
const cache_name = `murmelin-${version}`;
// Each file of this build, by its SHA-256; the page itself is index.html, asked for as "./".
const digests = {@DIGESTS@};
const page_file = "index.html";

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// A file of this build: from the browser's HTTP cache, where the visit that installs the
// worker has just put it, and from the server only when the cache has none or another
// build's. Nothing is kept that is not this build's.
async function this_build(file) {
    const url = file === page_file ? "./" : file;
    for (const cache of ["force-cache", "reload"]) {
        const response = await fetch(new Request(url, { cache }));
        if (!response.ok) continue;
        const kept = response.clone();
        if (hex(await crypto.subtle.digest("SHA-256", await response.arrayBuffer())) === digests[file])
            return kept;
    }
    throw new Error(`${file} on the server is not this build's`);
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const responses = await Promise.all(Object.keys(digests).map(async (file) => [file, await this_build(file)]));
        const cache = await caches.open(cache_name);
        for (const [file, response] of responses) await cache.put(file === page_file ? "./" : file, response);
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

// index.html is the page that "./" names.
self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET") return;
    event.respondWith((async () => {
        const cache = await caches.open(cache_name);
        const url = new URL(event.request.url);
        const request = url.pathname.endsWith(`/${page_file}`) ? new URL("./", url) : event.request;
        return (await cache.match(request, { ignoreSearch: true })) || fetch(event.request);
    })());
});
