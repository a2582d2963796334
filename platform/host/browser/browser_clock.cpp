// The page's machine clock: Web Audio's requests for frames move the machine on.
#include <emscripten.h>

#include <algorithm>

#include "band_limited_steps.h"
#include "board.h"
#include "browser.h"

namespace platform::host::browser {

namespace {

BrowserClock page_clock;

// Hands the program's thread back to the worklet's script until it resumes it (asyncify:
// the stack is unwound into memory and rewound on resume).
EM_JS(void, browser_suspend, (),
      { Asyncify.handleSleep(function(wake_up) { Module["browser_resume"] = wake_up; }); });

// Tells the page to stop its audio (the clock sleeps) or to start it again.
EM_JS(void, browser_audio_wanted, (int wanted), { Module["browser"].audio_wanted(wanted != 0); });
EM_JS(double, browser_host_ms, (), { return Date.now(); });

} // namespace

BrowserClock& browser_clock() {
    return page_clock;
}

void BrowserClock::wait_until(TimerClocks until, bool key_ends) {
    wake_at_ = until;
    key_ends_wait_ = key_ends;
    waiting_ = true;
    browser_suspend();
    waiting_ = false;
}

void BrowserClock::halt(KeyCheck) {
    wait_until(board::halt_end(next_ms_edge_), false);
}

void BrowserClock::spend(TimerClocks clocks) {
    wait_until(board::machine_now() + clocks, false);
}

void BrowserClock::wake() {
    if (waiting_ && key_ends_wait_ && wake_at_ > board::machine_now())
        wake_at_ = board::machine_now();
}

void BrowserClock::idle_begin() {
    if (asleep_ || !board::quiet()) return;
    asleep_ = true;
    board::watch_sound([] { browser_clock().wake_for_sound(); });
    host_drive_ms_ = browser_host_ms();
    browser_audio_wanted(0);
}

void BrowserClock::idle_end() {
    if (asleep_) drive_from_host_clock(browser_host_ms());
}

void BrowserClock::set_without_audio(bool without) {
    if (without == without_audio_) return;
    without_audio_ = without;
    if (without) {
        board::watch_sound(nullptr);
        if (asleep_) return;
        asleep_ = true;
        host_drive_ms_ = browser_host_ms();
        return;
    }
    if (!board::quiet()) {
        wake_for_sound();
        return;
    }
    board::watch_sound([] { browser_clock().wake_for_sound(); });
    browser_audio_wanted(0);
}

void BrowserClock::wake_for_sound() {
    drive_from_host_clock(browser_host_ms());
    if (without_audio_) return;
    asleep_ = false;
    board::watch_sound(nullptr);
    browser_audio_wanted(1);
}

void BrowserClock::drive_from_host_clock(double now_ms) {
    if (now_ms <= host_drive_ms_) return;
    const auto elapsed_us = static_cast<TimerClocks>((now_ms - host_drive_ms_) * 1000.0);
    host_drive_ms_ = now_ms;
    board::advance_to(board::machine_now() + elapsed_us * timer_input_hz / 1'000'000u);
    // The frames nobody heard are dropped, so that the audio starts again from the present.
    path_.drop(board::machine_now(), true);
}

bool BrowserClock::host_tick(double now_ms) {
    if (!asleep_) return false;
    drive_from_host_clock(now_ms);
    if (!waiting_ || wake_at_ > board::machine_now()) return false;
    board::advance_to(wake_at_);
    return true;
}

double BrowserClock::ms_until_due() const {
    if (!waiting_ || wake_at_ <= board::machine_now()) return 0;
    return static_cast<double>(wake_at_ - board::machine_now()) * 1000.0 / timer_input_hz;
}

void BrowserClock::power_off() {
    wait_until(board::FramePath::end_of_latency(board::machine_now()), false);
}

void BrowserClock::begin_quantum(std::size_t frames) {
    quantum_frames_ = frames;
    quantum_end_ = path_.end_of_next(frames);
}

bool BrowserClock::program_due() {
    if (asleep_ || !waiting_ || wake_at_ > quantum_end_) return false;
    board::advance_to(wake_at_);
    return true;
}

const float* BrowserClock::end_quantum() {
    frames_.resize(quantum_frames_);
    if (asleep_) {
        // The page's audio is on its way out, or another program holds it on.
        std::fill(frames_.begin(), frames_.end(), 0.0f);
        return frames_.data();
    }
    board::advance_to(quantum_end_);
    path_.read_next(frames_.data(), frames_.size());
    return frames_.data();
}

extern "C" {
EMSCRIPTEN_KEEPALIVE void browser_begin_quantum(int frames) {
    page_clock.begin_quantum(static_cast<std::size_t>(frames));
}
EMSCRIPTEN_KEEPALIVE int browser_program_due() {
    return page_clock.program_due() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const float* browser_end_quantum() {
    return page_clock.end_quantum();
}
// Frames by which the output lags the machine clock: a WAV file of the same sound starts
// that much later.
EMSCRIPTEN_KEEPALIVE int browser_output_delay_frames() {
    return chips::BandLimitedSteps::latency_frames;
}
// The page's tick while the clock sleeps: the host's clock now; 1 when the program is due.
EMSCRIPTEN_KEEPALIVE int browser_host_tick(double now_ms) {
    return page_clock.host_tick(now_ms) ? 1 : 0;
}
// While the clock sleeps: when the page should tick next; -1 when it does not sleep.
EMSCRIPTEN_KEEPALIVE double browser_next_tick_ms() {
    return page_clock.asleep() ? page_clock.ms_until_due() : -1;
}
// The program is waiting (given away), not ended.
EMSCRIPTEN_KEEPALIVE int browser_waiting() {
    return page_clock.waiting() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void browser_without_audio(int without) {
    page_clock.set_without_audio(without != 0);
}
EMSCRIPTEN_KEEPALIVE int browser_sound_made() {
    return board::sound_made() ? 1 : 0;
}
}

} // namespace platform::host::browser
