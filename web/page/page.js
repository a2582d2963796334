// Murmelin's page: the interactive program on an 80 x 25 text screen, a command line, the
// recording file `test` kept in the browser's storage, and recordings dropped on the page.
// Each program runs in its own AudioWorkletNode (worklet.js); this script draws what it shows,
// gives it the page's keys, and keeps what it saves.
"use strict";

const columns = 80;
const rows = 25;
// The machine's output rate, written in by the build from the emulated PC's own header.
const device_rate_hz = Number("@device_rate_hz@");
const cell_width = 8;
const cell_height = 16;
// The colour scheme's selection: its bar and titles are on cyan.
const selection_background = 0x3;
// A title stands in a frame's horizontal line: the character before it reaches right into
// it, or the one after it reaches left (a line, a corner, a tee); a vertical line does neither.
const reaches_right = "─═┌└├┬┴┼╔╚╠╦╩╬╒╓╘╙╞╟╤╥╧╨╪╫";
const reaches_left = "─═┐┘┤┬┴┼╗╝╣╦╩╬╕╖╛╜╡╢╤╥╧╨╪╫";
const blink_ms = 530; // half of a blink of the cursor, as terminals have it
const blink_timeout_ms = 10000; // the cursor's blinking after the last key or move

// The PC's 16 colours, in the order of the attribute byte's colour bits.
const palette = [
    [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
    [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
    [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
    [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];

// The PC keys that are not characters, by the page's key names. ORDER PcKey
const pc_keys = [
    "Escape", "Backspace", "Tab", "Enter", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "Home", "ArrowUp", "PageUp", "ArrowLeft", "ArrowRight", "End",
    "ArrowDown", "PageDown", "Insert", "Delete",
];
const modifier = { shift: 1, alt: 2 };

const $ = (id) => document.getElementById(id);

// ---- The recording file ----------------------------------------------------------------

// `test` lives in the browser's IndexedDB, one entry a record in the order they were appended
// (each appended in a transaction of its own, so a save costs the same however much the file
// holds), beside its length. Pages before kept it base64-encoded in localStorage under this
// key; the first page that finds it there moves it in front of the records.
const legacy_key = "murmelin.test";
const database_name = "murmelin";
const records_store = "test"; // the records, by a key that counts up
const length_store = "length"; // the bytes that the records hold, under the key "test"

function request_done(request) {
    return new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

function transaction_done(transaction) {
    return new Promise((resolve, reject) => {
        // The first error that the transaction met, be it a request's or its commit's.
        let first = null;
        transaction.oncomplete = () => resolve();
        transaction.onerror = (event) => (first = first || event.target.error);
        transaction.onabort = () => reject(transaction.error || first || new DOMException("aborted", "AbortError"));
    });
}

const test_file = {
    database: null,
    length: 0, // the bytes stored, as this page last learnt it
    lost: 0, // the records that the storage did not take
    full_told: false,
    // The other pages of Murmelin hear of each record stored, to show the file's new length.
    channel: "BroadcastChannel" in self ? new BroadcastChannel("murmelin.test") : null,

    // A browser whose storage cannot be opened (turned off for the site, say) still runs the
    // page: it says so once, and what F10 saves is counted lost.
    async open() {
        try {
            const opening = indexedDB.open(database_name, 1);
            opening.onupgradeneeded = () => {
                opening.result.createObjectStore(records_store, { autoIncrement: true });
                opening.result.createObjectStore(length_store);
            };
            this.database = await request_done(opening);
        } catch (error) {
            this.full_told = true;
            log(`The browser's storage cannot keep test (${error.name}): what F10 saves is lost.`);
            return;
        }
        // Another page of a newer build may need the database changed: this one steps aside.
        this.database.onversionchange = () => this.database.close();
        try {
            if (localStorage.getItem(legacy_key) !== null) await with_test_lock(() => this.move_legacy());
        } catch (error) {
            log(`test could not be moved from localStorage (${error.name}): it stays there.`);
        }
        this.length = await this.stored_length();
        if (this.channel) {
            this.channel.onmessage = async () => {
                this.length = await this.stored_length().catch(() => this.length);
                show_test();
            };
        }
    },

    async stored_length() {
        const transaction = this.database.transaction(length_store);
        return (await request_done(transaction.objectStore(length_store).get("test"))) || 0;
    },

    // The whole file.
    async read() {
        if (!this.database) return new Uint8Array(0);
        const transaction = this.database.transaction(records_store);
        const records = await request_done(transaction.objectStore(records_store).getAll());
        const bytes = new Uint8Array(records.reduce((n, record) => n + record.length, 0));
        let at = 0;
        for (const record of records) {
            bytes.set(record, at);
            at += record.length;
        }
        return bytes;
    },

    // Appends one record, whole or not at all; false when the storage did not take it.
    async append(bytes) {
        try {
            const transaction = this.database.transaction([records_store, length_store], "readwrite");
            transaction.objectStore(records_store).add(bytes);
            const lengths = transaction.objectStore(length_store);
            const before = await request_done(lengths.get("test"));
            lengths.put((before || 0) + bytes.length, "test");
            await transaction_done(transaction);
            this.length = (before || 0) + bytes.length;
            if (this.channel) this.channel.postMessage("appended");
            show_test();
            return true;
        } catch (error) {
            ++this.lost;
            if (!this.full_told) {
                this.full_told = true;
                log(`The browser's storage did not take a record of test (${error.name}): test keeps ` +
                    `its ${this.length} bytes, and records saved from now on are lost until the storage ` +
                    "has room again.");
            }
            show_test();
            return false;
        }
    },

    // The records an older page kept in localStorage, in front of any that this one stored.
    async move_legacy() {
        const text = localStorage.getItem(legacy_key);
        if (text === null) return;
        const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        const transaction = this.database.transaction([records_store, length_store], "readwrite");
        const records = transaction.objectStore(records_store);
        const first = await request_done(records.openKeyCursor());
        records.add(bytes, first ? first.key - 1 : 0);
        const lengths = transaction.objectStore(length_store);
        lengths.put(((await request_done(lengths.get("test"))) || 0) + bytes.length, "test");
        await transaction_done(transaction);
        localStorage.removeItem(legacy_key);
    },
};

function show_test() {
    const length = test_file.length;
    let text = length === 0
        ? "The recording file test is empty (F10 on the Compose screen adds to it)."
        : `The recording file test holds ${length} bytes.`;
    if (test_file.lost)
        text += ` ${test_file.lost} record${test_file.lost === 1 ? " was" : "s were"} lost: the browser's storage did not take ${test_file.lost === 1 ? "it" : "them"}.`;
    $("recording").textContent = text;
    $("download").hidden = length === 0;
}

// The download is made when it is asked for, from what the storage holds then: a file of
// bytes named test, with no extension that a browser would add for a type.
async function download_test() {
    const url = URL.createObjectURL(new Blob([await test_file.read()], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "test";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Every page of Murmelin (each tab) appends to `test` only while it holds this lock, and one
// save holds it from its first record to its last: the saves of two tabs follow one another
// whole, never mixed. Without the Web Locks API (a page that is not served from a secure
// origin) the records are appended as they come, each one whole.
const test_lock = "murmelin.test";
function with_test_lock(body) {
    return navigator.locks ? navigator.locks.request(test_lock, body) : Promise.resolve().then(body);
}

// The save of a program, from its hold on `test` to its release: its records wait until this
// page holds the lock, and the lock is let go once they are stored.
function begin_save(node) {
    if (node.save) return;
    const save = { records: [], holding: false, end: null, written: Promise.resolve() };
    const ended = new Promise((resolve) => (save.end = resolve));
    node.save = save;
    with_test_lock(async () => {
        save.holding = true;
        write_records(save);
        await ended;
        write_records(save);
        await save.written;
        ++page.saves_written;
    });
}

// The records go to the storage one after the other, in the order the program appended them.
function write_records(save) {
    for (const bytes of save.records.splice(0))
        save.written = save.written.then(() => test_file.append(bytes));
}

function end_save(node) {
    if (!node.save) return;
    node.save.end();
    node.save = null;
}

function test_appended(node, bytes) {
    const save = node.save;
    if (!save) {
        with_test_lock(() => test_file.append(bytes));
        return;
    }
    save.records.push(bytes);
    if (save.holding) write_records(save);
}

// ---- The screen ---------------------------------------------------------------------------

class Screen {
    constructor(font) {
        this.font = font; // 16 bytes a code, top row first, leftmost pixel in the high bit
        this.glyphs = null;
        this.cells = new Uint16Array(columns * rows).fill(0xffff);
        this.context = $("cells").getContext("2d");
        this.image = this.context.createImageData(cell_width, cell_height);
        this.lines = [];
        const text = $("text");
        for (let row = 0; row < rows; ++row) {
            const line = document.createElement("div");
            line.className = "row";
            text.appendChild(line);
            this.lines.push(line);
        }
        this.fit_text();
        new ResizeObserver(() => this.fit_text()).observe($("screen"));
        for (const [target, event] of [[$("screen"), "focus"], [$("screen"), "blur"],
            [window, "focus"], [window, "blur"]])
            target.addEventListener(event, () => this.blink(false));
    }

    // The text lies over the cells: one line of 80 characters for each row.
    fit_text() {
        const text = $("text");
        const probe = document.createElement("span");
        probe.textContent = "M".repeat(columns);
        text.appendChild(probe);
        const width = probe.getBoundingClientRect().width / (this.text_scale || 1);
        probe.remove();
        const scale = $("screen").clientWidth / width;
        this.text_scale = scale;
        text.style.transform = `scale(${scale}, ${$("screen").clientHeight / (rows * cell_height)})`;
    }

    // Resolves at the screen's next change, or after `ms` without one.
    next_change(ms) {
        return new Promise((resolve) => {
            const timer = setTimeout(resolve, ms);
            this.on_change = () => {
                clearTimeout(timer);
                resolve();
            };
        });
    }

    // The highlighted item that the keys move: { row, first, last } (cells), or null.
    selected_item() {
        const mark = $("text").querySelector("mark[aria-selected]");
        if (!mark) return null;
        const row = this.lines.indexOf(mark.parentNode);
        let first = 0;
        for (let node = mark.previousSibling; node; node = node.previousSibling)
            first += [...node.textContent].length;
        return { row, first, last: first + [...mark.textContent].length - 1 };
    }

    show(message) {
        if (this.on_change) this.on_change();
        this.on_change = null;
        const { cells, row, column, shape } = message;
        const lines_changed = new Set();
        for (let i = 0; i < cells.length; ++i) {
            if (cells[i] === this.cells[i]) continue;
            this.cells[i] = cells[i];
            this.draw_cell(i % columns, Math.floor(i / columns), cells[i]);
            lines_changed.add(Math.floor(i / columns));
        }
        if (this.glyphs) {
            for (const r of lines_changed) this.show_line(r);
            if (lines_changed.size) this.tell(lines_changed);
        }
        this.show_cursor(row, column, shape);
    }

    // A row's text, its highlighted stretches (the cells on the selection's background) each
    // in a mark of its own: a title (a heading) in a frame's line, or else the item that the
    // keys move, the selected option for a screen reader. A row that holds an option is a
    // list box of its own, so that the list box holds nothing but text and its option.
    show_line(r) {
        const line = this.lines[r];
        line.textContent = "";
        const character = (c) => String.fromCodePoint(this.glyphs[this.cells[r * columns + c] & 0xff]);
        const on_bar = (c) => (this.cells[r * columns + c] >> 12) === selection_background;
        let options = 0;
        for (let first = 0; first < columns;) {
            let last = first;
            while (last + 1 < columns && on_bar(last + 1) === on_bar(first)) ++last;
            let run = "";
            for (let c = first; c <= last; ++c) run += character(c);
            if (!on_bar(first)) {
                line.appendChild(document.createTextNode(run));
            } else {
                const mark = document.createElement("mark");
                mark.textContent = run;
                const title = (first > 0 && reaches_right.includes(character(first - 1))) ||
                    (last + 1 < columns && reaches_left.includes(character(last + 1)));
                if (title) {
                    mark.setAttribute("role", "heading");
                    mark.setAttribute("aria-level", "2");
                } else {
                    mark.setAttribute("role", "option");
                    mark.setAttribute("aria-selected", "true");
                    ++options;
                }
                line.appendChild(mark);
            }
            first = last + 1;
        }
        if (options) {
            line.setAttribute("role", "listbox");
            line.setAttribute("aria-label", "The item the keys move");
        } else {
            line.removeAttribute("role");
            line.removeAttribute("aria-label");
        }
    }

    // What a screen reader says of a change: the new screen's text when most of it changed,
    // else the item that the keys moved to; never the ticks of the clock.
    tell(lines_changed) {
        const item = [...$("text").querySelectorAll("mark[aria-selected]")]
            .map((mark) => mark.textContent.trim()).join(", ");
        let said = null;
        if (lines_changed.size >= rows / 2) {
            said = this.text().replace(/[\u2500-\u257f]/g, " ").replace(/\s+/g, " ").trim();
        } else if (item !== this.told_item && item) {
            said = item;
        }
        this.told_item = item;
        if (said !== null) $("spoken").textContent = said;
    }

    draw_cell(column, row, cell) {
        const attribute = cell >> 8;
        const fore = palette[attribute & 0x0f];
        const back = palette[attribute >> 4]; // bit 7 brightens the background
        const glyph = (cell & 0xff) * cell_height;
        const data = this.image.data;
        for (let y = 0; y < cell_height; ++y) {
            const bits = this.font[glyph + y];
            for (let x = 0; x < cell_width; ++x) {
                const colour = bits & (0x80 >> x) ? fore : back;
                const at = (y * cell_width + x) * 4;
                data[at] = colour[0];
                data[at + 1] = colour[1];
                data[at + 2] = colour[2];
                data[at + 3] = 255;
            }
        }
        this.context.putImageData(this.image, column * cell_width, row * cell_height);
    }

    // The BIOS cursor: hidden by bit 5 of its first scan line or off the page; a short one
    // is an underline, a taller one a block.
    show_cursor(row, column, shape) {
        const cursor = $("cursor");
        const first = (shape >> 8) & 0x1f;
        const last = shape & 0x1f;
        cursor.hidden = (shape & 0x2000) !== 0 || row >= rows || column >= columns;
        const place = `${row},${column},${shape}`;
        this.blink(place !== this.cursor_place);
        this.cursor_place = place;
        if (cursor.hidden) return;
        const underline = last - first <= 2;
        const attribute = this.cells[row * columns + column] >> 8;
        const colour = palette[attribute & 0x0f];
        cursor.style.background = `rgb(${colour.join(",")})`;
        cursor.style.left = `${(column * 100) / columns}%`;
        cursor.style.width = `${100 / columns}%`;
        cursor.style.top = `${((row + (underline ? 14 / 16 : 0)) * 100) / rows}%`;
        cursor.style.height = `${(underline ? 2 / 16 : 1) * (100 / rows)}%`;
    }

    // The cursor blinks as a GTK terminal's does: shown at once where it moved or when a key
    // is pressed (`restart`), blinking for 10 s after that and then steady, and only while
    // the screen has the focus. Two changes a second at most, and none once it is steady.
    blink(restart) {
        const cursor = $("cursor");
        const wanted = !cursor.hidden && document.hasFocus() && document.activeElement === $("screen") &&
            !matchMedia("(prefers-reduced-motion: reduce)").matches;
        if (restart) this.blink_until = performance.now() + blink_timeout_ms;
        const stop = () => {
            clearInterval(this.blink_timer);
            this.blink_timer = null;
            cursor.classList.remove("off");
        };
        if (restart || !wanted) stop();
        if (!wanted || this.blink_timer || !(performance.now() < this.blink_until)) return;
        this.blink_timer = setInterval(() => {
            if (performance.now() < this.blink_until) cursor.classList.toggle("off");
            else stop();
        }, blink_ms);
    }

    text() {
        return this.lines.map((line) => line.textContent).join("\n");
    }
}

// ---- The programs' audio ------------------------------------------------------------------

// Each program runs in a node of its own whose frames are the machine's clock: an
// AudioWorkletNode where the browser has AudioWorklet (a secure origin: https, or this
// machine), else a ScriptProcessorNode, which every origin has, running the same processor
// on the page's own thread. Both hand Web Audio the frames that the processor makes, in its
// quanta of 128, so the page's sound is the same either way.
const quantum_frames = 128;
const script_frames = 1024; // about 21 ms a callback: the page's thread may be busy a while

// Makes the worklet's module ready in `context`; without AudioWorklet, loads it into the
// page once: the processor's class, as the module registers it.
let page_processor = null;
async function prepare_audio(context) {
    if (context.audioWorklet) {
        await context.audioWorklet.addModule("worklet.js");
        return;
    }
    if (page_processor) return;
    const response = await fetch("worklet.js");
    if (!response.ok) throw new Error(`worklet.js: ${response.status}`);
    const source = await response.text();
    // The module's globals, as a worklet has them. Emscripten's runtime takes a global
    // print() for its console, which on a page is the one that prints the page: hidden.
    let registered = null;
    const base = class {
        constructor() {
            this.port = page_processor_port;
        }
    };
    new Function("AudioWorkletProcessor", "registerProcessor", "print", "printErr", source)(
        base, (name, processor) => (registered = processor), undefined, undefined);
    if (!registered) throw new Error("worklet.js registered no processor");
    page_processor = registered;
}
let page_processor_port = null;

// A program's processor on the page's thread, as an AudioWorkletNode looks to the page: its
// port, connect() and disconnect(); `context` null for none (a render).
class PageThreadNode {
    constructor(context, processor_options) {
        const channel = new MessageChannel();
        this.port = channel.port1;
        this.onprocessorerror = null;
        page_processor_port = channel.port2;
        try {
            this.processor = new page_processor({ processorOptions: processor_options });
        } finally {
            page_processor_port = null;
        }
        if (!context) return;
        this.script = context.createScriptProcessor(script_frames, 1, 1);
        this.script.onaudioprocess = (event) => this.process(event.outputBuffer.getChannelData(0));
    }

    // Fills `frames` a quantum at a time; a processor that fails is silent from then on.
    process(frames) {
        if (this.failed) {
            frames.fill(0);
            return;
        }
        try {
            for (let at = 0; at < frames.length; at += quantum_frames)
                this.processor.process([], [[frames.subarray(at, at + quantum_frames)]]);
        } catch (error) {
            this.failed = true;
            frames.fill(0);
            if (this.onprocessorerror) this.onprocessorerror(error);
        }
    }

    connect(destination) {
        this.script.connect(destination);
    }

    disconnect() {
        this.script.disconnect();
        this.script.onaudioprocess = null;
    }
}

function program_node(context, processor_options) {
    if (context.audioWorklet) {
        return new AudioWorkletNode(context, "murmelin", {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
            processorOptions: processor_options,
        });
    }
    return new PageThreadNode(context, processor_options);
}

// ---- Programs -----------------------------------------------------------------------------

const page = {
    context: null,
    wasm: {},
    screen: null,
    shell: null, // the interactive program's node
    gesture_ms: null, // when the first gesture started the sound
    first_sound_ms: null, // the first sound rendered, after the first gesture
    exited: null, // the interactive program's status once it ended
    commands: [], // what the command line ran: { tokens, sounded, status }
    recordings: [], // the recordings played: { file, sounded, status }
    saves_written: 0, // the saves of `test` written whole
    updated: false, // a newer build of the page waits for the next load
    running: new Set(), // the nodes of the programs that have not ended
    audio_change: null, // the resume() or suspend() on its way
    audio_watch: null, // the wait for the audio to start
    without_audio: false, // the audio did not start: the programs go on without sound
};
page.test_file = test_file;
window.murmelin = page;

function log(line) {
    $("log").textContent += line + "\n";
}

// Starts `program` with `args` in a node of its own. `on_exit` hears its status.
function start_program(program, args, files, options = {}) {
    const context = options.context || page.context;
    const node = program_node(context, {
        program, args, files, glyphs: options.glyphs === true, wasm: page.wasm[program],
    });
    node.port.onmessage = (event) => {
        const message = event.data;
        switch (message.type) {
        case "page":
            if (options.on_page) options.on_page(message);
            break;
        case "start":
            if (options.on_start) options.on_start(message);
            break;
        case "glyphs":
            page.screen.glyphs = message.glyphs;
            break;
        case "append":
            if (message.name === "test") test_appended(node, message.bytes);
            break;
        case "hold":
            if (message.name !== "test") break;
            if (message.held) begin_save(node);
            else end_save(node);
            break;
        case "print":
        case "error":
            log(message.line);
            break;
        case "sound":
            if (options.on_sound) options.on_sound(message);
            break;
        case "audio":
            node.asleep = !message.wanted;
            audio_wanted();
            break;
        case "tick_in":
            clearTimeout(node.tick);
            node.tick = setTimeout(() => node.port.postMessage({ type: "tick" }), message.ms + 1);
            break;
        case "exit":
            clearTimeout(node.tick);
            end_save(node);
            page.running.delete(node);
            audio_wanted();
            // Its last frames have been rendered; the audio's buffers still hold them.
            setTimeout(() => node.disconnect(), 250);
            if (options.on_exit) options.on_exit(message.status);
            break;
        }
    };
    if (context === page.context) {
        page.running.add(node);
        if (page.without_audio) node.port.postMessage({ type: "audio", running: false });
        audio_wanted();
    }
    node.onprocessorerror = () => log(`${program} stopped: its processor failed`);
    node.connect(context.destination);
    return node;
}

async function start_shell() {
    page.exited = null;
    page.shell = start_program("murml", [], { test: await test_file.read() }, {
        glyphs: true,
        on_page: (message) => page.screen.show(message),
        on_sound: (message) => {
            if (page.first_sound_ms !== null || page.gesture_ms === null) return;
            // Rendered at host_ms (the worklet's clock, to the millisecond). It is heard once
            // the audio's own buffers have passed it on (the context's outputLatency), which
            // is not asked here: Firefox's audio thread can hang on that question while its
            // output starts.
            page.first_sound_ms = message.host_ms - (performance.timeOrigin + page.gesture_ms);
        },
        on_exit: (status) => {
            page.exited = status;
            $("notice").textContent = "Murmelin has ended. Press Enter on the screen to start it again.";
        },
    });
}

// Tokens typed on the command line are spoken as `murml WORD...` speaks them.
async function run_command(line) {
    const tokens = line.trim().split(/\s+/).filter((token) => token.length);
    if (tokens.length === 0) return;
    const run = { tokens, sounded: false, status: null };
    page.commands.push(run);
    start_program("murml", tokens, { test: await test_file.read() }, {
        on_sound: () => (run.sounded = true),
        on_exit: (status) => (run.status = status),
    });
}

// A dropped recording plays as `velp FILE` plays it.
async function play_recording(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    sound_on();
    const run = { file: file.name, sounded: false, status: null };
    page.recordings.push(run);
    start_program("velp", [file.name], { [file.name]: bytes }, {
        on_sound: () => (run.sounded = true),
        on_exit: (status) => (run.status = status),
    });
}

// The audio runs while a program wants it: it costs nothing stopped, while the only program
// waits for a key in silence. One change at a time: what is wanted is decided again once the
// browser has made the last one, so that a wish that came meanwhile is never lost.
function audio_wanted() {
    if (page.gesture_ms === null || page.audio_change) return;
    const wanted = [...page.running].some((node) => !node.asleep);
    const state = page.context.state;
    if (wanted && state === "suspended") resume_audio();
    else if (!wanted && state === "running") change_audio(page.context.suspend());
}

function resume_audio() {
    change_audio(page.context.resume());
    watch_audio_start();
}

function change_audio(change) {
    page.audio_change = change;
    change.then(() => {
        page.audio_change = null;
        audio_wanted();
    }, (error) => {
        page.audio_change = null; // decided again at the next gesture or wish
        log(`The browser's audio: ${error.message}`);
    });
}

// Browsers let a page make sound only after a gesture: the first click or key starts it.
function sound_on() {
    if (page.gesture_ms === null) page.gesture_ms = performance.now();
    if (page.context.state === "running" || page.audio_change) return;
    resume_audio();
}

// A browser that reaches no sound device may never start the audio (Firefox's resume() then
// never settles): after a while the programs go on without sound, as murml does without a
// device, and the sound comes back once the audio runs.
const audio_start_ms = 3000;
const gesture_notice =
    "Click the screen or press a key to turn the sound on: browsers start sound only after you do.";
const no_sound_notice = "No sound: the browser's audio did not start. Murmelin goes on without it.";

function watch_audio_start() {
    if (page.audio_watch !== null || page.context.state === "running") return;
    page.audio_watch = setTimeout(() => {
        page.audio_watch = null;
        if (page.context.state === "running" || page.without_audio) return;
        page.without_audio = true;
        for (const node of page.running) node.port.postMessage({ type: "audio", running: false });
        $("notice").textContent = no_sound_notice;
    }, audio_start_ms);
}

function audio_state_changed() {
    if (page.context.state !== "running") return;
    clearTimeout(page.audio_watch);
    page.audio_watch = null;
    const notice = $("notice").textContent;
    if (notice === no_sound_notice || notice === gesture_notice) $("notice").textContent = "";
    if (!page.without_audio) return;
    page.without_audio = false;
    for (const node of page.running) node.port.postMessage({ type: "audio", running: true });
}

// ---- Keys -----------------------------------------------------------------------------------

// The keys that stay the browser's, whatever has the focus: its find, address bar, reload,
// tabs, zoom and developer tools come with Ctrl (or Cmd), and full screen and the tools with
// F11 and F12. Murmelin uses none of them.
function browser_key(event) {
    const alt_graph = event.getModifierState && event.getModifierState("AltGraph");
    return ((event.ctrlKey || event.metaKey) && !alt_graph) || event.key === "F11" ||
        event.key === "F12";
}

// The PC key of a keyboard event, or null when the PC has none. Alt+1 .. Alt+0 are F1 .. F10,
// for keyboards and systems that keep the F keys.
function pc_key(event) {
    const held = (event.shiftKey ? modifier.shift : 0) | (event.altKey ? modifier.alt : 0);
    const digit = /^Digit([0-9])$/.exec(event.code);
    if (event.altKey && digit)
        return { key: pc_keys.indexOf(`F${Number(digit[1]) || 10}`), character: 0, modifiers: 0 };
    const key = pc_keys.indexOf(event.key);
    if (key >= 0) return { key, character: 0, modifiers: held };
    if ([...event.key].length !== 1) return null;
    // AltGr's characters come with Ctrl and Alt held on some systems: they are characters.
    const alt_graph = event.getModifierState && event.getModifierState("AltGraph");
    return { key: -1, character: event.key.codePointAt(0), modifiers: alt_graph ? 0 : held };
}

// Hands a PC key to the interactive program, or starts it again once it has ended.
function press(key) {
    page.screen.blink(true);
    if (page.gesture_ms === null) {
        sound_on(); // the gesture that starts the sound is not a key for the program
        return;
    }
    if (page.exited !== null) {
        if (key.key === pc_keys.indexOf("Enter")) start_shell();
        return;
    }
    page.shell.port.postMessage({ type: "key", ...key });
}

// Keys go to Murmelin while the screen has the focus (or nothing has). F6 leaves the screen
// for the command line, as F6 moves between a browser's parts; Shift+Tab from there comes
// back. Tab itself stays Murmelin's: its menu and forms move with it.
function on_key(event) {
    const target = event.target;
    // The device's keyboard: its characters come as input, its other keys as keys.
    if (target === $("typing") && [...event.key].length === 1 && !event.altKey) return;
    if (target !== document && target !== document.body && target !== $("screen") &&
        target !== $("typing"))
        return;
    if (browser_key(event)) return;
    if (event.key === "F6" && !event.altKey) {
        event.preventDefault();
        $("tokens").focus();
        return;
    }
    const key = pc_key(event);
    if (!key) return;
    event.preventDefault();
    press(key);
}

// ---- Touch ----------------------------------------------------------------------------------

// A tap on the screen acts as the keys would: on the highlighted item it is Enter; on a word
// of a menu bar, that item's hot key (the cell in the hot keys' colour); on another entry of a
// list, the bar moves there a key at a time.
async function tap(row, column) {
    if (page.gesture_ms === null || page.exited !== null) return press(pc("Enter"));
    const item = page.screen.selected_item();
    if (item && row === item.row && column >= item.first && column <= item.last)
        return press(pc("Enter"));
    const hot = hot_key_at(row, column);
    if (hot) return press({ key: -1, character: hot.codePointAt(0), modifiers: 0 });
    if (!item || row === item.row || column < item.first || column > item.last) return;
    const key = pc(row > item.row ? "ArrowDown" : "ArrowUp");
    for (let step = 0; step < rows; ++step) {
        const before = page.screen.selected_item();
        const change = page.screen.next_change(1000);
        press(key);
        await change;
        const now = page.screen.selected_item();
        if (!now || !before || now.row === before.row || now.row === row ||
            (now.row > row) !== (before.row > row))
            return;
    }
}

const pc = (name) => ({ key: pc_keys.indexOf(name), character: 0, modifiers: 0 });
const hot_key_attribute = 0x0b; // the colour scheme's hot keys: bright cyan

// The hot key of the menu item under a cell: the one in the same stretch of text (items are
// two spaces or more apart).
function hot_key_at(row, column) {
    const cells = page.screen.cells.subarray(row * columns, (row + 1) * columns);
    const glyph = (c) => String.fromCodePoint(page.screen.glyphs[cells[c] & 0xff]);
    const gap = (c) => glyph(c) === " " && c + 1 < columns && glyph(c + 1) === " ";
    let first = column, last = column;
    while (first > 0 && !gap(first - 1)) --first;
    while (last + 1 < columns && !gap(last + 1)) ++last;
    for (let c = first; c <= last; ++c)
        if (((cells[c] >> 8) & 0x0f) === hot_key_attribute && glyph(c) !== " ") return glyph(c);
    return null;
}

function cell_at(event) {
    const box = $("screen").getBoundingClientRect();
    return {
        row: Math.min(rows - 1, Math.floor(((event.clientY - box.top) / box.height) * rows)),
        column: Math.min(columns - 1, Math.floor(((event.clientX - box.left) / box.width) * columns)),
    };
}

// The row of on-screen keys, and the device's keyboard for typing (a field that passes on
// what is typed into it, a character at a time). A keyboard that composes (a phone's, which
// offers words as they are typed; an input method) shows its composition in the field, and
// what it commits is typed once, at the composition's end.
function touch_keys() {
    for (const button of document.querySelectorAll("#keys button[data-key]")) {
        button.addEventListener("pointerdown", (event) => event.preventDefault()); // the focus stays
        button.addEventListener("click", () => press(pc(button.dataset.key)));
    }
    const typing = $("typing");
    const type_text = (text) => {
        for (const character of text) press({ key: -1, character: character.codePointAt(0), modifiers: 0 });
    };
    $("keyboard").addEventListener("click", () => typing.focus());
    typing.addEventListener("beforeinput", (event) => {
        if (event.isComposing || /Composition/.test(event.inputType)) return; // the field shows it
        if (event.inputType === "deleteContentBackward") press(pc("Backspace"));
        else if (event.inputType === "insertLineBreak") press(pc("Enter"));
        else if (event.data) type_text(event.data);
        event.preventDefault();
    });
    typing.addEventListener("compositionend", (event) => {
        type_text(event.data || "");
        typing.value = "";
    });
    // Text that came in without a beforeinput first (an editing command, some keyboards).
    typing.addEventListener("input", (event) => {
        if (event.isComposing || !typing.value) return;
        type_text(typing.value);
        typing.value = "";
    });
}

// ---- Start --------------------------------------------------------------------------------

async function fetch_bytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
}

async function main() {
    const [font, murml, velp] = await Promise.all(
        ["cp437-8x16.bin", "murml.wasm", "velp.wasm"].map(fetch_bytes));
    page.wasm = { murml, velp };
    page.screen = new Screen(font);
    page.context = new AudioContext({ sampleRate: device_rate_hz, latencyHint: "interactive" });
    // Some browsers let a page sound at once; this one waits for the first gesture in every
    // browser, so that the greeting is never missed and the notice always holds.
    if (page.context.state === "running") await page.context.suspend();
    page.context.addEventListener("statechange", audio_state_changed);
    await prepare_audio(page.context);
    await test_file.open();
    show_test();
    $("download").addEventListener("click", () => download_test().catch((error) =>
        log(`test could not be read from the browser's storage: ${error.message}`)));

    // A device whose pointer is a finger gets the screen and the keys laid out for touch from
    // the start; another, at its first touch of the screen.
    if (matchMedia("(pointer: coarse)").matches) document.body.classList.add("touch");
    document.addEventListener("keydown", on_key);
    $("screen").addEventListener("pointerdown", (event) => {
        if (event.pointerType === "touch") {
            document.body.classList.add("touch");
            return; // the tap acts when it ends
        }
        $("screen").focus();
        sound_on();
    });
    $("screen").addEventListener("pointerup", (event) => {
        if (event.pointerType !== "touch") return;
        const { row, column } = cell_at(event);
        if (document.activeElement !== $("typing")) $("screen").focus();
        tap(row, column);
    });
    touch_keys();
    $("command").addEventListener("submit", (event) => {
        event.preventDefault();
        sound_on();
        run_command($("tokens").value);
    });
    $("play").addEventListener("change", () => {
        for (const file of $("play").files) play_recording(file);
    });
    document.addEventListener("dragover", (event) => {
        event.preventDefault();
        document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        document.body.classList.remove("dragging");
        for (const file of event.dataTransfer.files) play_recording(file);
    });

    keep_offline();
    await start_shell();
    $("screen").focus();
    $("notice").textContent = gesture_notice;
    page.ready = true;
}

// The service worker keeps the page's files for a visit with no network (from a secure
// origin: https, or this machine). A page that it already served learns of a newer build once
// the worker has taken that build's files: the next load is the new page.
function keep_offline() {
    if (!("serviceWorker" in navigator)) return;
    const served = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
        if (!served) return;
        page.updated = true;
        $("notice").textContent = "A new version of Murmelin is ready: reload the page for it.";
    });
    navigator.serviceWorker.register("sw.js").catch((error) =>
        log(`The page cannot be kept for a visit without network: ${error.message}`));
}

// Renders the first `seconds` of what `program` (murml or velp) makes of `args`, as fast as
// the machine computes, through the same worklet: the frames as a WAV file of the same sound
// holds them.
// Without AudioWorklet, the processor that a ScriptProcessorNode would run on the page's
// thread fills the frames itself, in the same quanta.
page.render = async (program, args, files, seconds) => {
    const frames = Math.round(seconds * device_rate_hz);
    const context = new OfflineAudioContext(1, frames, device_rate_hz);
    await prepare_audio(context);
    let delay = 0;
    if (context.audioWorklet) {
        start_program(program, args, files, { context, on_start: (m) => (delay = m.output_delay_frames) });
        const rendered = await context.startRendering();
        return Array.from(rendered.getChannelData(0).subarray(delay));
    }
    const node = new PageThreadNode(null, { program, args, files, glyphs: false, wasm: page.wasm[program] });
    const rendered = new Float32Array(frames);
    node.process(rendered);
    delay = await new Promise((resolve) => {
        node.port.onmessage = (event) => {
            if (event.data.type === "start") resolve(event.data.output_delay_frames);
        };
    });
    node.port.close();
    return Array.from(rendered.subarray(delay));
};


main().catch((error) => {
    $("notice").textContent = `Murmelin could not start: ${error.message}`;
    throw error;
});
