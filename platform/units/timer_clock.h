// The one unit of time inside the emulated machine: a clock of the interval timer's input.
#pragma once

#include <cstdint>

namespace platform {

// Timer input clocks since power-on.
using TimerClocks = std::uint64_t;

// The 8253/8254's input: 14.31818 MHz / 12.
constexpr std::uint32_t timer_input_hz = 1'193'182;

// The 8088's clock is four timer clocks (14.31818 MHz / 3).
constexpr std::uint32_t cpu_cycles_per_timer_clock = 4;

constexpr TimerClocks clocks_from_ms(std::uint64_t ms) {
    return (ms * timer_input_hz + 999) / 1000;
}
constexpr std::uint64_t ms_from_clocks(TimerClocks clocks) {
    return clocks * 1000 / timer_input_hz;
}

} // namespace platform
