#include "board.h"

#include <cstring>

#include "testing.h"

Board board;

namespace {

std::array<std::uint8_t, 0x110000> memory{}; // the first megabyte, and the HMA
SoundWatch sound_watch = nullptr;
InterruptHandler bios_timer_handler = nullptr;
BoardWatch watch; // set only by tests

// Height of one step of the speaker cone: about -12 dBFS at its peaks.
constexpr float speaker_step = 0.24f;

void on_speaker_change(TimerClocks when, int delta) {
    board.steps.add_step(when, speaker_step * static_cast<float>(delta));
    board.last_sound = when;
    board.sound_made = true;
}

} // namespace

void board_watch_sound(SoundWatch on_sound) {
    sound_watch = on_sound;
}

void board_reset() {
    sound_watch = nullptr;
    board.now = 0;
    board.cpu_time = 0;
    board.interrupts_enabled = true;
    board.vectors.fill(nullptr);
    bios_timer_handler = nullptr;
    board.pit.reset();
    board.pic.reset();
    board.speaker.reset();
    board.steps = BandLimitedSteps(device_rate_hz);
    board.last_sound = 0;
    board.sound_made = false;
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
    board.pic.acknowledge(irq);
    const auto vector = static_cast<std::uint8_t>(pic_first_vector + irq);
    if (watch.interrupt_taken != nullptr) watch.interrupt_taken(vector);
    board.interrupts_enabled = false;
    if (InterruptHandler handler = board.vectors[vector]) {
        handler();
    } else {
        board.pic.write(port_pic_command, pic_end_of_interrupt);
    }
    board.interrupts_enabled = true;
}

} // namespace

void board_deliver_interrupts() {
    while (board.interrupts_enabled) {
        const auto irq = board.pic.deliverable();
        if (!irq) return;
        take_interrupt(*irq);
    }
}

bool board_timer_interrupts() {
    return board.interrupts_enabled && !board.pic.masked(0);
}

TimerClocks board_halt_end(TimerClocks& next_ms_edge) {
    if (board.now >= next_ms_edge) next_ms_edge = clocks_from_ms(ms_from_clocks(board.now) + 1);
    if (board_timer_interrupts() && board.pit.next_edge() < next_ms_edge)
        return board.pit.next_edge();
    return next_ms_edge;
}

namespace {

inline void take_timer_edge() {
    board.now = board.pit.next_edge();
    board.pit.edge_taken();
    board.pic.raise(0);
    if (!board.interrupts_enabled) return;
    // The timer's line comes first of all: when it may interrupt, it is the one taken, with
    // no search of the others (every sample of a word comes this way).
    if (board.pic.timer_deliverable()) take_interrupt(0);
    if (board.pic.requested()) board_deliver_interrupts();
}

} // namespace

void board_advance_to(TimerClocks until) {
    while (board.pit.next_edge() <= until) take_timer_edge();
    if (until > board.now) board.now = until;
}

void board_run_timer_while(TimerClocks until, const std::atomic<std::int16_t>& flag) {
    do {
        take_timer_edge();
    } while (flag.load(std::memory_order_relaxed) != 0 && board.now < until);
}

TimerClocks board_event_time() {
    return board.cpu_time > board.now ? board.cpu_time : board.now;
}

bool board_program_owns_timer() {
    return board.vectors[pic_first_vector] != bios_timer_handler;
}

bool board_quiet() {
    return board.now - board.last_sound >= timer_input_hz && !board_program_owns_timer();
}

void board_set_bios_timer_handler(InterruptHandler handler) {
    bios_timer_handler = handler;
    board.vectors[pic_first_vector] = handler;
}

// ---- Ports ------------------------------------------------------------------------------

namespace {

// Every port write but the lean ones below, watched by the tests.
[[gnu::noinline]] void port_out_in_full(std::uint16_t port, std::uint8_t value) {
    if (port == port_speaker && sound_watch != nullptr) sound_watch();
    const TimerClocks when = board_event_time();
    if (watch.port_written != nullptr) watch.port_written({port, value, when});
    switch (port) {
    case port_pit_channel0:
    case port_pit_control:
        board.pit.write(port, value, when);
        break;
    case port_pic_command:
    case port_pic_mask:
        board.pic.write(port, value);
        board_deliver_interrupts();
        break;
    case port_speaker:
        if (const int delta = board.speaker.write(value); delta != 0)
            on_speaker_change(when, delta);
        break;
    default:
        break;
    }
}

} // namespace

void port_out(std::uint16_t port, std::uint8_t value) {
    // The two writes of every sample a word plays, the speaker's and the end of interrupt,
    // go the short way while no test watches.
    if (watch.port_written == nullptr) {
        if (port == port_speaker) {
            if (sound_watch != nullptr) sound_watch();
            if (const int delta = board.speaker.write(value); delta != 0)
                on_speaker_change(board_event_time(), delta);
            return;
        }
        if (port == port_pic_command) {
            board.pic.write(port, value);
            if (board.interrupts_enabled && board.pic.deliverable()) board_deliver_interrupts();
            return;
        }
    }
    port_out_in_full(port, value);
}

std::uint8_t port_in(std::uint16_t port) {
    switch (port) {
    case port_pit_channel0:
        return board.pit.read(port, board_event_time());
    case port_pic_command:
    case port_pic_mask:
        return board.pic.read(port);
    case port_speaker:
        return board.speaker.value();
    default:
        return 0xFF;
    }
}

// ---- Vectors and memory -----------------------------------------------------------------

InterruptHandler dos_get_vector(std::uint8_t number) {
    return board.vectors[number];
}

void dos_set_vector(std::uint8_t number, InterruptHandler handler) {
    board.vectors[number] = handler;
}

std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset) {
    return &memory[(static_cast<std::size_t>(segment) << 4) + offset];
}

TimerClocks machine_now() {
    return board.now;
}

bool board_sound_made() {
    return board.sound_made;
}

// ---- Tests --------------------------------------------------------------------------------

void watch_board(const BoardWatch& watch_with) {
    watch = watch_with;
}
bool interrupts_are_enabled() {
    return board.interrupts_enabled;
}
std::uint8_t pic_mask_register() {
    return board.pic.read(port_pic_mask);
}
std::uint8_t pit_control_word() {
    return board.pit.control();
}
std::uint16_t pit_divisor() {
    return board.pit.divisor();
}
