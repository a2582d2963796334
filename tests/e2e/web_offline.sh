# The page with no network: once visited, its service worker keeps its files, and the page
# opens again, draws, speaks and saves with the server gone. The first visit asks the server
# for each file once (the worker takes the browser's copies). When the server has a newer
# build, the page that the worker serves says so, and the next load is the new build.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"
page_unserve

page_each - "$page_build/site" <<'JS' || fail "the page offline"
const crypto = require("crypto");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const { launch, load, check, test } = require("page.cjs");

// A server of `dir` on `port` (0: a free one); resolves to it once it listens. Its
// `requests` are the paths of the files it sent whole (status 200), as it logs them.
function serve(dir, port) {
    return new Promise((resolve, reject) => {
        const server = spawn("python3", ["-u", "-m", "http.server", String(port), "--bind", "127.0.0.1",
            "-d", dir], { stdio: ["ignore", "pipe", "pipe"] });
        server.requests = [];
        server.stderr.on("data", (data) => {
            for (const [, file] of String(data).matchAll(/"GET (\S+) HTTP\/[0-9.]+" 200 /g)) server.requests.push(file);
        });
        let said = "";
        server.stdout.on("data", (data) => {
            said += data;
            const found = /\((http:\/\/[^)]*)\)/.exec(said);
            if (found) resolve({ server, url: found[1] });
        });
        server.on("exit", () => reject(new Error(`the server of ${dir} ended: ${said}`)));
    });
}
const stop = (server) => new Promise((resolve) => { server.removeAllListeners("exit"); server.on("exit", resolve); server.kill(); });

test("the page offline", async () => {
    const site = fs.mkdtempSync(path.join(os.tmpdir(), "murmelin-site-"));
    fs.cpSync(process.argv[2], site, { recursive: true });
    let { server, url } = await serve(site, 0);
    const browser = await launch();
    try {
        const tab = await load(browser, null, url);
        await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        await tab.until(() => navigator.serviceWorker.controller !== null, 20);

        // The first visit: each file sent once, the page's and the worker's together.
        const sent = server.requests;
        const once = sent.filter((file, i) => sent.indexOf(file) === i);
        check(once.length === sent.length, `the first visit asked twice for some files: ${sent.join(" ")}`);
        const size = (file) => fs.statSync(path.join(site, file === "/" ? "index.html" : file)).size;
        const site_bytes = fs.readdirSync(site).reduce((n, file) => n + size(file), 0);
        const sent_bytes = sent.reduce((n, file) => n + size(file), 0);
        check(sent_bytes <= 1.15 * site_bytes, `the first visit took ${sent_bytes} bytes of a site of ${site_bytes}`);

        // No network: the page comes back whole, and speaks.
        await stop(server);
        await tab.reload();
        await tab.page.click("#screen");
        await tab.wait_for_text("Sample the Vocabulary", 60);
        check(await tab.evaluate(() => navigator.serviceWorker.controller !== null), "the page is not the worker's");

        // A newer build on the server, as a build stamps it: its version, and its page's digest.
        const index = path.join(site, "index.html");
        const digest = (file) => crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");
        const old_digest = digest(index);
        fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<title>Murmelin</title>", "<title>Murmelin, newer</title>"));
        const sw = path.join(site, "sw.js");
        fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/const version = "[^"]*"/, 'const version = "newer"')
            .replace(old_digest, digest(index)));
        ({ server } = await serve(site, new URL(url).port));
        await tab.reload();
        check(await tab.evaluate(() => document.title) === "Murmelin", "the worker served the newer page at once");
        await tab.until(() => murmelin.updated, 20);
        const notice = await tab.evaluate(() => document.getElementById("notice").textContent);
        check(/new version/.test(notice) && /reload/.test(notice), `the notice: ${notice}`);
        await stop(server);
        await tab.reload();
        check(await tab.evaluate(() => document.title) === "Murmelin, newer", "the next load is not the newer build");
        check(tab.errors.length === 0, `the page reported errors: ${tab.errors}`);
    } finally {
        await browser.close();
        if (server.exitCode === null && server.signalCode === null) await stop(server);
        fs.rmSync(site, { recursive: true, force: true });
    }
});
JS
echo "web_offline: ok"
