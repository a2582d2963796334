#include "board.h"

#include <cstring>

#include "testing.h"

namespace platform::board {

Board state;

namespace {

std::array<std::uint8_t, 0x110000> memory{}; // the first megabyte, and the HMA
SoundWatch sound_watch = nullptr;
InterruptHandler bios_timer_handler = nullptr;
BoardWatch test_watch; // set only by tests

// Height of one step of the speaker cone: about -12 dBFS at its peaks.
constexpr float speaker_step = 0.24f;

void on_speaker_change(TimerClocks when, int delta) {
    state.steps.add_step(when, speaker_step * static_cast<float>(delta));
    state.last_sound = when;
    state.sound_made = true;
}

} // namespace

void watch_sound(SoundWatch on_sound) {
    sound_watch = on_sound;
}

void reset() {
    sound_watch = nullptr;
    state.now = 0;
    state.cpu_time = 0;
    state.interrupts_enabled = true;
    state.vectors.fill(nullptr);
    bios_timer_handler = nullptr;
    state.pit.reset();
    state.pic.reset();
    state.speaker.reset();
    state.steps = chips::BandLimitedSteps(device_rate_hz);
    state.last_sound = 0;
    state.sound_made = false;
    // The first megabyte starts zeroed; only a machine powered on again needs it cleared,
    // which spares the first start touching every page of it.
    static bool powered_before = false;
    if (powered_before) memory.fill(0);
    powered_before = true;
}

namespace {

// The processor takes the interrupt on line `irq`: it enters the handler with IF clear, and
// iret restores IF.
inline void take_interrupt(std::uint8_t irq) {
    state.pic.acknowledge(irq);
    const auto vector = static_cast<std::uint8_t>(pic_first_vector + irq);
    if (test_watch.interrupt_taken != nullptr) test_watch.interrupt_taken(vector);
    state.interrupts_enabled = false;
    if (InterruptHandler handler = state.vectors[vector]) {
        handler();
    } else {
        state.pic.write(port_pic_command, pic_end_of_interrupt);
    }
    state.interrupts_enabled = true;
}

} // namespace

void deliver_interrupts() {
    while (state.interrupts_enabled) {
        const auto irq = state.pic.deliverable();
        if (!irq) return;
        take_interrupt(*irq);
    }
}

bool timer_interrupts() {
    return state.interrupts_enabled && !state.pic.masked(0);
}

TimerClocks halt_end(TimerClocks& next_ms_edge) {
    if (state.now >= next_ms_edge) next_ms_edge = clocks_from_ms(ms_from_clocks(state.now) + 1);
    if (timer_interrupts() && state.pit.next_edge() < next_ms_edge) return state.pit.next_edge();
    return next_ms_edge;
}

namespace {

inline void take_timer_edge() {
    state.now = state.pit.next_edge();
    state.pit.edge_taken();
    state.pic.raise(0);
    if (!state.interrupts_enabled) return;
    // The timer's line comes first of all: when it may interrupt, it is the one taken, with
    // no search of the others (every sample of a word comes this way).
    if (state.pic.timer_deliverable()) take_interrupt(0);
    if (state.pic.requested()) deliver_interrupts();
}

} // namespace

void advance_to(TimerClocks until) {
    while (state.pit.next_edge() <= until) take_timer_edge();
    if (until > state.now) state.now = until;
}

void run_timer_while(TimerClocks until, const std::atomic<std::int16_t>& flag) {
    do {
        take_timer_edge();
    } while (flag.load(std::memory_order_relaxed) != 0 && state.now < until);
}

TimerClocks event_time() {
    return state.cpu_time > state.now ? state.cpu_time : state.now;
}

bool program_owns_timer() {
    return state.vectors[pic_first_vector] != bios_timer_handler;
}

bool quiet() {
    return state.now - state.last_sound >= timer_input_hz && !program_owns_timer();
}

void set_bios_timer_handler(InterruptHandler handler) {
    bios_timer_handler = handler;
    state.vectors[pic_first_vector] = handler;
}

// ---- Port dispatch --------------------------------------------------------------------------

namespace {

// Every port write but the lean ones below, watched by the tests.
[[gnu::noinline]] void port_out_in_full(std::uint16_t port, std::uint8_t value) {
    if (port == port_speaker && sound_watch != nullptr) sound_watch();
    const TimerClocks when = event_time();
    if (test_watch.port_written != nullptr) test_watch.port_written({port, value, when});
    switch (port) {
    case port_pit_channel0:
    case port_pit_control:
        state.pit.write(port, value, when);
        break;
    case port_pic_command:
    case port_pic_mask:
        state.pic.write(port, value);
        deliver_interrupts();
        break;
    case port_speaker:
        if (const int delta = state.speaker.write(value); delta != 0)
            on_speaker_change(when, delta);
        break;
    default:
        break;
    }
}

} // namespace

TimerClocks machine_now() {
    return state.now;
}

bool sound_made() {
    return state.sound_made;
}

// ---- Tests --------------------------------------------------------------------------------

void watch(const BoardWatch& watch_with) {
    test_watch = watch_with;
}
bool interrupts_are_enabled() {
    return state.interrupts_enabled;
}
std::uint8_t pic_mask_register() {
    return state.pic.read(port_pic_mask);
}
std::uint8_t pit_control_word() {
    return state.pit.control();
}
std::uint16_t pit_divisor() {
    return state.pit.divisor();
}

} // namespace platform::board

// ---- The facade: ports, vectors and memory, by the PC's plain names -------------------------

using namespace platform::board;

void port_out(std::uint16_t port, std::uint8_t value) {
    // The two writes of every sample a word plays, the speaker's and the end of interrupt,
    // go the short way while no test watches.
    if (test_watch.port_written == nullptr) {
        if (port == port_speaker) {
            if (sound_watch != nullptr) sound_watch();
            if (const int delta = state.speaker.write(value); delta != 0)
                on_speaker_change(event_time(), delta);
            return;
        }
        if (port == port_pic_command) {
            state.pic.write(port, value);
            if (state.interrupts_enabled && state.pic.deliverable()) deliver_interrupts();
            return;
        }
    }
    port_out_in_full(port, value);
}

std::uint8_t port_in(std::uint16_t port) {
    switch (port) {
    case port_pit_channel0:
        return state.pit.read(port, event_time());
    case port_pic_command:
    case port_pic_mask:
        return state.pic.read(port);
    case port_speaker:
        return state.speaker.value();
    default:
        return 0xFF;
    }
}

InterruptHandler dos_get_vector(std::uint8_t number) {
    return state.vectors[number];
}

void dos_set_vector(std::uint8_t number, InterruptHandler handler) {
    state.vectors[number] = handler;
}

std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset) {
    return &memory[(static_cast<std::size_t>(segment) << 4) + offset];
}
