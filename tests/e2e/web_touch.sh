# The page on a phone, emulated in chromium (390 x 844 CSS px, touch) and in Firefox (the same
# viewport, its touch events and a coarse pointer by its own settings, fingers through
# WebDriver BiDi): held upright, cells of at least 8 px that scroll sideways while the key row
# stays in view; held sideways, the screen and the key row fit the window. Taps on the menu
# bar's items act as their keys; on the Sample screen, whose title is a heading, a tap on a
# word selects it (and the live region says the word alone), a tap on the selected word speaks
# it. The row of on-screen keys gives F1 and Esc; the device's keyboard types into a sentence
# on the Compose screen, and a keyboard that composes types what it commits, once.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

page_each - <<'JS' || fail "the page on a phone"
const { launch, load, check, test, browser_name } = require("page.cjs");

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sideways = { ...phone, width: 844, height: 390, isLandscape: true };
const firefox_touch = { "dom.w3c_touch_events.enabled": 1, "ui.primaryPointerCapabilities": 1,
    "ui.allPointerCapabilities": 1 }; // touch events, and a coarse pointer: a finger
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Taps the middle of the cells `first`..`last` of `row`.
async function tap_cells(tab, row, first, last) {
    const [x, y] = await tab.evaluate((r, f, l) => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return [box.left + ((f + l + 1) / 2) * box.width / 80, box.top + (r + 0.5) * box.height / 25];
    }, row, first, last);
    await tab.tap(x, y);
    await pause(150);
}
async function tap_on(tab, selector) {
    const [x, y] = await tab.evaluate((s) => {
        const box = document.querySelector(s).getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
    }, selector);
    await tab.tap(x, y);
    await pause(150);
}
// Where `text` stands on the screen: [row, first column, last column].
async function find(tab, text) {
    const lines = (await tab.screen_text()).split("\n");
    const row = lines.findIndex((line) => line.includes(text));
    check(row >= 0, `"${text}" is not on the screen`);
    const first = [...lines[row].slice(0, lines[row].indexOf(text))].length;
    return [row, first, first + [...text].length - 1];
}
const marked = (tab, role) => tab.evaluate((r) =>
    [...document.querySelectorAll(`#text [role=${r}]`)].map((item) => item.textContent.trim()).join(), role);
const spoken = (tab) => tab.evaluate(() => document.getElementById("spoken").textContent);
// The boxes of the screen, the key row and the window, in CSS px.
const layout = (tab) => tab.evaluate(() => {
    const box = (id) => {
        const b = document.getElementById(id).getBoundingClientRect();
        return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width };
    };
    const view = document.getElementById("view");
    return { screen: box("screen"), keys: box("keys"), width: innerWidth, height: innerHeight,
        scrolls_sideways: view.scrollWidth > view.clientWidth };
});
const inside = (box, l) => box.left >= 0 && box.top >= 0 && box.right <= l.width && box.bottom <= l.height;

test("the page on a phone", async () => {
    const browser = await launch({ viewport: phone, prefs: firefox_touch });
    const tab = await load(browser);
    await tab.page.setViewport(phone); // Firefox's first tab does not take the launch's
    await tab.until(() => innerWidth < 500, 5);
    check(await tab.evaluate(() => document.body.classList.contains("touch")), "no touch layout on a phone");

    // Upright: cells of 8 px at least, scrolled sideways; the screen's height and the whole
    // key row in view.
    const upright = await layout(tab);
    check(upright.screen.width / 80 >= 8, `cells of ${upright.screen.width / 80} px upright`);
    check(upright.scrolls_sideways, "the screen does not scroll sideways upright");
    check(upright.screen.bottom <= upright.height && inside(upright.keys, upright),
        `upright: ${JSON.stringify(upright)}`);
    // Sideways: the screen and the key row fit the window, side by side.
    await tab.page.setViewport(sideways);
    await tab.until(() => innerWidth > innerHeight, 5);
    const across = await layout(tab);
    check(inside(across.screen, across) && inside(across.keys, across) &&
        across.keys.left >= across.screen.right, `sideways: ${JSON.stringify(across)}`);
    // Once the screen's text has been fitted to its new size (as the screen's size is observed).
    await tab.until(() => document.getElementById("view").scrollWidth <= document.getElementById("view").clientWidth &&
        document.documentElement.scrollWidth <= innerWidth, 5);

    // The first tap turns the sound on; a tap on the highlighted menu item opens it.
    await tap_cells(tab, 12, 40, 40);
    await tab.wait_for_text("Sample the Vocabulary", 60);
    await tab.until(() => murmelin.context.state === "suspended", 10);
    await tap_cells(tab, ...await find(tab, "Sample the Vocabulary"));
    await tab.wait_for_text(" WORD INDEX ");
    check((await marked(tab, "heading")).split(",").includes("WORD INDEX"),
        `the list's title is no heading: ${await marked(tab, "heading")}`);
    check(await marked(tab, "option") === "oh", `selected on Sample: ${await marked(tab, "option")}`);

    // A tap on a word selects it, silently; a tap on the selected word speaks it.
    const [four_row, four_bar] = await find(tab, "│ 4 ");
    await tap_cells(tab, four_row, four_bar + 2, four_bar + 2);
    await tab.until(() => document.querySelector("#text [role=option]").textContent.trim() === "4", 10);
    check(await spoken(tab) === "4", `the live region said "${await spoken(tab)}"`);
    check(await tab.evaluate(() => murmelin.context.state) === "suspended", "a tap that selects spoke");
    await tap_cells(tab, four_row, four_bar + 2, four_bar + 2);
    await tab.until(() => murmelin.context.state === "running", 10);
    await tab.until(() => murmelin.context.state === "suspended", 10);
    await tap_on(tab, "#keys [data-key=Escape]");
    await tab.wait_for_text("Sample the Vocabulary");

    // A menu bar's item that is not highlighted: its hot key. On Compose, a tap on a
    // sentence's label moves the bar there; the device's keyboard types into it.
    await tap_cells(tab, ...await find(tab, "Compose Sentences"));
    await tab.wait_for_text(" COMPOSE ");
    await tap_cells(tab, ...await find(tab, "Sentence 4"));
    await tab.until(() => [...document.querySelectorAll("#text [aria-selected=true]")]
        .some((item) => item.textContent.includes("Sentence 4")), 10);
    check(await marked(tab, "option") === "Sentence 4", `the bar is on ${await marked(tab, "option")}`);
    await tap_on(tab, "#keyboard");
    check(await tab.evaluate(() => document.activeElement.id) === "typing", "no field for the device's keyboard");
    for (const character of "hello ") {
        await tab.page.keyboard.sendCharacter(character);
        await pause(150);
    }
    await tab.wait_for_text("│ Sentence 4 │ hello ");

    // A keyboard that composes "who" as it is typed, then commits it: chromium's own input
    // method events; in Firefox, the events its composition fires, in their order.
    if (browser_name === "chromium") {
        const client = await tab.page.createCDPSession();
        for (const text of ["w", "wh", "who"]) {
            await client.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
            await pause(100);
        }
        await client.send("Input.insertText", { text: "who" });
        await client.detach();
    } else {
        await tab.evaluate(() => {
            const typing = document.getElementById("typing");
            const fire = (event) => typing.dispatchEvent(event);
            fire(new CompositionEvent("compositionstart", { bubbles: true, data: "" }));
            for (const data of ["w", "wh", "who"]) {
                fire(new CompositionEvent("compositionupdate", { bubbles: true, data }));
                fire(new InputEvent("beforeinput", { bubbles: true, inputType: "insertCompositionText", data, isComposing: true }));
                fire(new InputEvent("input", { bubbles: true, inputType: "insertCompositionText", data, isComposing: true }));
            }
            fire(new CompositionEvent("compositionend", { bubbles: true, data: "who" }));
            fire(new InputEvent("input", { bubbles: true, inputType: "insertCompositionText", data: "who" }));
        });
    }
    await tab.wait_for_text("│ Sentence 4 │ hello who ");
    await pause(500);
    check((await tab.screen_text()).includes("│ Sentence 4 │ hello who "), `the composition typed:\n${await tab.screen_text()}`);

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
