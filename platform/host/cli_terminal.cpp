/*
 * Lets a command-line program notice typed keys without echo or a wait for Enter, and gives the
 * terminal its old modes back. Opening saves the modes, hooks the signals and then quiets the
 * terminal; give_back and the handlers for ending and stopping undo that through the shared
 * saved_modes and modes_changed.
 */
#include "cli_terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "keyboard.h"

namespace {

struct termios saved_modes {};
volatile sig_atomic_t modes_changed = 0;

bool in_foreground() {
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Starts from saved_modes, not the current modes, so a repeat after SIGCONT gives the same result;
// saved_modes must be filled first.
void quiet_modes() {
    if (!in_foreground()) return;
    struct termios quiet = saved_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    // TCSANOW: whatever was typed stays in the input queue.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0) modes_changed = 1;
}

void restore_modes() {
    if (modes_changed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        modes_changed = 0;
    }
}

void on_fatal_signal(int signal_number) {
    restore_modes();
    // With the default action back, the raised signal ends the process as that signal would, which
    // its parent can see.
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop(int) {
    restore_modes();
    std::signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void on_continue(int) {
    // on_stop left SIGTSTP at its default, so the handler goes in again for the next stop.
    std::signal(SIGTSTP, on_stop);
    quiet_modes();
}

class TypedAhead final : public KeySource {
  public:
    void wait_for_input(int timeout_ms) override {
        if (!in_foreground()) {
            // With no descriptors poll only sleeps, so waiting typed input cannot cut a background
            // wait short.
            poll(nullptr, 0, timeout_ms);
            return;
        }
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        poll(&fd, 1, timeout_ms);
    }
    bool input_pending() override {
        // Only the foreground job's keys are meant for it; a background run hears none.
        if (!in_foreground()) return false;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    }
    void give_back() override { restore_modes(); }
};

class NoKeys final : public KeySource {
  public:
    void wait_for_input(int timeout_ms) override { poll(nullptr, 0, timeout_ms); }
};

TypedAhead typed_ahead;
NoKeys no_keys;

} // namespace

KeySource* open_cli_terminal() {
    if (!isatty(STDIN_FILENO)) return &no_keys;
    // Without saved modes, nothing is changed or hooked.
    if (!in_foreground() || tcgetattr(STDIN_FILENO, &saved_modes) != 0) return &typed_ahead;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal_number, on_fatal_signal);
    std::signal(SIGTSTP, on_stop);
    std::signal(SIGCONT, on_continue);
    quiet_modes();
    return &typed_ahead;
}
