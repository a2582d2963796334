// Intel 8259A programmable interrupt controller, the master one (IRQ 0-7 on vectors 8-15).
//
// Ports: 0x20 command (0x20 = non-specific end of interrupt), 0x21 interrupt mask register
// (bit n set masks IRQ n). A request that arrives while its line is masked, while the
// processor has interrupts disabled, or while a request of the same or higher priority is in
// service is held in the request register and delivered as soon as nothing stops it.
#pragma once

#include <cstdint>
#include <optional>

#include "pc.h"

class Pic {
  public:
    // Power-on state as the BIOS leaves it: the timer and keyboard lines unmasked.
    void reset();

    void write(std::uint16_t port, std::uint8_t value);
    std::uint8_t read(std::uint16_t port) const;

    void raise(std::uint8_t irq) { request_ |= static_cast<std::uint8_t>(1u << irq); }

    // The line to serve next, if any may interrupt now.
    std::optional<std::uint8_t> deliverable() const;
    // The processor takes the interrupt on `irq`: request cleared, in service set.
    void acknowledge(std::uint8_t irq);

    bool masked(std::uint8_t irq) const { return (mask_ >> irq) & 1u; }

  private:
    std::uint8_t mask_ = 0xBC; // IRQ 0, 1 and 6 open
    std::uint8_t request_ = 0;
    std::uint8_t in_service_ = 0;
};
