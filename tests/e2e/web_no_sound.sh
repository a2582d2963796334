# The page in a browser that reaches no sound device: Firefox then never starts its audio.
# After the first click the program goes on without sound (the greeting, the menu, a spoken
# sentence, the farewell), and the notice says why there is none.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

PULSE_SERVER=unix:$page_dir/no-server page_each - <<'JS' || fail "the page without sound"
const { open_page, check, test } = require("page.cjs");

test("the page without sound", async () => {
    const page = await open_page();
    await page.wait_for_text("M U R M  ∞  E L I N");
    const clicked = Date.now();
    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 60);
    const state = await page.evaluate(() => murmelin.context.state);
    const notice = await page.evaluate(() => document.getElementById("notice").textContent);
    console.log(`the menu ${Date.now() - clicked} ms after the click; the audio ${state}`);
    check((state === "running") === !/No sound/.test(notice), `the audio ${state}, the notice: ${notice}`);

    await page.press("c");
    await page.wait_for_text(" COMPOSE ");
    await page.press("ArrowDown", "ArrowDown", "ArrowDown");
    await page.type("hello");
    await page.wait_for_text("│ Sentence 4 │ hello ");
    await page.press("Enter");
    await page.press("Escape");
    await page.wait_for_text("Sample the Vocabulary");
    await page.press("Escape");
    await page.wait_for_text("Thank you for listening to Murmelin.");
    await page.until(() => murmelin.exited !== null, 20);
    check(await page.evaluate(() => murmelin.exited) === 0, "the exit status");
    await page.close();
});
JS
echo "web_no_sound: ok"
