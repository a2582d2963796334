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

function check(condition, message) {
    if (!condition) throw new Error(message);
}

// options: headed (a window on $DISPLAY), args (the browser's own), prefs (Firefox's own),
// viewport.
async function launch(options = {}) {
    const viewport = options.viewport || (options.headed ? null : { width: 1100, height: 800 });
    if (browser_name === "firefox") {
        return puppeteer.launch({
            browser: "firefox",
            executablePath: executables.firefox,
            headless: !options.headed,
            args: options.args || [],
            // A browser's usual rule for sound: none before the user's first gesture.
            extraPrefsFirefox: { "media.autoplay.default": 1, "media.autoplay.blocking_policy": 0,
                ...(options.prefs || {}) },
            defaultViewport: viewport,
        });
    }
    return puppeteer.launch({
        executablePath: executables.chromium,
        headless: !options.headed,
        // A browser's usual rule for sound, whatever this one's build or profile allows:
        // the page makes none before the user's first gesture.
        args: ["--no-sandbox", "--no-first-run", "--disable-gpu",
            "--autoplay-policy=document-user-activation-required", ...(options.args || [])],
        defaultViewport: viewport,
    });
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
    stored_test() {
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
                    resolve(all.result.flatMap((record) => Array.from(record)));
                };
            };
        }));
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

module.exports = { open_page, load, check, test, launch, browser_name };
