// The host's steady clock, which paces the stream clock. Internal to the platform.
#pragma once

#include "host_clock.h"

namespace platform::host::sound {

board::HostClock& steady_host_clock();

} // namespace platform::host::sound
