// What each power-on at the edge provides (power.cpp on the desktop, browser_power.cpp in the
// page), for the facade's settings, power-on, power-off and end (facade.cpp). Internal to the
// platform.
#pragma once

#include "host.h"

namespace platform::power {

MachineConfig settings(const char* program_name, bool display);
void power_on(const MachineConfig& config);
// False when the sound could not all be written, which has been said.
bool power_off();

} // namespace platform::power
