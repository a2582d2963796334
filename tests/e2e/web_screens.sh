# The page in headless chromium and Firefox, served from this machine and from a plain origin
# (a host name that is not this machine's): it starts the interactive mode as the terminal
# does (the title picture before any gesture, with a word that sound needs one), keys open
# Compose and type into Sentence 4, F10 keeps the same records as the desktop's F10 saves for
# the same sentence, its download is a file named test of those bytes, and exit shows the
# farewell. Idle on the menu, the page stops its audio and the status clock goes on; the next
# sound starts it again. A screen reader is told each new screen and the item the keys move
# to (never the clock's ticks), and finds the highlighted item selected in chromium's
# accessibility tree.
# The terminal's harness keeps going past a failing command, as the terminal's tests do.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
. "$here/lib/page.sh"
work=$tmux_dir/work
mkdir -p "$work"
cd "$work" || exit 1

# The desktop's records for Sentence 4 = "hello there".
tmux_start 80 25 "cd $work && $bin/murml"
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down Down Down
tmux_type "hello there"
sleep 0.3
tmux_press F10
sleep 1
[ -s test ] || fail "the desktop saved nothing"
od -An -tu1 -v test | tr -s ' \n' '  ' | sed 's/^ //; s/ $//' >desktop_test

page_each - "$work/desktop_test" <<'JS' || fail "the page's screens"
const fs = require("fs");
const os = require("os");
const path = require("path");
const { launch, load, check, test, browser_name, plain_url } = require("page.cjs");
const desktop = fs.readFileSync(process.argv[2], "utf8").trim().split(" ").map(Number);

// The page from this machine (a secure origin, where it plays in an AudioWorklet) and from a
// host name that is not this machine's (a plain origin: it plays on the page's own thread).
const origins = [
    ["this machine", process.env.PAGE_URL, true],
    ["a plain origin", plain_url(), false],
];

test("the page's screens", async () => {
    for (const [origin, url, secure] of origins) {
        try {
            await walk(url, secure);
        } catch (error) {
            throw new Error(`from ${origin}: ${error.message}`);
        }
    }
});

async function walk(url, secure) {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "murmelin-downloads-"));
    const page = await load(await launch({ downloads }), null, url);
    check(await page.evaluate(() => isSecureContext) === secure, `a secure context: ${!secure}`);
    check(await page.evaluate(() => murmelin.context.audioWorklet !== undefined) === secure,
        `the page plays ${secure ? "without" : "in"} an AudioWorklet`);
    // Before any gesture: the frame and the title picture, and why there is no sound yet.
    await page.wait_for_text("M U R M  ∞  E L I N");
    const before = await page.screen_text();
    check(before.startsWith("┌") && before.includes("105 words spoken by the PC speaker"),
        `the title screen:\n${before}`);
    const notice = await page.evaluate(() => document.getElementById("notice").textContent);
    check(/sound/i.test(notice) && /click|key/i.test(notice), `the notice: ${notice}`);
    check(!before.includes("Sample the Vocabulary"), "the menu came before the greeting");

    // The first click starts the sound and the greeting; the menu bar follows it. The
    // greeting runs at the pace of the browser's audio, which a loaded machine of two cores
    // may give it slowly at first.
    await page.page.click("#screen");
    await page.wait_for_text("Sample the Vocabulary", 60);
    check(await page.evaluate(() => murmelin.context.state) === "running", "no sound after the click");

    // Quiet on the menu: the audio stops, and the status clock still goes on.
    await page.until(() => murmelin.context.state === "suspended", 10);
    const clock = async () => (await page.screen_text()).split("\n")[23];
    const shown = await clock();
    const spoken = () => page.evaluate(() => document.getElementById("spoken").textContent);
    const told = await spoken();
    check(told.includes("Sample the Vocabulary"), `told of the menu: ${told}`);
    await page.until((row) => murmelin.screen.text().split("\n")[23] !== row, 3, shown);
    check(await page.evaluate(() => murmelin.context.state) === "suspended", "the idle page kept its audio on");
    check(await spoken() === told, `the clock's tick was told: ${await spoken()}`);

    // The highlighted item, as a screen reader finds it: selected, by its text.
    const selected = async () => {
        if (browser_name !== "chromium")
            return page.evaluate(() => [...document.querySelectorAll("#text [aria-selected=true]")]
                .map((item) => item.textContent.trim()));
        const client = await page.page.createCDPSession();
        const { nodes } = await client.send("Accessibility.getFullAXTree");
        await client.detach();
        return nodes.filter((node) => (node.properties || []).some((p) => p.name === "selected" && p.value.value))
            .map((node) => node.name.value.trim());
    };
    check(JSON.stringify(await selected()) === '["Sample the Vocabulary"]', `selected on the menu: ${await selected()}`);

    // Compose: Sentence 4 takes what is typed, and F10 keeps its records.
    await page.press("c");
    await page.wait_for_text(" COMPOSE ");
    check((await spoken()).includes("Sentence 5"), `told of Compose: ${await spoken()}`);
    await page.press("ArrowDown", "ArrowDown", "ArrowDown");
    check(await spoken() === "Sentence 4", `told of the move: ${await spoken()}`);
    check(JSON.stringify(await selected()) === '["Sentence 4"]', `selected on Compose: ${await selected()}`);
    await page.type("hello there");
    const compose = await page.screen_text();
    check(/│ Sentence 4 │ hello there /.test(compose), `Sentence 4:\n${compose}`);
    await page.press("F10");
    await page.until(() => murmelin.context.state === "running", 3);
    await page.until(() => murmelin.saves_written === 1, 15);
    const kept = await page.stored_test();
    check(JSON.stringify(kept) === JSON.stringify(desktop),
        `F10 kept ${kept.length} bytes, the desktop saved ${desktop.length}: ${kept.slice(0, 24)} / ${desktop.slice(0, 24)}`);
    check(await page.evaluate(() => !document.getElementById("download").hidden), "no download of test");
    // The download is a file named test, of those bytes. A browser writes it under another
    // name (test.part, test.crdownload) and names it test once it is whole; Firefox puts an
    // empty test beside the one it writes.
    await page.page.click("#download");
    const downloaded = path.join(downloads, "test");
    const whole = () => fs.existsSync(downloaded) && fs.statSync(downloaded).size > 0 &&
        fs.readdirSync(downloads).every((file) => !/\.(part|crdownload)$/.test(file));
    for (let waited = 0; !whole(); waited += 100) {
        check(waited < 15000, `no file test was downloaded: ${fs.readdirSync(downloads).join(", ") || "none"}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    check(JSON.stringify(Array.from(fs.readFileSync(downloaded))) === JSON.stringify(desktop),
        `the download holds ${fs.readFileSync(downloaded).length} bytes`);
    fs.rmSync(downloads, { recursive: true, force: true });
    await page.page.focus("#screen"); // the keys are the screen's again, as after a click on it

    // Keys typed faster than the program reads them (here all at once, right after the
    // sentence, while the machine runs with the sound) wait for it: none is lost, though the
    // BIOS's buffer holds 15.
    const burst = " who is it who is it who";
    check(await page.evaluate(() => murmelin.context.state) === "running", "the sound stopped at once");
    await page.evaluate((text) => {
        for (const c of text)
            murmelin.shell.port.postMessage({ type: "key", key: -1, character: c.codePointAt(0), modifiers: 0 });
    }, burst);
    await page.wait_for_text(`│ Sentence 4 │ hello there${burst} `);

    // Esc leaves Compose, Esc on the menu ends the program with its farewell.
    await page.press("Escape");
    await page.wait_for_text("Sample the Vocabulary");
    await page.press("Escape");
    await page.wait_for_text("Thank you for listening to Murmelin.");
    await page.until(() => murmelin.exited !== null, 20);
    check(await page.evaluate(() => murmelin.exited) === 0, "the exit status");
    // Enter on the screen starts it again, greeting and all.
    await page.press("Enter");
    await page.wait_for_text("Sample the Vocabulary", 60);
    await page.close();
}
JS
echo "web_screens: ok"
