# The page on a phone, in chromium's emulation of one (390 x 844 CSS px, touch): cells of at
# least 8 px upright and wider sideways; taps on the menu bar's items and on a list's entries
# act as their keys; the row of on-screen keys gives Esc and F1; the device's keyboard types
# into a sentence on the Compose screen.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

PAGE_BROWSER=chromium page_node - <<'JS' || fail "the page on a phone"
const { launch, load, check, test } = require("page.cjs");

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Taps the middle of the cells `first`..`last` of `row`, or of the element `selector`.
async function tap_cells(tab, row, first, last) {
    const [x, y] = await tab.evaluate((r, f, l) => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return [box.left + ((f + l + 1) / 2) * box.width / 80, box.top + (r + 0.5) * box.height / 25];
    }, row, first, last);
    await tab.page.touchscreen.tap(x, y);
}
const tap_on = async (tab, selector) => {
    await tab.page.tap(selector);
    await new Promise((resolve) => setTimeout(resolve, 150));
};
// Where `text` stands on the screen: [row, first column, last column].
async function find(tab, text) {
    const lines = (await tab.screen_text()).split("\n");
    const row = lines.findIndex((line) => line.includes(text));
    check(row >= 0, `"${text}" is not on the screen`);
    const first = [...lines[row].slice(0, lines[row].indexOf(text))].length;
    return [row, first, first + [...text].length - 1];
}
const selected = (tab) => tab.evaluate(() =>
    [...document.querySelectorAll("#text [aria-selected=true]")].map((item) => item.textContent.trim()).join());
const cell_width = (tab) => tab.evaluate(() => document.getElementById("screen").getBoundingClientRect().width / 80);

test("the page on a phone", async () => {
    const browser = await launch({ viewport: phone });
    const tab = await load(browser);
    check(await cell_width(tab) >= 8, `cells of ${await cell_width(tab)} px upright`);
    await tab.page.setViewport({ ...phone, width: 844, height: 390, isLandscape: true });
    check(await cell_width(tab) >= 10, `cells of ${await cell_width(tab)} px sideways`);
    check(await tab.evaluate(() => getComputedStyle(document.getElementById("keys")).display) !== "none",
        "no on-screen keys");

    // The first tap turns the sound on; a tap on a menu item acts.
    await tap_cells(tab, 12, 40, 40);
    await tab.wait_for_text("Sample the Vocabulary", 60);
    await tab.until(() => murmelin.context.state === "suspended", 10);
    await tap_cells(tab, ...await find(tab, "Compose Sentences"));
    await tab.wait_for_text(" COMPOSE ");

    // A tap on a list's entry moves the bar there; the device's keyboard types into it.
    await tap_cells(tab, ...await find(tab, "Sentence 4"));
    await tab.until(() => [...document.querySelectorAll("#text [aria-selected=true]")]
        .some((item) => item.textContent.includes("Sentence 4")), 10);
    check(await selected(tab) === "Sentence 4", `the bar is on ${await selected(tab)}`);
    await tap_on(tab, "#keyboard");
    check(await tab.evaluate(() => document.activeElement.id) === "typing", "no field for the device's keyboard");
    for (const character of "hello") {
        await tab.page.keyboard.sendCharacter(character);
        await new Promise((resolve) => setTimeout(resolve, 150));
    }
    await tab.wait_for_text("│ Sentence 4 │ hello ");

    // The row of keys: F1 opens the manual, Esc leaves it and then Compose.
    await tap_on(tab, "#keys [data-key=F1]");
    await tab.wait_for_text("Online Manual");
    await tap_on(tab, "#keys [data-key=Escape]");
    await tab.wait_gone("Online Manual");
    await tap_on(tab, "#keys [data-key=Escape]");
    await tab.wait_for_text("Sample the Vocabulary");
    await tab.close();
});
JS
echo "web_touch: ok"
