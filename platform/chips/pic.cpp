#include "pic.h"

#include <bit>

void Pic::reset() {
    *this = Pic{};
}

void Pic::write(std::uint16_t port, std::uint8_t value) {
    if (port == port_pic_mask) {
        mask_ = value;
    } else if (port == port_pic_command && value == pic_end_of_interrupt) {
        // Non-specific EOI: the highest-priority (lowest-numbered) line in service ends,
        // the lowest bit set.
        in_service_ = static_cast<std::uint8_t>(in_service_ & (in_service_ - 1u));
    }
}

std::uint8_t Pic::read(std::uint16_t port) const {
    return port == port_pic_mask ? mask_ : request_;
}

std::optional<std::uint8_t> Pic::deliverable() const {
    const unsigned waiting = request_ & ~mask_ & 0xFFu;
    if (waiting == 0) return std::nullopt;
    const int irq = std::countr_zero(waiting);
    // A line in service of the same or a higher priority (a lower number) holds it back.
    if ((in_service_ & ((2u << irq) - 1u)) != 0) return std::nullopt;
    return static_cast<std::uint8_t>(irq);
}

void Pic::acknowledge(std::uint8_t irq) {
    request_ = static_cast<std::uint8_t>(request_ & ~(1u << irq));
    in_service_ = static_cast<std::uint8_t>(in_service_ | (1u << irq));
}
