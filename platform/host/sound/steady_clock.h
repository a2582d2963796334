// The host's steady clock, which paces the stream clock. Internal to the platform.
#pragma once

#include "host_clock.h"

HostClock& steady_host_clock();
