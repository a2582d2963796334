/*
 * Reads give the mask at its port, pending requests at any other.
 */
#include "pic.h"

namespace platform::chips {

void Pic::reset() {
    *this = Pic{};
}

std::uint8_t Pic::read(std::uint16_t port) const {
    return port == port_pic_mask ? mask_ : request_;
}

} // namespace platform::chips
