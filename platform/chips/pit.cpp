/*
 * Nothing ticks here: a completed count records its load time and sets the next edge one period
 * later, and reads work out the remaining count from the time elapsed.
 */
#include "pit.h"

namespace platform::chips {

namespace {
constexpr std::uint8_t channel_of(std::uint8_t control) {
    return static_cast<std::uint8_t>(control >> pit_channel_shift);
}
constexpr std::uint8_t access_of(std::uint8_t control) {
    return (control >> pit_access_shift) & pit_access_mask;
}
} // namespace

void Pit::reset() {
    *this = Pit{};
}

void Pit::write(std::uint16_t port, std::uint8_t value, TimerClocks now) {
    if (port == port_pit_control) {
        if (channel_of(value) != 0) return;
        if (access_of(value) == pit_access_latch) return; // counter latch: reads are not latched
        control_ = value;
        want_high_byte_ = false;
        next_edge_ = never; // stopped until the new count is written
        return;
    }
    if (port != port_pit_channel0) return;
    // A low byte alone is only held; divisor and edge stay as they were.
    if (access_of(control_) == pit_access_low_then_high && !want_high_byte_) {
        low_byte_ = value;
        want_high_byte_ = true;
        return;
    }
    want_high_byte_ = false;
    // Bytes 0x34 then 0x12 give 0x1234, a period of 4,660 clocks.
    divisor_ = access_of(control_) == pit_access_low_then_high
                   ? static_cast<std::uint16_t>(low_byte_ | (value << 8))
                   : value;
    loaded_at_ = now;
    next_edge_ = now + period();
}

std::uint8_t Pit::read(std::uint16_t port, TimerClocks now) {
    if (port != port_pit_channel0) return pit_floating_bus;
    const std::uint32_t elapsed =
        next_edge_ == never ? 0 : static_cast<std::uint32_t>((now - loaded_at_) % period());
    // Runs from the period down to 1; a full 65,536 wraps to 0 in 16 bits.
    const auto count = static_cast<std::uint16_t>(period() - elapsed);
    // Flipped before use, so the first read after a reset gives the low byte.
    read_high_byte_ = !read_high_byte_;
    return static_cast<std::uint8_t>(read_high_byte_ ? count & 0xFF : count >> 8);
}

} // namespace platform::chips
