#!/bin/bash
# The page in headless chromium: what its first visit takes from the server (each file that
# the page and its service worker ask for, against the site's size), how soon after the first
# gesture its first sound is heard (ROUNDS fresh loads, default 5; from this machine, in an
# AudioWorklet, and from a plain origin, on the page's thread), how long a save's records take
# to be stored with nothing and with 5 MB stored, the share of a core that all of chromium's
# processes take while the page idles on its menu and on its Compose screen for SECONDS each
# (default 20; about:blank beside it), and a text capture of each screen.
# Usage: bench/web_page.sh [SECONDS] [ROUNDS]
set -eu
seconds=${1:-20}
rounds=${2:-5}
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
# shellcheck source=../tests/e2e/lib/page.sh
. "$here/lib/page.sh"

PAGE_SITE=$page_build/site page_node - "$seconds" "$rounds" <<'JS'
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const { launch, load, open_page, plain_url } = require("page.cjs");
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
    // What the first visit asks the server for, on a fresh profile, until the service worker
    // keeps the page: each file sent whole (status 200) by a server of its own, as it logs
    // them, the bytes of the files' bodies.
    {
        const site = process.env.PAGE_SITE;
        const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "-d", site],
            { stdio: ["ignore", "pipe", "pipe"] });
        const sent = [];
        server.stderr.on("data", (data) => {
            for (const [, file] of String(data).matchAll(/"GET (\S+) HTTP\/[0-9.]+" 200 /g)) sent.push(file);
        });
        const url = await new Promise((resolve) => {
            let said = "";
            server.stdout.on("data", (data) => {
                said += data;
                const found = /\((http:\/\/[^)]*)\)/.exec(said);
                if (found) resolve(found[1]);
            });
        });
        const browser = await launch();
        const tab = await load(browser, null, url);
        await tab.until(() => navigator.serviceWorker.controller !== null, 20);
        await sleep(500);
        await browser.close();
        server.kill();
        const size = (file) => fs.statSync(path.join(site, file === "/" ? "index.html" : file)).size;
        const site_bytes = fs.readdirSync(site).reduce((n, file) => n + size(file), 0);
        console.log("the first visit, from the server:");
        let total = 0;
        for (const file of sent) {
            total += size(file);
            console.log(`  ${String(size(file)).padStart(8)}  ${file}`);
        }
        console.log(`  ${String(total).padStart(8)}  in ${sent.length} requests, for a site of ${site_bytes} bytes ` +
            `in ${fs.readdirSync(site).length} files (${(total / site_bytes).toFixed(3)} x)`);
    }

    // The first sound after the first gesture, on fresh loads: rendered (the worklet's
    // clock), and heard (with the latency that the audio output reports).
    const figures = (list) => {
        const sorted = [...list].sort((a, b) => a - b);
        return `${list.map((ms) => ms.toFixed(1)).join(", ")} ms (median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)})`;
    };
    for (const [origin, url] of [["from this machine, in an AudioWorklet", process.env.PAGE_URL],
        ["from a plain origin, on the page's thread", plain_url()]]) {
        const rendered = [], heard = [];
        for (let round = 0; round < rounds; ++round) {
            const page = await load(await launch(), null, url);
            const ready = await page.evaluate(() => performance.now());
            await page.page.click("#screen");
            await page.until(() => murmelin.first_sound_ms !== null, 10);
            rendered.push(await page.evaluate(() => murmelin.first_sound_ms));
            heard.push(await page.evaluate(() => murmelin.first_sound_ms +
                (murmelin.context.baseLatency + murmelin.context.outputLatency) * 1000));
            if (round === 0) console.log(`${origin}: page ready (program started) ${ready.toFixed(0)} ms after navigation`);
            await page.close();
        }
        console.log(`${origin}: first sound after the first gesture, rendered: ${figures(rendered)}`);
        console.log(`${origin}: first sound after the first gesture, heard: ${figures(heard)}`);
    }

    // A save's records stored (the time of each record's transaction, as the page appends it),
    // with nothing stored and with 5 MB: saves of "hello there" on the Compose screen.
    {
        const page = await open_page();
        await page.page.click("#screen");
        await page.wait_for_text("Sample the Vocabulary", 60);
        await page.press("c");
        await page.wait_for_text(" COMPOSE ");
        await page.press("ArrowDown", "ArrowDown", "ArrowDown");
        await page.type("hello there");
        await page.evaluate(() => {
            const file = murmelin.test_file, append = file.append.bind(file);
            window.record_ms = [];
            file.append = async (bytes) => {
                const start = performance.now();
                const stored = await append(bytes);
                record_ms.push(performance.now() - start);
                return stored;
            };
        });
        const saves = async (stored) => {
            const per_save = [], per_record = [];
            for (let save = 0; save < 5; ++save) {
                const written = await page.evaluate(() => (record_ms.length = 0, murmelin.saves_written));
                await page.press("F10");
                await page.until((n) => murmelin.saves_written > n, 30, written);
                const ms = await page.evaluate(() => record_ms);
                per_save.push(ms.reduce((a, b) => a + b, 0));
                per_record.push(...ms);
            }
            console.log(`a save's records stored, ${stored}: ${figures(per_save)} a save of ` +
                `${per_record.length / 5} records; a record ${figures(per_record).replace(/^.*\(/, "(")}`);
        };
        await saves("nothing stored before");
        await page.evaluate(async () => {
            while (murmelin.test_file.length < 5 * 1048576) {
                const record = new Uint8Array(64 * 1024);
                crypto.getRandomValues(record);
                await murmelin.test_file.append(record);
            }
            record_ms.length = 0;
        });
        await saves(`${(await page.evaluate(() => murmelin.test_file.length) / 1048576).toFixed(1)} MB stored`);
        await page.close();
    }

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
