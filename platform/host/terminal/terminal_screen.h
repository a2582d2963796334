// The terminal's screen and input through ncurses: the presenter's TerminalOutput and the
// key decoder's InputSource, and the description's control strings. Main thread only.
#pragma once

#include <string>

#include "key_decoder.h"
#include "presenter.h"

namespace platform::host::terminal {

// A capability of the terminal's description, or nullptr when it has none.
const char* capability(const char* name);
// Sends a control string now, in order with the library's own output.
void emit(const char* text);
// The terminal shows colours by their red, green and blue levels: the emulator says so in
// COLORTERM, or the terminal's description has the RGB or Tc flag.
bool direct_colour_terminal();

// The screen, as the presenter draws on it. start() once the library runs, with or without
// colours, and with `direct` the PC's colours by their levels; forget_cursor() after a stop,
// when the terminal's cursor is in its normal state.
class ScreenOutput : public TerminalOutput {
  public:
    virtual void start(bool colour, bool direct) = 0;
    virtual void forget_cursor() = 0;
};
ScreenOutput& ncurses_output();

// The keys, as the key decoder reads them. start() once the library runs.
class ScreenInput : public InputSource {
  public:
    virtual void start() = 0;
};
ScreenInput& ncurses_input();

} // namespace platform::host::terminal
