// Power-on in the page: the browser's clock, its page or command line, and the board.
#include "bios_data.h"
#include "board.h"
#include "browser.h"
#include "edge.h"
#include "keyboard.h"
#include "pc.h"
#include "processor.h"

namespace platform::power {

namespace {
MachineConfig config;
bool powered = false;
} // namespace

// The page has no environment to read: its sound is Web Audio, its processor the host's,
// its display in colour.
MachineConfig settings(const char* program_name, bool display) {
    MachineConfig page_config;
    page_config.program_name = program_name;
    page_config.display = display;
    page_config.video_mode = video_mode_colour80;
    return page_config;
}

void power_on(const MachineConfig& new_config) {
    config = new_config;
    board::reset();
    board::processor_reset(config.cpu);
    bios::reset_data_area(config.video_mode);
    board::set_machine_clock(&host::browser::browser_clock());
    bios::keyboard_attach(host::browser::open_browser_page(config.display));
    powered = true;
}

bool power_off() {
    if (!powered) return true;
    board::machine_clock().power_off();
    if (bios::KeySource* page = bios::keyboard_source()) page->give_back();
    bios::keyboard_attach(nullptr);
    powered = false;
    return true; // the page's sound has no file that could fail to be written
}

} // namespace platform::power
