#include "terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <curses.h>

#include "pc.h"
#include "terminal_handoff.h"
#include "terminal_kind.h"
#include "terminal_screen.h"

namespace platform::host::terminal {

namespace {

using namespace handoff;

// ---- The program's side ----------------------------------------------------------------

int exit_row = 0;

// The cursor at the start of `exit_row`, or at the bottom row and one line further, so that
// the terminal scrolls; then the rest of the screen blanked in its default colours.
void prepare_exit_position() {
    const char* address = capability("cup");
    const int spare = 1 - exit_position_index.load();
    ControlString& position = exit_positions[spare];
    position = ControlString{};
    const int bottom = LINES > 0 ? LINES - 1 : 0;
    if (address != nullptr)
        append_control(position, tiparm(address, std::min(exit_row, bottom), 0));
    if (exit_row > bottom) append_control(position, "\r\n");
    append_control(position, capability("ed"));
    exit_position_index.store(spare);
}

bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

ScreenOutput& output = ncurses_output();
ScreenInput& input = ncurses_input();

// Application-keypad sequences (SS3 and a letter) that the terminal's description gives to a
// key of the library: some descriptions name other keys so (Home for keypad 1), and some
// keys they leave out. Without a definition they reach the key decoder, which reads the
// sequence itself.
void forget_keypad_definitions() {
    for (const char letter : std::string_view("jklmnopqrstuvwxyMX")) {
        const char sequence[] = {'\033', 'O', letter, '\0'};
        if (key_defined(sequence) > 0) define_key(sequence, 0);
    }
}

// What the terminal answers to `questions` (the questions of terminal_kind.h), with the last
// one added, for what the program must ask it: whether it keeps colours by their levels
// (the terminals that do without saying so: xterm, kitty), and the cursor's style as the
// user has it. Asked only where the answer can come from the terminal itself: screen passes
// the questions on to the terminal around it, which would answer for a program that cannot
// show what it says, and the Linux console would print them; "" there. Whatever else arrives
// meanwhile (a key typed in these first moments) goes with the answer.
std::string terminal_answers(std::string questions) {
    const char* type = std::getenv("TERM");
    if (questions.empty() || type == nullptr || std::strncmp(type, "screen", 6) == 0 ||
        std::strcmp(type, "linux") == 0)
        return "";
    questions += last_question;
    std::fflush(stdout);
    write_all(tty_out, questions.data(), questions.size());
    // A terminal answers at once; past this it is taken for one that says nothing.
    constexpr auto time_limit = std::chrono::milliseconds(300);
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    std::string answer;
    while (!direct_colour_answer_complete(answer) && answer.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{tty_in, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        char bytes[256];
        const ssize_t got = read(tty_in, bytes, sizeof bytes);
        if (got > 0)
            answer.append(bytes, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    return answer;
}

// The control string that gives the cursor back its style: the one the terminal said the
// user had; for VTE (GNOME Terminal and the rest), which does not say, DECSCUSR 0, its
// profile's own; else the description's Se. Where the description names no Ss, the program
// never changed the style (shapes go through Ss), and Se is all there is.
std::string cursor_style_back(int style_found) {
    const char* set_style = capability("Ss");
    if (set_style != nullptr && style_found >= 0) return tiparm(set_style, style_found);
    const char* vte = std::getenv("VTE_VERSION");
    if (set_style != nullptr && vte != nullptr && *vte != '\0') return tiparm(set_style, 0);
    const char* reset_style = capability("Se");
    return reset_style != nullptr ? reset_style : "";
}

void give_back_on_exit() {
    terminal_give_back();
}

// ---- Taking the terminal, step by step -------------------------------------------------

// The glyphs of the PC need a Unicode terminal; today's terminals are, whatever the locale
// says.
void choose_unicode_locale() {
    std::setlocale(LC_CTYPE, "");
    if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The library's screen on the terminal, or nullptr with `problem` said when the terminal's
// type is unknown or it cannot place its cursor; the handlers are removed again then.
SCREEN* open_screen(std::string& problem) {
    // The size is the terminal's own, whatever LINES and COLUMNS in the environment say.
    use_tioctl(TRUE);
    SCREEN* screen = terminal_type_known(tty_out) ? newterm(nullptr, stdout, stdin) : nullptr;
    if (screen == nullptr) {
        remove_handlers();
        const char* type = std::getenv("TERM");
        problem =
            std::string("cannot use the terminal type ") + (type != nullptr ? type : "(none)");
        return nullptr;
    }
    if (capability("cup") == nullptr) {
        endwin();
        delscreen(screen);
        tcsetattr(tty_in, TCSADRAIN, &shell_modes);
        remove_handlers();
        problem = "the terminal cannot place its cursor";
        return nullptr;
    }
    return screen;
}

// Keys one by one, unechoed, every control key a key; the program's modes kept for its
// return from a hand-off.
void set_program_modes() {
    cbreak();
    noecho();
    nonl();
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    struct termios modes {};
    tcgetattr(tty_in, &modes);
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
    tcsetattr(tty_in, TCSADRAIN, &modes);
    def_prog_mode();
    tcgetattr(tty_in, &program_modes);
    set_escdelay(20);
    // Every update goes out whole, also while keys are coming in: the screen must be current
    // before the program speaks.
    typeahead(-1);
}

// Starts the screen's output and input, in colour where the page is and the terminal has
// it; returns the terminal's answers to the program's questions.
std::string start_output_and_input(bool colour) {
    if (colour) start_color();
    const bool ask_colour = colour && !direct_colour_terminal();
    std::string questions;
    if (ask_colour) questions += direct_colour_question;
    if (capability("Ss") != nullptr) questions += cursor_style_question;
    std::string answers = terminal_answers(questions);
    output.start(colour, colour && (!ask_colour || direct_colour_answer_says_yes(answers)));
    input.start();
    forget_keypad_definitions();
    return answers;
}

// The library switches to the terminal's alternate screen with its first update; going back
// at once keeps the program on the terminal's own screen, where what it leaves at the end
// stays.
void stay_on_own_screen() {
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    emit(capability("rmcup"));
    clearok(curscr, TRUE);
}

// What gives the terminal back its attributes, colours, cursor and keypad, and what takes
// the keypad again on a resume.
void prepare_give_back(bool colour, const std::string& answers) {
    const char* reset_attributes = capability("sgr0");
    append_control(give_back_string, reset_attributes);
    // SGR 0 itself, on an ANSI terminal: some descriptions' sgr0 also switch character sets.
    if (reset_attributes != nullptr && std::strstr(reset_attributes, "\033[") != nullptr)
        append_control(give_back_string, "\033[0m");
    if (colour) append_control(give_back_string, capability("op"));
    append_control(give_back_string, capability("cnorm"));
    append_control(give_back_string, cursor_style_back(cursor_style_answer(answers)).c_str());
    append_control(give_back_string, capability("rmkx"));
    append_control(resume_string, capability("smkx"));
}

// The pipe that wakes the program's waits from a signal handler; none where it cannot be
// made.
void open_wake_pipe() {
    if (pipe(wake_pipe) != 0) return;
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

// What goes to a standard error that is the terminal is held in a file while the program
// has the screen; where no file can be made, it goes to the terminal as it is.
void hold_stderr_on_terminal() {
    if (!isatty(STDERR_FILENO)) return;
    std::FILE* hold = std::tmpfile();
    if (hold == nullptr) return;
    held_stderr = fileno(hold);
    real_stderr = dup(STDERR_FILENO);
    if (real_stderr < 0) {
        held_stderr = -1;
        return;
    }
    fcntl(real_stderr, F_SETFD, FD_CLOEXEC);
    hold_stderr();
}

} // namespace

bool terminal_take(std::string& problem) {
    if (taken.load()) return true;
    if (!isatty(tty_in) || !isatty(tty_out)) {
        problem = "the interactive mode needs a terminal on standard input and output";
        return false;
    }
    choose_unicode_locale();
    if (tcgetattr(tty_in, &shell_modes) != 0) {
        problem = "cannot read the terminal's modes";
        return false;
    }
    // Ours, before the library's: it installs its own only where none is.
    install_handlers();
    if (open_screen(problem) == nullptr) return false;
    set_program_modes();
    const bool colour = terminal_video_mode() == video_mode_colour80 && has_colors();
    const std::string answers = start_output_and_input(colour);
    stay_on_own_screen();
    prepare_give_back(colour, answers);
    prepare_exit_position();
    open_wake_pipe();
    hold_stderr_on_terminal();
    taken.store(true);
    std::atexit(give_back_on_exit);
    return true;
}

bool terminal_taken() {
    return taken.load() && !given_back.load();
}

void terminal_give_back() {
    if (!terminal_taken()) return;
    std::fflush(stdout);
    give_back();
}

void terminal_set_exit_row(int row) {
    if (!taken.load() || row == exit_row) return;
    exit_row = row;
    prepare_exit_position();
}

void terminal_ask_for_size(int rows, int columns) {
    if (!taken.load() || size_was_asked.load()) return;
    struct winsize found {};
    if (ioctl(tty_out, TIOCGWINSZ, &found) != 0 || found.ws_row == 0 || found.ws_col == 0) return;
    if (found.ws_row >= rows && found.ws_col >= columns) return;
    size_found = found;
    size_asked = found;
    size_asked.ws_row = static_cast<unsigned short>(std::max<int>(found.ws_row, rows));
    size_asked.ws_col = static_cast<unsigned short>(std::max<int>(found.ws_col, columns));
    char text[64];
    std::snprintf(text, sizeof text, "\033[8;%u;%ut", static_cast<unsigned>(size_found.ws_row),
                  static_cast<unsigned>(size_found.ws_col));
    append_control(size_back_string, text);
    size_was_asked.store(true);
    std::snprintf(text, sizeof text, "\033[8;%u;%ut", static_cast<unsigned>(size_asked.ws_row),
                  static_cast<unsigned>(size_asked.ws_col));
    write_all(tty_out, text, std::strlen(text));
    // A terminal that honours the request answers with a new size at once; one that does
    // not leaves the program waiting only this long.
    for (int waited_ms = 0; waited_ms < 500 && !resize_seen; waited_ms += 50) terminal_wait(50);
}

bool terminal_ask_for_old_size() {
    if (!terminal_taken() || !size_is_ours()) return false;
    write_control(size_back_string);
    // Asked for: the way out does not ask again.
    size_was_asked.store(false);
    for (int waited_ms = 0; waited_ms < 500 && !resize_seen; waited_ms += 50) terminal_wait(50);
    return resize_seen != 0;
}

TerminalSize terminal_size() {
    return {LINES, COLS};
}
TerminalOutput& terminal_output() {
    return output;
}
InputSource& terminal_input() {
    return input;
}

void terminal_bind_keys(KeyDecoder& decoder) {
    // xterm's names for the modified editing keys; the digit is one more than the modifiers.
    struct Named {
        const char* name;
        PcKey key;
    };
    constexpr Named names[] = {
        {"kUP", PcKey::up},       {"kDN", PcKey::down},       {"kLFT", PcKey::left},
        {"kRIT", PcKey::right},   {"kHOM", PcKey::home},      {"kEND", PcKey::end},
        {"kPRV", PcKey::page_up}, {"kNXT", PcKey::page_down}, {"kIC", PcKey::insert},
        {"kDC", PcKey::del},
    };
    for (const Named& named : names) {
        for (unsigned modifiers = 1; modifiers <= 7; ++modifiers) {
            char name[8];
            std::snprintf(name, sizeof name, "%s%u", named.name, modifiers + 1);
            const char* sequence = capability(name);
            if (sequence == nullptr) continue;
            const int code = key_defined(sequence);
            if (code > 0) decoder.bind(code, named.key, modifiers);
        }
    }
}

TerminalEvents terminal_take_events() {
    TerminalEvents events;
    if (resume_seen) {
        resume_seen = 0;
        events.resumed = true;
        output.forget_cursor();
    }
    if (resize_seen) {
        resize_seen = 0;
        events.resized = true;
        struct winsize size {};
        if (ioctl(tty_out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            resizeterm(size.ws_row, size.ws_col);
        prepare_exit_position();
    }
    return events;
}

namespace {

// A terminal that hung up: nobody sees or types any more, so the program ends as a hangup
// ends it, rather than spin on input that never comes. The hangup itself may come later (a
// shell between the terminal and the program passes it on only as it ends) or never (it is
// ignored): the signal goes through the handlers in place for it, which finish a WAV file's
// header and give the terminal back before its default action. One ignored from the start
// has no handler; then only the default action is left.
void end_if_lost(const pollfd& terminal) {
    if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) == 0 &&
        ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN))
        raise(SIGHUP);
    give_back();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
}

} // namespace

void terminal_wait(int timeout_ms) {
    pollfd fds[2] = {{tty_in, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    end_if_lost(fds[0]);
    if (wake_pipe[0] >= 0 && (fds[1].revents & POLLIN) != 0) {
        char drained[16];
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {}
    }
}

int terminal_input_fd() {
    return tty_in;
}

bool terminal_input_ready() {
    pollfd fd{tty_in, POLLIN, 0};
    const bool ready = poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    end_if_lost(fd);
    return ready;
}

} // namespace platform::host::terminal
