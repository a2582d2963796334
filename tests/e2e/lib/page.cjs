// The page's test driver: opens the page in Debian's chromium or Firefox ESR (PAGE_BROWSER,
// chromium unless set; Firefox through WebDriver BiDi) and reads what it shows.
//   const { open_page } = require("page");
//   const page = await open_page();   // loaded, the program started, no gesture yet
//   await page.wait_for_text("COMPOSE"); page.screen_text(); page.press("F10") ...
"use strict";
const puppeteer = require("puppeteer-core");

const browser_name = process.env.PAGE_BROWSER || "chromium";
const executables = {
    chromium: process.env.CHROMIUM || "/usr/bin/chromium",
    firefox: process.env.FIREFOX || "/usr/bin/firefox-esr",
};

// A host name that is not this machine's: each browser the driver starts finds it at
// 127.0.0.1, so that the page served there has a plain origin, as on a home network (where
// neither AudioWorklet, nor the Web Locks API, nor a service worker is given to a page).
const plain_host = "murmelin.test";
function plain_url(url = process.env.PAGE_URL) {
    const plain = new URL(url);
    plain.hostname = plain_host;
    return plain.href;
}

function check(condition, message) {
    if (!condition) throw new Error(message);
}

// options: headed (a window on $DISPLAY), args (the browser's own), prefs (Firefox's own),
// viewport, downloads (the folder that downloads go to, without asking).
async function launch(options = {}) {
    const viewport = options.viewport || (options.headed ? null : { width: 1100, height: 800 });
    if (browser_name === "firefox") {
        const downloads = options.downloads ? {
            "browser.download.dir": options.downloads, "browser.download.folderList": 2,
            "browser.download.useDownloadDir": true, "browser.download.always_ask_before_handling_new_types": false,
            "browser.download.alwaysOpenPanel": false,
        } : {};
        return puppeteer.launch({
            browser: "firefox",
            executablePath: executables.firefox,
            headless: !options.headed,
            args: options.args || [],
            // A browser's usual rule for sound: none before the user's first gesture.
            extraPrefsFirefox: { "media.autoplay.default": 1, "media.autoplay.blocking_policy": 0,
                "network.dns.localDomains": plain_host, ...downloads, ...(options.prefs || {}) },
            defaultViewport: viewport,
        });
    }
    const browser = await puppeteer.launch({
        executablePath: executables.chromium,
        headless: !options.headed,
        // A browser's usual rule for sound, whatever this one's build or profile allows:
        // the page makes none before the user's first gesture.
        args: ["--no-sandbox", "--no-first-run", "--disable-gpu",
            "--autoplay-policy=document-user-activation-required",
            `--host-resolver-rules=MAP ${plain_host} 127.0.0.1`, ...(options.args || [])],
        defaultViewport: viewport,
    });
    if (options.downloads) {
        const client = await browser.target().createCDPSession();
        await client.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: options.downloads });
    }
    return browser;
}

class Page {
    constructor(browser, page) {
        this.browser = browser;
        this.page = page;
        this.errors = [];
        page.on("pageerror", (error) => this.errors.push(error.message));
    }

    screen_text() {
        return this.page.evaluate(() => window.murmelin.screen.text());
    }

    async wait_for_text(text, seconds = 10) {
        try {
            await this.page.waitForFunction((t) => window.murmelin.screen.text().includes(t),
                { timeout: seconds * 1000, polling: 50 }, text);
        } catch (error) {
            const audio = await this.page.evaluate(() =>
                `${window.murmelin.context.state}, notice "${document.getElementById("notice").textContent}"`);
            throw new Error(`"${text}" never showed (the audio ${audio}); the screen:\n${await this.screen_text()}`);
        }
    }

    async wait_gone(text, seconds = 10) {
        await this.until((t) => !window.murmelin.screen.text().includes(t), seconds, text);
    }

    // Waits until `f` (run in the page with `args`) is true.
    until(f, seconds, ...args) {
        return this.page.waitForFunction(f, { timeout: seconds * 1000, polling: 50 }, ...args);
    }

    // One key at a time, as a person types: the screens drop keys typed ahead of their waits.
    async press(...keys) {
        for (const key of keys) {
            await this.page.keyboard.press(key);
            await new Promise((resolve) => setTimeout(resolve, 150));
        }
    }

    async type(text) {
        for (const character of text) await this.press(character);
    }

    // The recording file `test` as the page keeps it: its records in the browser's IndexedDB,
    // one after the other.
    async stored_test() {
        return (await this.stored_records()).flat();
    }

    // Each record of `test` that the page stored, as an array of bytes.
    stored_records() {
        return this.page.evaluate(() => new Promise((resolve, reject) => {
            const opening = indexedDB.open("murmelin");
            opening.onerror = () => reject(opening.error);
            opening.onsuccess = () => {
                const database = opening.result;
                if (!database.objectStoreNames.contains("test")) {
                    database.close();
                    return resolve([]);
                }
                const all = database.transaction("test").objectStore("test").getAll();
                all.onerror = () => reject(all.error);
                all.onsuccess = () => {
                    database.close();
                    resolve(all.result.map((record) => Array.from(record)));
                };
            };
        }));
    }

    // A finger's tap at (x, y), CSS pixels in the viewport: chromium's touch emulation, or
    // Firefox's touch events (with its dom.w3c_touch_events.enabled) through WebDriver BiDi's
    // input actions, which puppeteer's own tap does not give in the form Firefox takes.
    async tap(x, y) {
        if (browser_name !== "firefox") return this.page.touchscreen.tap(x, y);
        await this.page.mainFrame().browsingContext.performActions([{
            type: "pointer", id: "finger", parameters: { pointerType: "touch" },
            actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
                { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
        }]);
    }

    evaluate(f, ...args) {
        return this.page.evaluate(f, ...args);
    }

    // Loads the page again, and waits until it has started.
    async reload() {
        await this.page.reload();
        await this.until(() => window.murmelin && window.murmelin.ready, 20);
    }

    async close() {
        check(this.errors.length === 0, `the page reported errors: ${this.errors.join("; ")}`);
        await this.browser.close();
    }
}

// Loads the page (from PAGE_URL unless `url` is given) in a tab of `browser` (a fresh tab,
// or the first one).
async function load(browser, tab, url) {
    const page = tab || (await browser.pages())[0] || await browser.newPage();
    await page.goto(url || process.env.PAGE_URL);
    await page.waitForFunction(() => window.murmelin && window.murmelin.ready,
        { timeout: 20000, polling: 50 });
    return new Page(browser, page);
}

async function open_page(options = {}) {
    return load(await launch(options));
}

// Runs `body`; a failure ends node with status 1 and the reason.
// Node is kept running until it has ended: the browser's connection alone does not keep it.
function test(name, body) {
    const what = `${name} (${browser_name})`;
    const alive = setInterval(() => {}, 1000);
    body().then(() => {
        clearInterval(alive);
        console.log(`${what}: ok`);
    }, (error) => {
        console.error(`FAIL: ${what}: ${error.message}`);
        process.exit(1);
    });
}

module.exports = { open_page, load, check, test, launch, browser_name, plain_url };
