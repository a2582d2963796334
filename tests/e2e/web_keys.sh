# Real key presses reach the program, not the browser, while the page has the focus: F1, F9,
# F10, F5 and Esc typed on an X display (Xvfb, xdotool) into a headed chromium. Keys that
# puppeteer injects never meet the browser's own shortcuts, so they cannot show this.
. "$(dirname "$0")/lib/start.sh"
xvfb=""
on_exit() { [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }; }
. "$here/lib/page.sh"

display_number=$((100 + $$ % 800))
Xvfb ":$display_number" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

page_node - <<'JS' || fail "real keys in the page"
const { execFileSync } = require("child_process");
const { open_page, check, test } = require("page.cjs");

// One real key press at the X server, into the window under the pointer.
function key(name) {
    execFileSync("xdotool", ["key", "--delay", "50", name]);
    return new Promise((resolve) => setTimeout(resolve, 300));
}

test("real keys in the page", async () => {
    const page = await open_page({ headed: true, args: ["--window-position=0,0", "--window-size=1200,850"] });
    execFileSync("xdotool", ["mousemove", "600", "400"]);
    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 20);
    await page.evaluate(() => (window.still_here = true));

    await key("s");
    await page.wait_for_text(" WORD INDEX ");
    await key("F1");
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
    await page.close();
});
JS
echo "web_keys: ok"
