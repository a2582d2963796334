// The host's steady clock, which paces the stream clock. Internal to the platform.
#pragma once

#include <cstdint>

#include "host_clock.h"

namespace platform::host::sound {

board::HostClock& steady_host_clock();

// Nanoseconds on the host's steady clock, as the devices time what they were given.
std::int64_t steady_now_ns();

} // namespace platform::host::sound
