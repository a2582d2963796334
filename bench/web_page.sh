#!/bin/bash
# The page in headless chromium: what it transfers (wasm, script, font), how soon after the
# first gesture its first sound is heard (ROUNDS fresh loads, default 5), the share of a core
# that all of chromium's processes take while the page idles on its menu and on its Compose
# screen for SECONDS each (default 20; about:blank beside it), and a text capture of each
# screen.
# Usage: bench/web_page.sh [SECONDS] [ROUNDS]
set -eu
seconds=${1:-20}
rounds=${2:-5}
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
# shellcheck source=../tests/e2e/lib/page.sh
. "$here/lib/page.sh"

PAGE_SITE=$page_build/site page_node - "$seconds" "$rounds" <<'JS'
const fs = require("fs");
const { launch, open_page } = require("page.cjs");
const seconds = Number(process.argv[2]);
const rounds = Number(process.argv[3]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU ticks of the processes of one browser (the one launched and its descendants), by
// their kind; other browsers on this machine are not counted.
function chromium_ticks(browser) {
    const parents = new Map(), stats = new Map();
    for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
        try {
            const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parents.set(pid, fields[1]);
            stats.set(pid, fields);
        } catch (error) { /* gone */ }
    }
    const root = String(browser.process().pid);
    const ours = (pid) => {
        for (let p = pid; p && p !== "0"; p = parents.get(p)) if (p === root) return true;
        return false;
    };
    const ticks = new Map();
    for (const [pid, fields] of stats) {
        if (!ours(pid)) continue;
        let cmd = "";
        try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch (error) { continue; }
        const kind = ((cmd.match(/--type=([a-z-]+)/) || [, "browser"])[1] +
            ((cmd.match(/--utility-sub-type=([a-zA-Z.]+)/) || [, ""])[1] ? " (audio)" : ""));
        ticks.set(pid, { kind, ticks: Number(fields[11]) + Number(fields[12]) });
    }
    return ticks;
}

async function core_share(browser, during_ms) {
    const before = chromium_ticks(browser);
    const start = Date.now();
    await sleep(during_ms);
    const after = chromium_ticks(browser);
    const elapsed_s = (Date.now() - start) / 1000;
    const by_kind = {};
    let total = 0;
    for (const [pid, { kind, ticks }] of after) {
        const used = (ticks - ((before.get(pid) || { ticks: 0 }).ticks)) / 100 / elapsed_s * 100;
        by_kind[kind] = (by_kind[kind] || 0) + used;
        total += used;
    }
    return { total, by_kind };
}
const percent = (share) => `${share.total.toFixed(2)} % (${Object.entries(share.by_kind)
    .filter(([, v]) => v > 0).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(", ")})`;

(async () => {
    // What one load transfers.
    {
        const browser = await launch();
        const tab = await browser.newPage();
        const client = await tab.target().createCDPSession();
        await client.send("Network.enable");
        await client.send("Network.setCacheDisabled", { cacheDisabled: true });
        const urls = new Map();
        const sizes = new Map();
        client.on("Network.responseReceived", (e) => urls.set(e.requestId, e.response.url));
        client.on("Network.loadingFinished", (e) => sizes.set(e.requestId, e.encodedDataLength));
        await tab.goto(process.env.PAGE_URL);
        await tab.waitForFunction(() => window.murmelin && window.murmelin.ready);
        await sleep(500);
        // The worklet's own module is fetched outside the page's network log: it is counted
        // by its size as served.
        let total = 0;
        console.log("transferred:");
        const names = [...urls.values()].map((url) => url.replace(process.env.PAGE_URL, "") || "index.html");
        for (const [id, url] of urls) {
            const bytes = sizes.get(id) || 0;
            total += bytes;
            console.log(`  ${String(bytes).padStart(8)}  ${url.replace(process.env.PAGE_URL, "") || "index.html"}`);
        }
        if (!names.includes("worklet.js")) {
            const bytes = fs.statSync(`${process.env.PAGE_SITE}/worklet.js`).size;
            total += bytes;
            console.log(`  ${String(bytes).padStart(8)}  worklet.js (as served)`);
        }
        console.log(`  ${String(total).padStart(8)}  in all (${(total / 1048576).toFixed(3)} MiB)`);
        await browser.close();
    }

    // The first sound after the first gesture, on fresh loads: rendered (the worklet's
    // clock), and heard (with the latency that the audio output reports).
    const rendered = [], heard = [];
    for (let round = 0; round < rounds; ++round) {
        const page = await open_page();
        const ready = await page.evaluate(() => performance.now());
        await page.page.click("#screen");
        await page.until(() => murmelin.first_sound_ms !== null, 10);
        rendered.push(await page.evaluate(() => murmelin.first_sound_ms));
        heard.push(await page.evaluate(() => murmelin.first_sound_ms +
            (murmelin.context.baseLatency + murmelin.context.outputLatency) * 1000));
        if (round === 0) console.log(`page ready (program started) ${ready.toFixed(0)} ms after navigation`);
        await page.close();
    }
    const figures = (list) => {
        const sorted = [...list].sort((a, b) => a - b);
        return `${list.map((ms) => ms.toFixed(1)).join(", ")} ms (median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)})`;
    };
    console.log(`first sound after the first gesture, rendered: ${figures(rendered)}`);
    console.log(`first sound after the first gesture, heard: ${figures(heard)}`);

    // Idle on the menu, and each screen as the page shows it.
    const page = await open_page();
    const captures = [["the title, before the first gesture", await page.screen_text()]];
    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 20);
    await page.until(() => murmelin.context.state === "suspended", 10);
    captures.push(["the menu", await page.screen_text()]);
    const idle = await core_share(page.browser, seconds * 1000);
    console.log(`idle on the menu, ${seconds} s: ${percent(idle)} of a core`);
    // The Compose screen, its cursor shown in a sentence.
    await page.press("c");
    await page.wait_for_text(" COMPOSE ");
    await page.until(() => murmelin.context.state === "suspended", 10);
    // Once the cursor has stopped blinking, 10 s after the last key.
    await page.until(() => murmelin.screen.blink_timer === null, 20);
    console.log(`idle on Compose, ${seconds} s: ${percent(await core_share(page.browser, seconds * 1000))} of a core`);
    await page.press("Escape");
    await page.wait_for_text("Sample the Vocabulary");
    for (const [name, keys, text] of [
        ["Sample", ["s"], " WORD INDEX "], ["the manual (F1)", ["F1"], "Online Manual"],
        [null, ["Escape"], " WORD INDEX "], [null, ["Escape"], "Sample the Vocabulary"],
        ["Compose, Sentence 4 typed", ["c", "ArrowDown", "ArrowDown", "ArrowDown", ..."hello there"], "hello there"],
        [null, ["Escape"], "Sample the Vocabulary"], ["Help", ["h"], "Online Manual"],
        [null, ["Escape"], "Sample the Vocabulary"], ["the farewell", ["Escape"], "Thank you for listening"]]) {
        await page.press(...keys);
        await page.wait_for_text(text);
        await sleep(300);
        if (name) captures.push([name, await page.screen_text()]);
    }
    await page.close();
    const blank = await launch();
    await (await blank.newPage()).goto("about:blank");
    await sleep(2000);
    console.log(`about:blank, ${seconds} s: ${percent(await core_share(blank, seconds * 1000))} of a core`);
    await blank.close();
    for (const [name, text] of captures) console.log(`\n---- ${name} ----\n${text}`);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
JS
