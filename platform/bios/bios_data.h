// The BIOS data area at 0040:0000 (its addresses are in pc.h).
#pragma once

#include <cstdint>

#include "pc.h"

namespace platform::bios {

// Power-on contents: an 80 x 25 text mode in `video_mode`, and the BIOS's handler on the
// timer's interrupt.
void reset_data_area(std::uint8_t video_mode);

// The interrupt 8 handler of the BIOS: counts the tick in the BIOS data area.
void timer_tick();

} // namespace platform::bios
