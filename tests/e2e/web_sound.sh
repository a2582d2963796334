# What the page makes heard, served from this machine (the programs in an AudioWorklet) and
# from a plain origin (their processor on the page's thread, for a ScriptProcessorNode): the
# frames that it renders for a sentence are the desktop's WAV render of it, sample for sample;
# a recording dropped on the page plays as velp plays it (and a damaged one is told as velp
# tells it); the command line speaks.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/page.sh"
data_dir=$here/../../data
. "$here/lib/records.sh"

MURML_AUDIO=wav:hello.wav "$bin/murml" hello there || fail "murml hello there"
MURML_AUDIO=wav:long.wav "$bin/murml" sp3 hello there del20 sp12 who is it sp0 ok || fail "murml"
{ speed_record 4; sound_record go; pause_record 500; speed_record 9; sound_record on; } >recording
MURML_AUDIO=wav:velp.wav "$bin/velp" recording || fail "velp"
head -c 30 recording >damaged
MURML_AUDIO=none "$bin/velp" damaged 2>damaged.txt && fail "velp played a damaged file"
damaged_line=$(cat damaged.txt)
[ -n "$damaged_line" ] || fail "velp said nothing of a damaged file"

page_each - "$work" "$damaged_line" <<'JS' || fail "the page's sound"
const fs = require("fs");
const path = require("path");
const { launch, load, check, test, plain_url } = require("page.cjs");
const work = process.argv[2];
const damaged_line = process.argv[3];

// The samples of a 16-bit mono WAV file.
function wav_samples(file) {
    const bytes = fs.readFileSync(path.join(work, file));
    let at = 12;
    while (bytes.toString("latin1", at, at + 4) !== "data") at += 8 + bytes.readUInt32LE(at + 4);
    const data = bytes.subarray(at + 8, at + 8 + bytes.readUInt32LE(at + 4));
    return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
}

// The WAV holds each frame rounded to 16 bits: a frame of the page matches when it is within
// half a step of the desktop's sample, and 1e-6 more.
function compare(what, frames, samples) {
    check(frames.length >= samples.length, `${what}: the page rendered ${frames.length} frames, the WAV holds ${samples.length}`);
    let worst = 0, worst_at = 0;
    for (let i = 0; i < samples.length; ++i) {
        const off = Math.abs(frames[i] - samples[i] / 32767);
        if (off > worst) { worst = off; worst_at = i; }
    }
    check(worst <= 0.5 / 32767 + 1e-6,
        `${what}: frame ${worst_at} is ${frames[worst_at]}, the WAV's ${samples[worst_at] / 32767}`);
    const loud = samples.reduce((n, s) => n + (Math.abs(s) > 1000 ? 1 : 0), 0);
    check(loud > 4800, `${what}: the WAV is nearly silent (${loud} loud samples)`);
}

const origins = [["this machine", process.env.PAGE_URL, true], ["a plain origin", plain_url(), false]];

test("the page's sound", async () => {
    for (const [origin, url, in_worklet] of origins) {
        try {
            await hear(url, in_worklet);
        } catch (error) {
            throw new Error(`from ${origin}: ${error.message}`);
        }
    }
});

async function hear(url, in_worklet) {
    const page = await load(await launch(), null, url);
    check(await page.evaluate(() => murmelin.context.audioWorklet !== undefined) === in_worklet,
        `the page plays ${in_worklet ? "without" : "in"} an AudioWorklet`);
    const cases = [
        ["hello there", "murml", ["hello", "there"], {}, "hello.wav"],
        ["a sentence with speeds and a pause", "murml",
            ["sp3", "hello", "there", "del20", "sp12", "who", "is", "it", "sp0", "ok"], {}, "long.wav"],
        ["velp recording", "velp", ["recording"],
            { recording: Array.from(fs.readFileSync(path.join(work, "recording"))) }, "velp.wav"],
    ];
    for (const [what, program, args, files, wav] of cases) {
        const frames = await page.evaluate((p, a, f) => {
            const bytes = {};
            for (const [name, list] of Object.entries(f)) bytes[name] = new Uint8Array(list);
            return murmelin.render(p, a, bytes, 10);
        }, program, args, files);
        compare(what, frames, wav_samples(wav));
    }

    // A recording dropped on the page plays; a damaged one is told as velp tells it.
    await page.page.click("#screen");
    for (const [name, file] of [["recording", "recording"], ["damaged", "damaged"]]) {
        const bytes = Array.from(fs.readFileSync(path.join(work, file)));
        await page.evaluate((n, b) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(b)], n));
            document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
        }, name, bytes);
    }
    await page.until(() => murmelin.recordings.length === 2 &&
        murmelin.recordings.every((r) => r.status !== null), 20);
    const recordings = await page.evaluate(() => murmelin.recordings);
    const played = recordings.find((r) => r.file === "recording");
    const damaged = recordings.find((r) => r.file === "damaged");
    check(played.status === 0 && played.sounded, `the dropped recording: ${JSON.stringify(played)}`);
    check(damaged.status === 1, `the damaged recording: ${JSON.stringify(damaged)}`);
    const log = await page.evaluate(() => document.getElementById("log").textContent);
    check(log.includes(damaged_line), `the page said "${log}", velp says "${damaged_line}"`);

    // The command line speaks its tokens and ends.
    await page.page.type("#tokens", "hello there");
    await page.page.click("#command button");
    await page.until(() => murmelin.commands.length === 1 &&
        murmelin.commands[0].status !== null, 20);
    const command = await page.evaluate(() => murmelin.commands[0]);
    check(command.status === 0 && command.sounded, `the command line: ${JSON.stringify(command)}`);
    await page.close();
}
JS
echo "web_sound: ok"
