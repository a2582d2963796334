#!/bin/bash
# The page in headless chromium under axe-core, the accessibility checker: no rule of WCAG
# 2.2 A and AA, nor of axe's best practices, is broken, on the title screen before any
# gesture nor on the menu once the program has started. Run as: web_axe.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

page_node - <<'JS' || fail "axe-core found faults on the page"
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

test("the page under axe-core", async () => {
    const page = await open_page();
    await page.wait_for_text("M U R M  ∞  E L I N");
    const before = await faults(page);
    check(before.length === 0, `on the title screen:\n${before.join("\n")}`);

    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 60);
    const after = await faults(page);
    check(after.length === 0, `on the menu:\n${after.join("\n")}`);
    await page.close();
});
JS
