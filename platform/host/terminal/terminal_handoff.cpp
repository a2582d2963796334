// Giving the terminal back, on the program's way out and in the signal handlers that end or
// stop it: everything here is plain data prepared beforehand and calls that are safe in a
// signal handler.
#include "terminal_handoff.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::host::terminal::handoff {

// Written, in this order, when the terminal is given back: attributes off, colours back,
// cursor visible in the terminal's default shape, keypad back in its normal mode.
ControlString give_back_string;
ControlString resume_string;
ControlString exit_positions[2];
std::atomic<int> exit_position_index{0};

struct winsize size_found {};
struct winsize size_asked {};
std::atomic<bool> size_was_asked{false};
ControlString size_back_string;

struct termios shell_modes {};
struct termios program_modes {};
std::atomic<bool> taken{false};
std::atomic<bool> given_back{false};

int real_stderr = -1;
int held_stderr = -1;

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resize_seen = 0;
volatile sig_atomic_t resume_seen = 0;

void write_all(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void write_control(const ControlString& control) {
    write_all(tty_out, control.text, control.length);
}

void wake_program() {
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
}

void hold_stderr() {
    if (held_stderr < 0) return;
    ftruncate(held_stderr, 0);
    lseek(held_stderr, 0, SEEK_SET);
    dup2(held_stderr, STDERR_FILENO);
}

void release_stderr() {
    if (held_stderr < 0) return;
    dup2(real_stderr, STDERR_FILENO);
    lseek(held_stderr, 0, SEEK_SET);
    char buffer[512];
    for (;;) {
        const ssize_t got = read(held_stderr, buffer, sizeof buffer);
        if (got <= 0) break;
        write_all(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
    }
}

bool size_is_ours() {
    if (!size_was_asked.load()) return false;
    struct winsize now {};
    return ioctl(tty_out, TIOCGWINSZ, &now) == 0 && now.ws_row == size_asked.ws_row &&
           now.ws_col == size_asked.ws_col;
}

void give_back(bool ending) {
    if (!taken.load() || given_back.exchange(true)) return;
    write_control(give_back_string);
    write_control(exit_positions[exit_position_index.load()]);
    if (ending && size_is_ours()) write_control(size_back_string);
    tcsetattr(tty_in, TCSANOW, &shell_modes);
    release_stderr();
}

static void on_ending_signal(int signal_number) {
    give_back();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void on_stop(int) {
    const int saved_errno = errno;
    give_back(false);
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    raise(SIGTSTP);
    // Continued.
    signal(SIGTSTP, on_stop);
    if (given_back.load()) {
        tcsetattr(tty_in, TCSANOW, &program_modes);
        write_control(resume_string);
        hold_stderr();
        given_back.store(false);
    }
    resume_seen = 1;
    resize_seen = 1;
    wake_program();
    errno = saved_errno;
}

// Continued after any stop, also one the program did not see coming (SIGSTOP): the shell
// has had the terminal meanwhile and put its own modes back.
static void on_continue(int) {
    const int saved_errno = errno;
    if (taken.load() && !given_back.load()) {
        tcsetattr(tty_in, TCSANOW, &program_modes);
        write_control(resume_string);
    }
    resume_seen = 1;
    resize_seen = 1;
    wake_program();
    errno = saved_errno;
}

static void on_resize(int) {
    const int saved_errno = errno;
    resize_seen = 1;
    wake_program();
    errno = saved_errno;
}

static constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                         SIGBUS, SIGFPE,  SIGILL, SIGABRT};

static bool ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install_handlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_ending_signal;
    // A signal ignored from the start (nohup, a background job) stays ignored.
    for (int signal_number : ending_signals)
        if (!ignored(signal_number)) sigaction(signal_number, &action, nullptr);
    action.sa_handler = on_stop;
    sigaction(SIGTSTP, &action, nullptr);
    action.sa_flags = SA_RESTART;
    action.sa_handler = on_continue;
    sigaction(SIGCONT, &action, nullptr);
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
}

void remove_handlers() {
    for (int signal_number : ending_signals)
        if (!ignored(signal_number)) signal(signal_number, SIG_DFL);
    for (int signal_number : {SIGTSTP, SIGCONT, SIGWINCH}) signal(signal_number, SIG_DFL);
}

void append_control(ControlString& control, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (control.length + 1 >= sizeof control.text) return;
        control.text[control.length++] = *p;
    }
}

} // namespace platform::host::terminal::handoff
