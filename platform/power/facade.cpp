// The facade's settings, power-on and power-off, and the program's end, by the PC's plain
// names: the same in the desktop's build and the page's.
#include <cstdlib>

#include "edge.h"
#include "pc.h"

MachineConfig config_from_environment(const char* program_name, bool display) {
    return platform::power::settings(program_name, display);
}

void pc_power_on(const MachineConfig& config) {
    platform::power::power_on(config);
}

bool pc_power_off() {
    return platform::power::power_off();
}

// The program's end is the machine's: a sound that could not all be written fails it.
void dos_exit(int status) {
    if (!pc_power_off() && status == 0) status = 1;
    std::exit(status);
}
