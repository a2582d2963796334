// Power-on in the page: the browser's clock, its page or command line, and the board.
#include <cstdlib>

#include "bios_data.h"
#include "board.h"
#include "browser.h"
#include "keyboard.h"
#include "pc.h"
#include "power.h"
#include "processor.h"

namespace {
MachineConfig config;
bool powered = false;
} // namespace

const MachineConfig& machine_config() {
    return config;
}

// The page has no environment to read: its sound is Web Audio, its processor the host's,
// its display in colour.
MachineConfig config_from_environment(const char* program_name, bool display) {
    MachineConfig page_config;
    page_config.program_name = program_name;
    page_config.display = display;
    page_config.video_mode = video_mode_colour80;
    return page_config;
}

void pc_power_on(const MachineConfig& new_config) {
    config = new_config;
    board_reset();
    processor_reset(config.cpu);
    bios_data_reset(config.video_mode);
    set_machine_clock(&browser_clock());
    keyboard_attach(open_browser_page(config.display));
    powered = true;
}

bool pc_power_off() {
    if (!powered) return true;
    machine_clock().power_off();
    if (KeySource* page = keyboard_source()) page->give_back();
    keyboard_attach(nullptr);
    powered = false;
    return true; // the page's sound has no file that could fail to be written
}

// The program's end is the machine's: a sound that could not all be written fails it.
void dos_exit(int status) {
    if (!pc_power_off() && status == 0) status = 1;
    std::exit(status);
}
