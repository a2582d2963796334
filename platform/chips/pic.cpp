#include "pic.h"

void Pic::reset() {
    *this = Pic{};
}

void Pic::write(std::uint16_t port, std::uint8_t value) {
    if (port == port_pic_mask) {
        mask_ = value;
    } else if (port == port_pic_command && value == pic_end_of_interrupt) {
        // Non-specific EOI: the highest-priority (lowest-numbered) line in service ends.
        for (std::uint8_t irq = 0; irq < 8; ++irq) {
            if ((in_service_ >> irq) & 1u) {
                in_service_ = static_cast<std::uint8_t>(in_service_ & ~(1u << irq));
                break;
            }
        }
    }
}

std::uint8_t Pic::read(std::uint16_t port) const {
    return port == port_pic_mask ? mask_ : request_;
}

std::optional<std::uint8_t> Pic::deliverable() const {
    if ((request_ & ~mask_) == 0) return std::nullopt;
    for (std::uint8_t irq = 0; irq < 8; ++irq) {
        if ((in_service_ >> irq) & 1u) return std::nullopt; // same or higher priority busy
        if (((request_ & ~mask_) >> irq) & 1u) return irq;
    }
    return std::nullopt;
}

void Pic::acknowledge(std::uint8_t irq) {
    request_ = static_cast<std::uint8_t>(request_ & ~(1u << irq));
    in_service_ = static_cast<std::uint8_t>(in_service_ | (1u << irq));
}
