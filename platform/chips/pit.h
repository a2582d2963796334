// Intel 8253/8254 programmable interval timer, channel 0 (the system timer, IRQ 0).
//
// Ports: 0x40 channel 0 count, 0x43 control word.
// Control word: bits 7-6 channel, 5-4 access (11 = low byte then high byte), 3-1 mode, 0 BCD.
// Modes 2 (rate generator) and 3 (square wave) both give one IRQ 0 edge per `divisor` input
// clocks; a divisor of 0 counts as 65,536. Writing a control word for channel 0 stops the
// channel until its new count is complete; counting then starts afresh from the new count.
// Channels 1 and 2 are accepted and ignored (the speaker's tone generator is never used).
#pragma once

#include <cstdint>
#include <limits>

#include "pc.h"
#include "timer_clock.h"

namespace platform::chips {

// The control word's fields.
constexpr unsigned pit_channel_shift = 6;       // bits 7-6: the channel
constexpr unsigned pit_access_shift = 4;        // bits 5-4: how the count is read and written
constexpr std::uint8_t pit_access_mask = 0b11;  // of the access field, once shifted down
constexpr std::uint8_t pit_access_latch = 0b00; // a counter latch command
constexpr std::uint8_t pit_access_low_then_high = 0b11; // the count's low byte, then its high
constexpr unsigned pit_mode_shift = 1;                  // bits 3-1: the mode
constexpr std::uint8_t pit_mode_square_wave = 3;
// Channel 0, low then high byte, square wave, binary: what the BIOS programs at power-on.
constexpr std::uint8_t pit_power_on_control = static_cast<std::uint8_t>(
    pit_access_low_then_high << pit_access_shift | pit_mode_square_wave << pit_mode_shift);
// The input clocks a divisor of 0 counts: one more than the largest 16-bit divisor.
constexpr std::uint32_t pit_divisor_zero_clocks = 65'536;
// What a read of a port the timer does not answer gives: the bus, left floating.
constexpr std::uint8_t pit_floating_bus = 0xFF;

class Pit {
  public:
    static constexpr TimerClocks never = std::numeric_limits<TimerClocks>::max();

    // Power-on state as the BIOS leaves it: channel 0 in mode 3, divisor 65,536, running
    // since time 0.
    void reset();

    void write(std::uint16_t port, std::uint8_t value, TimerClocks now);
    std::uint8_t read(std::uint16_t port, TimerClocks now);

    // Time of the next IRQ 0 edge after `now`-or-later; `never` while the channel is stopped.
    TimerClocks next_edge() const { return next_edge_; }
    // The edge at next_edge() has been taken: the following one is a period later.
    void edge_taken() { next_edge_ += period(); }

    std::uint32_t period() const { return divisor_ == 0 ? pit_divisor_zero_clocks : divisor_; }
    std::uint16_t divisor() const { return divisor_; }
    std::uint8_t control() const { return control_; }

  private:
    std::uint8_t control_ = pit_power_on_control;
    std::uint16_t divisor_ = 0;
    std::uint8_t low_byte_ = 0;
    bool want_high_byte_ = false;
    bool read_high_byte_ = false;
    TimerClocks loaded_at_ = 0;
    TimerClocks next_edge_ = pit_divisor_zero_clocks;
};

} // namespace platform::chips
