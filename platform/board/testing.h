// What tests may see of the board and set in it. Tests drive the emulated PC only through
// the ports, the vectors and the machine clock; this only lets them look. (They power the
// machine on with power.h's machine_power_on_for_test.)
#pragma once

#include <cstdint>

#include "timer_clock.h"

namespace platform::board {

struct PortWrite {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    TimerClocks clocks = 0;
};

// What a test watches of the board as it runs: each port write, at its time, and each
// interrupt the processor takes, by its vector. The program watches nothing; while a port
// watch is set every write takes the full way through the board.
struct BoardWatch {
    void (*port_written)(const PortWrite& write) = nullptr;
    void (*interrupt_taken)(std::uint8_t vector) = nullptr;
};
void watch(const BoardWatch& watch);

bool interrupts_are_enabled();
std::uint8_t pic_mask_register();
std::uint8_t pit_control_word();
std::uint16_t pit_divisor();

// The machine's time (board.h has it for the BIOS too).
TimerClocks machine_now();

} // namespace platform::board
