#!/bin/bash
# The page under axe-core, the accessibility checker, in chromium and Firefox: no rule of WCAG
# 2.2 A and AA, nor of axe's best practices, is broken on any screen: the title before any
# gesture, the menu, Sample, Compose, and each page of the help manual.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

page_each - <<'JS' || fail "axe-core found faults on the page"
const { open_page, check, test } = require("page.cjs");

// Every rule that fails, with the elements it fails on.
async function faults(page) {
    await page.page.addScriptTag({ path: require.resolve("axe-core/axe.min.js") });
    const result = await page.evaluate(() => axe.run(document, {
        runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"] },
    }));
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ` +
        v.nodes.map((n) => n.target.join(" ")).join(", "));
}
async function clean(page, screen) {
    const found = await faults(page);
    check(found.length === 0, `on ${screen}:\n${found.join("\n")}\n${await page.screen_text()}`);
}
const manual_page = async (page) => (await page.screen_text()).split("\n").slice(3).join("\n");

test("the page under axe-core", async () => {
    const page = await open_page();
    await page.wait_for_text("M U R M  ∞  E L I N");
    await clean(page, "the title screen");
    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 60);
    await clean(page, "the menu");
    for (const [key, text] of [["s", " WORD INDEX "], ["c", " COMPOSE "]]) {
        await page.press(key);
        await page.wait_for_text(text);
        await clean(page, text.trim());
        await page.press("Escape");
        await page.wait_for_text("Sample the Vocabulary");
    }
    // The manual, page after page until PgDn shows no other.
    await page.press("h");
    await page.wait_for_text("Online Manual");
    for (let number = 1; ; ++number) {
        await clean(page, `page ${number} of the manual`);
        const shown = await manual_page(page);
        await page.press("PageDown");
        await new Promise((resolve) => setTimeout(resolve, 300));
        if (await manual_page(page) === shown) break;
        check(number < 40, "PgDn never came to the manual's end");
    }
    await page.close();
});
JS
echo "web_axe: ok"
