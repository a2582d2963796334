// The speaker's side of port 0x61 (the 8255's port B on the PC).
//
// Bit 0 gates timer channel 2 (the tone generator), bit 1 drives the speaker's data line.
// With the gate clear, bit 1 is the cone's position: 1 out, 0 in. With the gate set the cone
// follows channel 2, which this machine never runs; it then rests out.
#pragma once

#include <cstdint>

#include "pc.h"

namespace platform::chips {

constexpr std::uint8_t speaker_gate_bit = 0x01;
constexpr std::uint8_t speaker_data_bit = 0x02;
// The port's other lines, which this machine latches but does not use: bits 2 and 3 select
// the configuration switches and the cassette motor, bit 6 lets the keyboard's clock run.
constexpr std::uint8_t port_b_switches_and_cassette_bits = 0x0C;
constexpr std::uint8_t port_b_keyboard_clock_bit = 0x40;
// As the BIOS leaves the port: the keyboard running, the speaker's gate and data line clear.
constexpr std::uint8_t port_b_power_on =
    port_b_switches_and_cassette_bits | port_b_keyboard_clock_bit;

class Speaker {
  public:
    void reset() { *this = Speaker{}; }
    // Latches the port; returns the change of the cone: +1 out, -1 in, 0 none.
    int write(std::uint8_t value) {
        value_ = value;
        const int position = (value & (speaker_gate_bit | speaker_data_bit)) != 0 ? 1 : 0;
        const int delta = position - position_;
        position_ = position;
        return delta;
    }
    std::uint8_t value() const { return value_; }

  private:
    std::uint8_t value_ = port_b_power_on;
    int position_ = 0;
};

} // namespace platform::chips
