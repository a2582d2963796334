// The worklet's processor: one program (murml or velp, with its arguments) per node, in its
// own instance, run on the audio thread and moved on by the frames that Web Audio takes. The
// program's factories (create_murml, create_velp) come before this in the same module.
//
// processorOptions: { program: "murml" | "velp", args: [...], wasm: ArrayBuffer,
//                     files: { name: Uint8Array }, glyphs: bool }
// Messages to the page: start (with the frames by which the output lags the machine), page (the text page changed), append (bytes appended to a file),
// hold { name, held } (the program holds a file, from the first record of a save to
// its last, or lets it go), print / error (a line of standard output or error), exit (the program ended), sound (the
// first frame that is not silent was rendered, at the host's time host_ms), glyphs (the glyph of each character code),
// audio { wanted } (the machine's clock sleeps, or wakes: the page may stop its audio or must
// start it), tick_in { ms } (while it sleeps: when the page's next tick is due).
// Messages from the page: key { key, character, modifiers }, tick (the host's clock moved),
// audio { running } (the page's audio runs, or it does not start: the host's clock moves the
// machine on without sound).

class MurmelinProcessor extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const o = options.processorOptions;
        this.ended = false;
        this.sounded = false;
        this.port.onmessage = (event) => this.receive(event.data);
        const m = {
            wasmBinary: o.wasm,
            browser: this,
            print: (line) => this.port.postMessage({ type: "print", line }),
            printErr: (line) => this.port.postMessage({ type: "error", line }),
            // exit(): the program's own, or the runtime's after main gave its thread away.
            quit: (status, thrown) => {
                if (!m._browser_waiting()) this.finish(status);
                throw thrown;
            },
        };
        (o.program === "velp" ? create_velp : create_murml)(m); // compiled synchronously
        this.m = m;
        for (const [name, bytes] of Object.entries(o.files || {})) this.put_file(name, bytes);
        this.port.postMessage({ type: "start", output_delay_frames: m._browser_output_delay_frames() });
        if (o.glyphs) {
            const at = m._browser_glyphs() >> 2;
            this.port.postMessage({ type: "glyphs", glyphs: m.HEAPU32.slice(at, at + 256) });
        }
        this.run(() => m.callMain(o.args || []));
    }

    put_file(name, bytes) {
        const m = this.m;
        // A worklet has no TextEncoder: the name's UTF-8 bytes, one a character.
        const utf8 = unescape(encodeURIComponent(name));
        const name_at = m._malloc(utf8.length + 1);
        for (let i = 0; i < utf8.length; ++i) m.HEAPU8[name_at + i] = utf8.charCodeAt(i);
        m.HEAPU8[name_at + utf8.length] = 0;
        const data_at = m._malloc(Math.max(bytes.length, 1));
        m.HEAPU8.set(bytes, data_at);
        m._browser_put_file(name_at, data_at, bytes.length);
        m._free(data_at);
        m._free(name_at);
    }

    // Runs the program until it waits again or ends.
    run(step) {
        try {
            step();
        } catch (thrown) {
            if (!this.ended) {
                this.port.postMessage({ type: "error", line: String(thrown) });
                this.finish(70);
            }
        }
    }

    finish(status) {
        if (this.ended) return;
        this.ended = true;
        this.port.postMessage({ type: "exit", status });
    }

    receive(message) {
        if (this.ended) return;
        if (message.type === "key")
            this.m._browser_key(message.key, message.character, message.modifiers);
        else if (message.type === "audio")
            this.m._browser_without_audio(message.running ? 0 : 1);
        this.host_tick();
    }

    // While the clock sleeps, the host's clock moves the machine on: runs the program when it
    // is due and says when to come back.
    host_tick() {
        if (!this.advance(() => this.m._browser_host_tick(Date.now()))) this.ask_for_tick();
    }

    // Runs the program for as long as it is due; once it ran, a sleeping clock asks for its
    // next tick. True when it ran.
    advance(due) {
        let ran = false;
        while (!this.ended && due()) {
            ran = true;
            this.run(() => this.m.browser_resume());
        }
        if (ran) this.ask_for_tick();
        return ran;
    }

    ask_for_tick() {
        const ms = this.ended ? -1 : this.m._browser_next_tick_ms();
        if (ms >= 0) this.port.postMessage({ type: "tick_in", ms });
    }

    audio_wanted(wanted) {
        this.port.postMessage({ type: "audio", wanted });
    }

    // Called from the program (browser_page.cpp, browser_files.cpp).
    show_page(cells, mode, row, column, shape) {
        this.port.postMessage({ type: "page", cells, mode, row, column, shape }, [cells.buffer]);
    }
    file_appended(name, bytes) {
        this.port.postMessage({ type: "append", name, bytes }, [bytes.buffer]);
    }
    file_held(name, held) {
        this.port.postMessage({ type: "hold", name, held });
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const m = this.m;
        m._browser_begin_quantum(out.length);
        this.advance(() => m._browser_program_due());
        const at = m._browser_end_quantum() >> 2;
        out.set(m.HEAPF32.subarray(at, at + out.length));
        if (!this.sounded && out.some((v) => v !== 0)) {
            this.sounded = true;
            this.port.postMessage({ type: "sound", host_ms: Date.now() });
        }
        return true;
    }
}

registerProcessor("murmelin", MurmelinProcessor);
