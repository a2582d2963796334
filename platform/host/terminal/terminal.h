// The host's terminal in the interactive mode, through ncurses: its modes, its screen, its
// input, and giving it back on every way out. Main thread only, but for the signal handlers
// that give it back.
#pragma once

#include <string>

#include "key_decoder.h"
#include "presenter.h"

namespace platform::host::terminal {

// Takes the terminal on standard input and output: its modes (no echo, no line buffering),
// the wide-character screen (the page is drawn on the terminal's own screen, never on an
// alternate one), and handlers for the signals that end or stop the program. Standard
// error, when it is the terminal, is held back until the terminal is given back, so that
// nothing written to it breaks the screen and everything written to it is seen afterwards.
// On failure returns false and says why in `problem`, with the terminal untouched.
bool terminal_take(std::string& problem);
bool terminal_taken();

// Puts back the modes, colours, keypad mode and cursor (visible, in the style that the
// terminal said it had when asked at the start; VTE's own default in VTE, which does not
// say; else the shape that the description's Se gives) as the terminal had them, places the cursor
// at the exit row, asks for the terminal's old size if the program changed it, and writes out the
// held back standard error. The screen keeps what it shows. Idempotent. The signal handlers that
// end or stop the program do the same; a stopped program takes the terminal again when it
// continues.
void terminal_give_back();

// The row (0-based) at whose start the cursor goes at the end, with everything from there
// down blanked in the terminal's default colours: the row below what the program drew, so
// that the shell's prompt starts on a clean row. A row past the bottom scrolls the screen.
void terminal_set_exit_row(int row);

// Asks a terminal smaller than `rows` x `columns` to grow its text area to that size (only
// what is short; XTWINOPS 8) and waits briefly for its answer. If the terminal still has the
// size asked for on the way out, it is asked for its old size back. Once per run.
void terminal_ask_for_size(int rows, int columns);

// On the way out, before the last look at the page: asks the terminal for its old size back
// if it still has the size asked for, and waits briefly for it. True when the size changed,
// so that the page can be shown once more at that size (rxvt-unicode keeps only the written
// part of each row when it shrinks, the rest in its default colours).
bool terminal_ask_for_old_size();

TerminalSize terminal_size();
TerminalOutput& terminal_output();
InputSource& terminal_input();
// Binds the modified keys that the terminal's description names (kUP5 for Ctrl+Up ...).
void terminal_bind_keys(KeyDecoder& decoder);

// What the signal handlers left to the program's thread.
struct TerminalEvents {
    bool resized = false; // the size may have changed (the library knows the new size now)
    bool resumed = false; // continued after a stop: the screen must be drawn anew
};
TerminalEvents terminal_take_events();

// Blocks until the terminal has input, a signal came, or `timeout_ms` passed.
void terminal_wait(int timeout_ms);
// True when the terminal has input that nobody read yet.
bool terminal_input_ready();
// The descriptor the terminal's input comes from.
int terminal_input_fd();

} // namespace platform::host::terminal
