// The text display of the interactive mode, shown on the host's terminal.
#pragma once

#include <string>

#include "keyboard.h"

namespace platform::host::terminal {

// Takes the terminal for the display: checks that there is one and that it is large enough
// (without one it says so in a line on standard error and gives nullptr), and gives the
// back end that shows the active text page and routes the terminal's keys into the keyboard
// buffer. It lives as long as the process.
bios::KeySource* open_display(const std::string& program_name);

} // namespace platform::host::terminal
