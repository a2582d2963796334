// Intel 8259A programmable interrupt controller, the master one (IRQ 0-7 on vectors 8-15).
//
// Ports: 0x20 command (0x20 = non-specific end of interrupt), 0x21 interrupt mask register
// (bit n set masks IRQ n). A request that arrives while its line is masked, while the
// processor has interrupts disabled, or while a request of the same or higher priority is in
// service is held in the request register and delivered as soon as nothing stops it.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "pc.h"

namespace platform::chips {

// The lines the BIOS leaves open at power-on: the timer, the keyboard and the floppy disk.
constexpr std::uint8_t pic_timer_irq = 0;
constexpr std::uint8_t pic_keyboard_irq = 1;
constexpr std::uint8_t pic_floppy_irq = 6;
constexpr std::uint8_t pic_power_on_mask = static_cast<std::uint8_t>(
    ~(1u << pic_timer_irq | 1u << pic_keyboard_irq | 1u << pic_floppy_irq));

class Pic {
  public:
    // Power-on state as the BIOS leaves it: the timer and keyboard lines unmasked.
    void reset();

    // Taken for every sample a word plays, so kept where the board can inline it.
    void write(std::uint16_t port, std::uint8_t value) {
        if (port == port_pic_mask) {
            mask_ = value;
        } else if (port == port_pic_command && value == pic_end_of_interrupt) {
            // Non-specific EOI: the highest-priority (lowest-numbered) line in service ends,
            // the lowest bit set.
            in_service_ = static_cast<std::uint8_t>(in_service_ & (in_service_ - 1u));
        }
    }
    std::uint8_t read(std::uint16_t port) const;

    void raise(std::uint8_t irq) { request_ |= static_cast<std::uint8_t>(1u << irq); }

    // The line to serve next, if any may interrupt now.
    std::optional<std::uint8_t> deliverable() const {
        const unsigned waiting = request_ & ~mask_ & 0xFFu;
        if (waiting == 0) return std::nullopt;
        const int irq = std::countr_zero(waiting);
        // A line in service of the same or a higher priority (a lower number) holds it back.
        if ((in_service_ & ((2u << irq) - 1u)) != 0) return std::nullopt;
        return static_cast<std::uint8_t>(irq);
    }
    // Whether IRQ 0, the first in priority, may interrupt now: deliverable() == 0.
    bool timer_deliverable() const {
        return (request_ & ~mask_ & ~in_service_ & (1u << pic_timer_irq)) != 0;
    }
    // Whether any line has a request waiting, delivered or held back.
    bool requested() const { return request_ != 0; }
    // The processor takes the interrupt on `irq`: request cleared, in service set.
    void acknowledge(std::uint8_t irq) {
        request_ = static_cast<std::uint8_t>(request_ & ~(1u << irq));
        in_service_ = static_cast<std::uint8_t>(in_service_ | (1u << irq));
    }

    bool masked(std::uint8_t irq) const { return (mask_ >> irq) & 1u; }

  private:
    std::uint8_t mask_ = pic_power_on_mask;
    std::uint8_t request_ = 0;
    std::uint8_t in_service_ = 0;
};

} // namespace platform::chips
