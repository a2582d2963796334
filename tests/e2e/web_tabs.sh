# Two tabs of the page save at once: each save is written whole, one after the other, never
# mixed with the other tab's records. Each tab's Compose screen holds a sentence of its own;
# what one tab saves alone is the save that the file must hold whole, again and again. From a
# plain origin, which has no Web Locks API, the saves may mix, but every record of every save
# is kept whole.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"

page_each - <<'JS' || fail "two tabs saving at once"
const { launch, load, check, test, plain_url } = require("page.cjs");

const rounds = 4;

// The page's `test` as bytes, and how many saves the page has written.
const stored = (tab) => tab.stored_test();
const saves = (tab) => tab.evaluate(() => murmelin.saves_written);

// Splits `bytes` into whole saves, each one of `wholes`; null when it cannot be.
function split(bytes, wholes) {
    const found = [];
    for (let at = 0; at < bytes.length;) {
        const i = wholes.findIndex((w) => w.every((b, k) => bytes[at + k] === b));
        if (i < 0) return null;
        found.push(i);
        at += wholes[i].length;
    }
    return found;
}

const origins = [["this machine", process.env.PAGE_URL, true], ["a plain origin", plain_url(), false]];

test("two tabs saving at once", async () => {
    for (const [origin, url, locked] of origins) {
        try {
            await save_at_once(url, locked);
        } catch (error) {
            throw new Error(`from ${origin}: ${error.message}`);
        }
    }
});

// The records of `list`, each as text, sorted: two sets of records compare as these do.
const sorted = (list) => list.map((record) => record.join()).sort();

async function save_at_once(url, locked) {
    const browser = await launch();
    const tabs = [await load(browser, null, url), await load(browser, await browser.newPage(), url)];
    const sentences = ["hello there", "who is it"];
    for (const [i, tab] of tabs.entries()) {
        await tab.page.bringToFront();
        await tab.page.click("#screen");
        await tab.wait_for_text("Sample the Vocabulary", 60);
        await tab.press("c");
        await tab.wait_for_text(" COMPOSE ");
        await tab.press("ArrowDown", "ArrowDown", "ArrowDown");
        await tab.type(sentences[i]);
        await tab.wait_for_text(`│ Sentence 4 │ ${sentences[i]} `);
    }
    const f10 = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "F10", bubbles: true }));

    // Alone: what each tab's save adds, its bytes and its records.
    const wholes = [], whole_records = [];
    for (const tab of tabs) {
        const before = await tab.stored_records();
        const written = await saves(tab);
        await tab.evaluate(f10);
        await tab.until((n) => murmelin.saves_written > n, 20, written);
        const after = await tab.stored_records();
        check(after.length > before.length, "a save added nothing");
        whole_records.push(after.slice(before.length));
        wholes.push(whole_records.at(-1).flat());
    }
    check(JSON.stringify(wholes[0]) !== JSON.stringify(wholes[1]), "the two sentences saved the same");

    // At once, again and again.
    for (let round = 0; round < rounds; ++round) {
        const written = await Promise.all(tabs.map(saves));
        await Promise.all(tabs.map((tab) => tab.evaluate(f10)));
        await Promise.all(tabs.map((tab, i) =>
            tab.until((n) => murmelin.saves_written > n, 30, written[i])));
    }
    const all = await stored(tabs[0]);
    if (locked) {
        const order = split(all, wholes);
        check(order !== null, `the saves are mixed: ${all.length} bytes, whole saves of ${wholes.map((w) => w.length)}`);
        check(order.length === 2 + 2 * rounds && order.filter((i) => i === 0).length === 1 + rounds,
            `the saves in the file: ${order}`);
    } else {
        const every = Array(1 + rounds).fill(whole_records).flat(2);
        check(JSON.stringify(sorted(await tabs[0].stored_records())) === JSON.stringify(sorted(every)),
            `the file's records are not every record of every save: ${all.length} bytes, saves of ${wholes.map((w) => w.length)}`);
    }
    check(JSON.stringify(await stored(tabs[1])) === JSON.stringify(all), "the tabs see different files");
    // Each tab shows the file's length, the other's records counted.
    for (const tab of tabs)
        await tab.until((n) => document.getElementById("recording").textContent.includes(`holds ${n} bytes`), 5, all.length);
    for (const tab of tabs) check(tab.errors.length === 0, `the page reported errors: ${tab.errors}`);
    await browser.close();
}
JS
echo "web_tabs: ok"
