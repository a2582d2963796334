# The recording file in the browser's storage, in chromium and Firefox, with room for 20 MB:
# what an older page kept in localStorage is moved in front of it; a save at 5 MB stored keeps
# every record, as on an empty store; once the storage refuses records, the page says so once,
# and every record of a save is either stored whole or counted among the lost, which the page
# shows: the file (and its download) is what the storage holds, no more.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

page_each - <<'JS' || fail "the recording file in the browser's storage"
const { launch, load, check, test, browser_name } = require("page.cjs");

const room = 20 * 1048576; // Firefox gives a site a fifth of the whole storage's room
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Appends pieces of random sounds (so that no storage can compress them) until the file
// holds `bytes`; true when the storage took them all. Past its room, pieces half as large
// again and again, down to 16 bytes, so that no record of a save fits after it. Each piece is
// whole sound records (a count of 2 to 1,999, then that many bytes), so that the file stays
// a recording file, which a save appends to.
const fill = (tab, bytes) => tab.evaluate(async (n) => {
    const sounds = (length) => {
        const piece = new Uint8Array(length);
        for (let at = 0; at < length; at += 65536) crypto.getRandomValues(piece.subarray(at, at + 65536));
        for (let at = 0; at < length;) {
            const left = length - at;
            // The last records: one of all that is left, or two where one would be too long.
            const record = left <= 2001 ? left : left <= 2005 ? left - 4 : 2001;
            piece[at] = (record - 2) & 255;
            piece[at + 1] = (record - 2) >> 8;
            at += record;
        }
        return piece;
    };
    let size = 256 * 1024;
    while (murmelin.test_file.length < n) {
        if (await murmelin.test_file.append(sounds(Math.max(16, Math.min(size, n - murmelin.test_file.length))))) continue;
        size = Math.floor(size / 2);
        if (size < 16) return false;
    }
    return true;
}, bytes);

// What the browser's storage holds of `test`, read in the page without the page's own code
// and summed up there (the file may hold megabytes): its records' number, its length, its
// SHA-256, its first `head` bytes and the records from the `from`th on.
const look = (tab, from = Infinity, head = 0) => tab.evaluate((from, head) => new Promise((resolve, reject) => {
    const opening = indexedDB.open("murmelin");
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
        const all = opening.result.transaction("test").objectStore("test").getAll();
        all.onerror = () => reject(all.error);
        all.onsuccess = async () => {
            opening.result.close();
            const records = all.result;
            const bytes = new Uint8Array(await new Blob(records).arrayBuffer());
            const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))).join();
            resolve({ count: records.length, length: bytes.length, digest, head: Array.from(bytes.subarray(0, head)),
                from: records.slice(from).map((record) => Array.from(record)) });
        };
    };
}), from, head);

// F10 on Sentence 4; resolves to the records it stored.
async function save(tab) {
    const before = (await look(tab)).count;
    const written = await tab.evaluate(() => murmelin.saves_written);
    await tab.press("F10");
    await tab.until((n) => murmelin.saves_written > n, 30, written);
    return (await look(tab, before)).from;
}

test("the recording file in the browser's storage", async () => {
    const browser = await launch({ prefs: { "dom.quotaManager.temporaryStorage.fixedLimit": 5 * room / 1024 } });
    const first = (await browser.pages())[0];
    if (browser_name === "chromium") {
        const client = await first.createCDPSession();
        await client.send("Storage.overrideQuotaForOrigin", { origin: new URL(process.env.PAGE_URL).origin, quotaSize: room });
    }
    let tab = await load(browser, first);

    // An older page's file, base64 in localStorage: moved, and taken from there. It is a
    // recording file (pause records of 0 to 252 ms), which a save appends to.
    const legacy = Array.from({ length: 300 }, (_, i) => [1, 0, (i * 7) % 253, 0][i % 4]);
    await tab.evaluate((bytes) => localStorage.setItem("murmelin.test", btoa(String.fromCharCode(...bytes))), legacy);
    await tab.reload();
    const moved = await look(tab, 0, legacy.length);
    check(moved.count === 1 && same(moved.head, legacy) && moved.length === legacy.length, "the older page's file was not moved");
    check(await tab.evaluate(() => localStorage.getItem("murmelin.test")) === null, "localStorage still holds test");

    // A save on an empty store and at 5 MB keep the same records.
    await tab.page.click("#screen");
    await tab.wait_for_text("Sample the Vocabulary", 60);
    await tab.press("c");
    await tab.wait_for_text(" COMPOSE ");
    await tab.press("ArrowDown", "ArrowDown", "ArrowDown");
    await tab.type("hello there");
    await tab.wait_for_text("│ Sentence 4 │ hello there ");
    const alone = await save(tab);
    check(alone.length >= 2, `the save of two words stored ${alone.length} records`);
    check(await fill(tab, 5 * 1048576), "the storage did not take 5 MB");
    const at_5_mb = await save(tab);
    check(same(at_5_mb, alone), `the save at 5 MB kept ${at_5_mb.length} records, on an empty store ` +
        `${alone.length}; the page said: ${await tab.evaluate(() => document.getElementById("log").textContent)}`);
    const stored = await look(tab, Infinity, legacy.length);
    check(stored.length > 5 * 1048576 && same(stored.head, legacy), `the file holds ${stored.length} bytes`);

    // Full: told once, however many records are lost. The storage's room may come back a
    // little (Firefox counts its journal, which shrinks at times): each record of a save is
    // then either stored or counted lost, none kept elsewhere.
    check(!await fill(tab, 2 * room), "the storage took more than its room");
    const full = await look(tab);
    const lost = () => tab.evaluate(() => murmelin.test_file.lost);
    const lost_then = await lost();
    for (let round = 0; round < 2; ++round) await save(tab);
    const after = await look(tab);
    check(after.count - full.count + await lost() - lost_then === 2 * alone.length,
        `of two saves of ${alone.length} records, ${after.count - full.count} stored, ${await lost() - lost_then} lost`);
    const told = await tab.evaluate(() => document.getElementById("log").textContent);
    check(told.trim().split("\n").length === 1 && /did not take/.test(told), `the page said: ${told}`);
    const shown = await tab.evaluate(() => document.getElementById("recording").textContent);
    check(await tab.evaluate(() => murmelin.test_file.length) === after.length &&
        shown.includes(`holds ${after.length} bytes`) && shown.includes(`${await lost()} records were lost`),
        `${await lost()} records lost, the storage holds ${after.length} bytes, the page shows: ${shown}`);
    await tab.close();
});
JS
echo "web_storage: ok"
