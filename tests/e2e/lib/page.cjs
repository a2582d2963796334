// The page's test driver: opens the page in Debian's chromium and reads what it shows.
//   const { open_page } = require("page");
//   const page = await open_page();   // loaded, the program started, no gesture yet
//   await page.wait_for_text("COMPOSE"); page.screen_text(); page.press("F10") ...
"use strict";
const puppeteer = require("puppeteer-core");

const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

function check(condition, message) {
    if (!condition) throw new Error(message);
}

async function launch(options = {}) {
    return puppeteer.launch({
        executablePath: chromium,
        headless: options.headed ? false : true,
        // A browser's usual rule for sound, whatever this one's build or profile allows:
        // the page makes none before the user's first gesture.
        args: ["--no-sandbox", "--no-first-run", "--disable-gpu",
            "--autoplay-policy=document-user-activation-required", ...(options.args || [])],
        defaultViewport: options.headed ? null : { width: 1100, height: 800 },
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
            throw new Error(`"${text}" never showed; the screen:\n${await this.screen_text()}`);
        }
    }

    async wait_gone(text, seconds = 10) {
        await this.page.waitForFunction((t) => !window.murmelin.screen.text().includes(t),
            { timeout: seconds * 1000, polling: 50 }, text);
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

    // The recording file `test` as the page keeps it.
    stored_test() {
        return this.page.evaluate(() => Array.from(atob(localStorage.getItem("murmelin.test") || ""),
            (c) => c.charCodeAt(0)));
    }

    evaluate(f, ...args) {
        return this.page.evaluate(f, ...args);
    }

    async close() {
        check(this.errors.length === 0, `the page reported errors: ${this.errors.join("; ")}`);
        await this.browser.close();
    }
}

async function open_page(options = {}) {
    const browser = await launch(options);
    const pages = await browser.pages();
    const page = pages.length ? pages[0] : await browser.newPage();
    await page.goto(process.env.PAGE_URL);
    await page.waitForFunction(() => window.murmelin && window.murmelin.ready, { timeout: 20000 });
    return new Page(browser, page);
}

// Runs `body`; a failure ends node with status 1 and the reason.
function test(name, body) {
    body().then(() => console.log(`${name}: ok`), (error) => {
        console.error(`FAIL: ${name}: ${error.message}`);
        process.exit(1);
    });
}

module.exports = { open_page, check, test, launch };
