# Real key presses reach the program, not the browser, while the page has the focus: F1, F9,
# F10, F5, Esc and Alt+1 (as F1) typed on an X display (Xvfb, xdotool) into headed chromium
# and Firefox; Tab stays the program's and F6 leaves the screen for the command line. Keys
# that puppeteer injects never meet the browser's own shortcuts, so they cannot show this.
# The browser's own keys (find, address bar, reload, tabs, zoom, full screen, its tools) are
# left to the browser: the page does not take them.
. "$(dirname "$0")/lib/start.sh"
xvfb=""
on_exit() { [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }; }
. "$here/lib/page.sh"

# A display of the test's own, beside any other test's or user's: Xvfb takes a number that
# no server holds and names it once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null && break
    sleep 0.05
done
grep -qx '[0-9][0-9]*' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
xdotool getmouselocation >/dev/null || fail "no X display $DISPLAY"

page_each - <<'JS' || fail "real keys in the page"
const { execFileSync } = require("child_process");
const { open_page, check, test, browser_name } = require("page.cjs");

// One real key press at the X server, into the window under the pointer.
function key(name) {
    execFileSync("xdotool", ["key", "--delay", "50", name]);
    return new Promise((resolve) => setTimeout(resolve, 300));
}

test("real keys in the page", async () => {
    const page = await open_page({ headed: true, args: browser_name === "chromium"
        ? ["--window-position=0,0", "--window-size=1200,850"] : ["--width=1200", "--height=850"] });
    // A real click: without a window manager, Firefox takes the keyboard's focus only so.
    execFileSync("xdotool", ["mousemove", "600", "400", "click", "1"]);
    await page.wait_for_text("Sample the Vocabulary", 60);
    await page.evaluate(() => (window.still_here = true));

    await key("s");
    await page.wait_for_text(" WORD INDEX ");
    await key("F1");
    await page.wait_for_text("Online Manual");
    await key("Escape");
    await page.wait_gone("Online Manual");
    await key("alt+1");
    await page.wait_for_text("Online Manual");
    await key("Escape");
    await page.wait_gone("Online Manual");

    // F10 and F9 move the speed gauge of the Sample screen.
    const gauge = async () => (await page.screen_text()).split("\n").find((row) => row.includes("F9-│"));
    const before = await gauge();
    check(before !== undefined, `no speed gauge:\n${await page.screen_text()}`);
    await key("F10");
    const faster = await gauge();
    check(faster !== before, `F10 left the gauge as it was: ${before}`);
    await key("F9");
    check(await gauge() === before, `F9 did not take the gauge back: ${await gauge()}`);

    // F5 would reload the page.
    await key("F5");
    await new Promise((resolve) => setTimeout(resolve, 500));
    check(await page.evaluate(() => window.still_here === true), "F5 reloaded the page");
    const pages = await page.browser.pages();
    check(pages.length === 1, `the browser opened ${pages.length - 1} more tab(s) (its help for F1?)`);

    // Tab moves the menu's bar, and the screen keeps the focus; F6 leaves it.
    await key("Escape");
    await page.wait_for_text("Sample the Vocabulary");
    const bar = () => page.evaluate(() => murmelin.screen.cells.slice(80, 160).join());
    const on_sample = await bar();
    await key("Tab");
    check(await bar() !== on_sample, "Tab left the menu's bar where it was");
    const focused = () => page.evaluate(() => document.activeElement.id);
    check(await focused() === "screen", `Tab took the focus to ${await focused()}`);
    await key("F6");
    check(await focused() === "tokens", `F6 left the focus on ${await focused()}`);
    await key("shift+Tab");
    check(await focused() === "screen", `Shift+Tab from the command line went to ${await focused()}`);

    // The browser's keys: the page lets them through; the program's it takes.
    const taken = (init) => page.evaluate((i) => !document.getElementById("screen").dispatchEvent(
        new KeyboardEvent("keydown", { ...i, bubbles: true, cancelable: true })), init);
    for (const [init, theirs] of [
        [{ key: "f", code: "KeyF", ctrlKey: true }, true],
        [{ key: "l", code: "KeyL", ctrlKey: true }, true],
        [{ key: "r", code: "KeyR", ctrlKey: true }, true],
        [{ key: "Tab", code: "Tab", ctrlKey: true }, true],
        [{ key: "=", code: "Equal", ctrlKey: true }, true],
        [{ key: "-", code: "Minus", ctrlKey: true }, true],
        [{ key: "0", code: "Digit0", ctrlKey: true }, true],
        [{ key: "l", code: "KeyL", metaKey: true }, true],
        [{ key: "F11", code: "F11" }, true],
        [{ key: "F12", code: "F12" }, true],
        [{ key: "F5", code: "F5" }, false],
        [{ key: "Tab", code: "Tab" }, false],
        [{ key: "1", code: "Digit1", altKey: true }, false],
        [{ key: "x", code: "KeyX" }, false],
    ]) {
        check(await taken(init) !== theirs, `the page ${theirs ? "took" : "left"} ${JSON.stringify(init)}`);
    }
    await page.close();
});
JS
echo "web_keys: ok"
