// What the terminal's signal handlers use and do: plain data, prepared by the program's
// thread (terminal.cpp) beforehand, and the giving back itself.
#pragma once

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace platform::host::terminal::handoff {

constexpr int tty_in = STDIN_FILENO;
constexpr int tty_out = STDOUT_FILENO;

// A terminal control string, ready to be written with write(2).
struct ControlString {
    char text[128] = {};
    std::size_t length = 0;
};

// Written, in this order, when the terminal is given back: attributes off, colours back,
// cursor visible in the terminal's default shape, keypad back in its normal mode.
extern ControlString give_back_string;
// Written when the program continues after a stop: the keypad's mode again.
extern ControlString resume_string;
// Where the cursor goes, with the terminal's default colours: the start of the row below
// what the program drew, scrolling when that row is past the bottom, and everything from
// there down blanked. Two of them, so that a handler always finds a whole one while the
// program's thread prepares the other.
extern ControlString exit_positions[2];
extern std::atomic<int> exit_position_index;

// The size the terminal had before the program asked it to grow, and the size asked for:
// when the terminal has that size on the way out, it is asked for its own size back.
extern struct winsize size_found;
extern struct winsize size_asked;
extern std::atomic<bool> size_was_asked;
extern ControlString size_back_string;

extern struct termios shell_modes;
extern struct termios program_modes;
extern std::atomic<bool> taken;
extern std::atomic<bool> given_back;

// Standard error while the terminal is taken: the terminal's own, and the file that holds
// what is written meanwhile.
extern int real_stderr;
extern int held_stderr;

// Written by the handlers to wake a program waiting on the terminal.
extern int wake_pipe[2];
extern volatile sig_atomic_t resize_seen;
extern volatile sig_atomic_t resume_seen;

void write_all(int fd, const char* text, std::size_t length);
void write_control(const ControlString& control);
// The terminal still has the size that the program asked for.
bool size_is_ours();
void wake_program();
// Sends standard error to the holding file.
void hold_stderr();
// Sends standard error to the terminal again, with whatever was held back.
void release_stderr();
// Modes, colours, cursor and keypad back, the cursor at the exit position, standard error
// released. Safe in a signal handler. A stop (`ending` false) keeps the size the program
// asked for: the program wants it again when it continues.
void give_back(bool ending = true);

// Appends `text` to `control` without its padding ("$<5>"), which only putp understands.
void append_control(ControlString& control, const char* text);

// The handlers of the signals that end, stop, continue and resize the program.
void install_handlers();
void remove_handlers();

} // namespace platform::host::terminal::handoff
