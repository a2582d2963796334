// The page's machine clock: Web Audio's requests for frames move the machine on.
#include <emscripten.h>

#include "band_limited_steps.h"
#include "board.h"
#include "browser.h"

namespace {

BrowserClock page_clock;

// Hands the program's thread back to the worklet's script until it resumes it (asyncify:
// the stack is unwound into memory and rewound on resume).
EM_JS(void, browser_suspend, (),
      { Asyncify.handleSleep(function(wake_up) { Module["browser_resume"] = wake_up; }); });

// Machine time at the end of output frame `frame`: every change before it must be in before
// the frame is read.
TimerClocks end_of_frame(std::uint64_t frame) {
    return (frame * timer_input_hz + device_rate_hz - 1) / device_rate_hz;
}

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

void BrowserClock::halt(const std::function<bool()>&) {
    // As in virtual time: the next timer edge that can interrupt, or the next millisecond.
    if (board.now >= next_ms_edge_) next_ms_edge_ = clocks_from_ms(ms_from_clocks(board.now) + 1);
    TimerClocks next = next_ms_edge_;
    if (board.interrupts_enabled && !board.pic.masked(0) && board.pit.next_edge() < next)
        next = board.pit.next_edge();
    wait_until(next, false);
}

void BrowserClock::spend(TimerClocks clocks) {
    wait_until(board.now + clocks, false);
}

void BrowserClock::wake() {
    if (waiting_ && key_ends_wait_ && wake_at_ > board.now) wake_at_ = board.now;
}

void BrowserClock::power_off() {
    const std::uint64_t last_frame =
        board.steps.frame_of(board.now) + BandLimitedSteps::latency_frames + 1;
    wait_until(end_of_frame(last_frame), false);
}

void BrowserClock::begin_quantum(std::size_t frames) {
    quantum_frames_ = frames;
    quantum_end_ = end_of_frame(board.steps.frames_read() + frames);
}

bool BrowserClock::program_due() {
    if (!waiting_ || wake_at_ > quantum_end_) return false;
    board_advance_to(wake_at_);
    return true;
}

const float* BrowserClock::end_quantum() {
    board_advance_to(quantum_end_);
    frames_.resize(quantum_frames_);
    board.steps.read(frames_.data(), frames_.size());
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
    return BandLimitedSteps::latency_frames;
}
// The program is waiting (given away), not ended.
EMSCRIPTEN_KEEPALIVE int browser_waiting() {
    return page_clock.waiting() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int browser_sound_made() {
    return board.sound_made ? 1 : 0;
}
}
