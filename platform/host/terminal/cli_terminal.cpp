#include "cli_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "keyboard.h"

namespace platform::host::terminal {

namespace {

// The terminal whose keys the program hears: standard input, or the controlling terminal
// while standard input carries the tokens; -1 when there is none.
int terminal_fd = -1;
bool terminal_opened = false; // terminal_fd was opened here, not inherited
struct termios saved_modes {};
volatile sig_atomic_t modes_changed = 0;

bool in_foreground() {
    return terminal_fd >= 0 && tcgetpgrp(terminal_fd) == getpgrp();
}

void quiet_modes() {
    if (!in_foreground()) return;
    struct termios quiet = saved_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    // TCSANOW: whatever was typed stays in the input queue.
    if (tcsetattr(terminal_fd, TCSANOW, &quiet) == 0) modes_changed = 1;
}

void restore_modes() {
    if (modes_changed) {
        tcsetattr(terminal_fd, TCSANOW, &saved_modes);
        modes_changed = 0;
    }
}

void on_fatal_signal(int signal_number) {
    restore_modes();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop(int) {
    restore_modes();
    std::signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void on_continue(int) {
    std::signal(SIGTSTP, on_stop);
    quiet_modes();
}

class TypedAhead final : public bios::KeySource {
  public:
    TypedAhead() { shows_before_wait_ = false; }
    void wait_for_input(int timeout_ms) override {
        if (!in_foreground()) {
            poll(nullptr, 0, timeout_ms);
            return;
        }
        pollfd fd{terminal_fd, POLLIN, 0};
        poll(&fd, 1, timeout_ms);
    }
    bool input_pending() override {
        // Only the foreground job's keys are meant for it; a background run hears none.
        if (!in_foreground()) return false;
        pollfd fd{terminal_fd, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    }
    int input_fd() override { return in_foreground() ? terminal_fd : -1; }
    void give_back() override;
};

class NoKeys final : public bios::KeySource {
  public:
    NoKeys() { shows_before_wait_ = false; }
    void wait_for_input(int timeout_ms) override { poll(nullptr, 0, timeout_ms); }
};

TypedAhead typed_ahead;
NoKeys no_keys;

} // namespace

bios::KeySource* open_cli_terminal(bool tokens_from_input) {
    terminal_fd = -1;
    terminal_opened = false;
    if (isatty(STDIN_FILENO)) {
        terminal_fd = STDIN_FILENO;
    } else if (tokens_from_input) {
        // The tokens come through a pipe, but the user may still sit at the terminal that
        // started the pipeline: its keys end pauses as they would on a command line.
        terminal_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        terminal_opened = terminal_fd >= 0;
    }
    if (terminal_fd < 0) return &no_keys;
    if (!in_foreground() || tcgetattr(terminal_fd, &saved_modes) != 0) return &typed_ahead;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal_number, on_fatal_signal);
    std::signal(SIGTSTP, on_stop);
    std::signal(SIGCONT, on_continue);
    quiet_modes();
    return &typed_ahead;
}

void TypedAhead::give_back() {
    restore_modes();
    if (terminal_opened) close(terminal_fd);
    terminal_fd = -1;
    terminal_opened = false;
}

} // namespace platform::host::terminal
