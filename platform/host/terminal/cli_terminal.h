// The terminal in the command-line mode: never drawn on, only listened to. In the foreground
// of a terminal, echo and line buffering are off while the program runs, so that a key ends
// a pause and stays typed for the shell; they are back as they were on every way out.
// When standard input carries the tokens, the keys come from the controlling terminal.
#pragma once

#include "keyboard.h"

namespace platform::host::terminal {

// Quiets the terminal's modes where it may, and gives the back end that listens to it. It
// lives as long as the process.
bios::KeySource* open_cli_terminal(bool tokens_from_input);

} // namespace platform::host::terminal
