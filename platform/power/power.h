// Power-on for the tests: the machine as the program finds it, in virtual time. Internal to
// the platform.
#pragma once

#include <vector>

#include "host.h"

namespace platform::power {

// A fresh machine in virtual time with no sound out; what the speaker makes is appended to
// `capture` (48 kHz mono) when it is given.
void machine_power_on_for_test(CpuClass cpu = CpuClass::host,
                               std::vector<float>* capture = nullptr);
void machine_power_off_for_test();

} // namespace platform::power
