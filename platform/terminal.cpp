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
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <curses.h>

#include "bios_data.h"

namespace {

// ---- What the signal handlers use: plain data, prepared beforehand -----------------------

constexpr int tty_in = STDIN_FILENO;
constexpr int tty_out = STDOUT_FILENO;

// A terminal control string, ready to be written with write(2).
struct ControlString {
    char text[128] = {};
    std::size_t length = 0;
};

// Written, in this order, when the terminal is given back: attributes off, colours back,
// cursor visible in the terminal's default shape, keypad back in its normal mode.
ControlString give_back_string;
// Written when the program continues after a stop: the keypad's mode again.
ControlString resume_string;
// Where the cursor goes, with the terminal's default colours: the start of the row below
// what the program drew, scrolling when that row is past the bottom, and everything from
// there down blanked. Two of them, so that a handler always finds a whole one while the
// program's thread prepares the other.
ControlString exit_positions[2];
std::atomic<int> exit_position_index{0};

// The size the terminal had before the program asked it to grow, and the size asked for:
// when the terminal has that size on the way out, it is asked for its own size back.
struct winsize size_found {};
struct winsize size_asked {};
std::atomic<bool> size_was_asked{false};
ControlString size_back_string;

struct termios shell_modes {};
struct termios program_modes {};
std::atomic<bool> taken{false};
std::atomic<bool> given_back{false};

// Standard error while the terminal is taken: the terminal's own, and the file that holds
// what is written meanwhile.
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

// Sends standard error to the terminal again, with whatever was held back.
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

// The terminal still has the size that the program asked for.
bool size_is_ours() {
    if (!size_was_asked.load()) return false;
    struct winsize now {};
    return ioctl(tty_out, TIOCGWINSZ, &now) == 0 && now.ws_row == size_asked.ws_row &&
           now.ws_col == size_asked.ws_col;
}

// Everything here is safe in a signal handler. A stop keeps the size the program asked for:
// the program wants it again when it continues.
void give_back(bool ending = true) {
    if (!taken.load() || given_back.exchange(true)) return;
    write_control(give_back_string);
    write_control(exit_positions[exit_position_index.load()]);
    if (ending && size_is_ours()) write_control(size_back_string);
    tcsetattr(tty_in, TCSANOW, &shell_modes);
    release_stderr();
}

void on_ending_signal(int signal_number) {
    give_back();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop(int) {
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
void on_continue(int) {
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

void on_resize(int) {
    const int saved_errno = errno;
    resize_seen = 1;
    wake_program();
    errno = saved_errno;
}

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};

bool ignored(int signal_number) {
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

// ---- The program's side ----------------------------------------------------------------

// A capability of the terminal's description, or nullptr when it has none.
const char* capability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Sends a control string now. The library writes its own output at the end of each update,
// while putp goes through standard output's buffer: flushing it keeps the order.
void emit(const char* text) {
    if (text == nullptr) return;
    putp(text);
    std::fflush(stdout);
}

// Appends `text` without its padding ("$<5>"), which only putp understands.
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

// The terminal shows colours by their red, green and blue levels: the emulator says so in
// COLORTERM, or the terminal's description has the RGB or Tc flag.
bool direct_colour_terminal() {
    const char* colour_term = std::getenv("COLORTERM");
    if (colour_term != nullptr &&
        (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0))
        return true;
    return tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0;
}

void append_utf8(std::string& text, char32_t glyph) {
    const auto value = static_cast<std::uint32_t>(glyph);
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xC0 | value >> 6);
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | value >> 12);
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | value >> 18);
        text += static_cast<char>(0x80 | (value >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// The SGR sequence that gives a cell its look, from the terminal's defaults: the PC's own
// shades by their levels (38;2 and 48;2), or the monochrome looks' attributes.
std::string direct_look(const CellLook& look) {
    std::string text = "\033[0";
    if (look.colour) {
        const Rgb foreground = pc_rgb(look.foreground);
        const Rgb background = pc_rgb(look.background);
        char levels[48];
        std::snprintf(levels, sizeof levels, ";38;2;%d;%d;%d;48;2;%d;%d;%d", foreground.red,
                      foreground.green, foreground.blue, background.red, background.green,
                      background.blue);
        text += levels;
    } else {
        if (look.intense) text += ";1";
        if (look.underline) text += ";4";
        if (look.reverse) text += ";7";
    }
    return text + "m";
}

class NcursesOutput final : public TerminalOutput {
  public:
    void start(bool colour, bool direct) {
        colour_ = colour;
        direct_ = colour && direct;
        sixteen_colours_ = colour && COLORS >= 16;
        cube_colours_ = colour && COLORS >= 256;
        cursor_style_ = capability("Ss");
        address_ = capability("cup");
    }

    void put_cell(int row, int column, char32_t glyph, const CellLook& look) override {
        if (direct_) {
            put_direct(row, column, look.invisible ? U' ' : glyph, look);
            return;
        }
        attr_t attributes = A_NORMAL;
        int pair = 0;
        if (look.colour) {
            const int foreground_code = static_cast<int>(look.foreground);
            const int background_code = static_cast<int>(look.background);
            const bool bright_foreground = (foreground_code & 8) != 0;
            const bool bright_background = (background_code & 8) != 0;
            int foreground = ansi_hue(look.foreground);
            int background = ansi_hue(look.background);
            if (cube_colours_) {
                foreground = cube_colour(look.foreground);
                background = cube_colour(look.background);
            } else if (sixteen_colours_) {
                foreground += bright_foreground ? 8 : 0;
                background += bright_background ? 8 : 0;
            } else if (bright_foreground) {
                attributes |= A_BOLD; // eight colours: bold is the bright half
            }
            if (colour_) pair = alloc_pair(foreground, background);
            if (pair < 0) pair = 0;
        } else {
            if (look.intense) attributes |= A_BOLD;
            if (look.underline) attributes |= A_UNDERLINE;
            if (look.reverse) attributes |= A_REVERSE;
        }
        wchar_t text[2] = {look.invisible ? L' ' : static_cast<wchar_t>(glyph), L'\0'};
        cchar_t cell;
        setcchar(&cell, text, attributes, 0, &pair);
        mvwadd_wch(stdscr, row, column, &cell);
    }

    void show_cursor(CursorLook look, int row, int column) override {
        if (direct_) {
            // The library never moves the cursor: it does not know where the cells left it.
            leaveok(stdscr, TRUE);
            if (look != CursorLook::hidden) send(tiparm(address_, row, column));
        } else if (look == CursorLook::hidden) {
            leaveok(stdscr, TRUE);
        } else {
            leaveok(stdscr, FALSE);
            wmove(stdscr, row, column);
        }
        if (cursor_known_ && look == cursor_) return;
        if (look == CursorLook::hidden) {
            send(capability("civis"));
        } else if (cursor_style_ != nullptr) {
            // DECSCUSR: 1 a blinking block, 3 a blinking underline, as a PC's cursor blinks.
            send(tiparm(cursor_style_, look == CursorLook::block ? 1 : 3));
            send(capability("cnorm"));
        } else if (look == CursorLook::block && capability("cvvis") != nullptr) {
            send(capability("cnorm"));
            send(capability("cvvis"));
        } else {
            send(capability("cnorm"));
        }
        cursor_ = look;
        cursor_known_ = true;
    }

    int show_notice(const std::string& text) override {
        if (direct_)
            blank_direct();
        else
            werase(stdscr);
        wattrset(stdscr, A_NORMAL);
        const std::size_t width = COLS > 1 ? static_cast<std::size_t>(COLS) : 1;
        int row = 0;
        std::size_t line_start = 0;
        while (line_start <= text.size() && row < LINES) {
            std::size_t line_end = text.find('\n', line_start);
            if (line_end == std::string::npos) line_end = text.size();
            std::size_t start = line_start;
            while (start < line_end && row < LINES) {
                std::size_t end = std::min(start + width, line_end);
                if (end < line_end) {
                    const std::size_t space = text.rfind(' ', end);
                    if (space != std::string::npos && space > start) end = space;
                }
                if (direct_) {
                    append_text(tiparm(address_, row++, 0));
                    pending_.append(text, start, end - start);
                } else {
                    mvwaddnstr(stdscr, row++, 0, text.c_str() + start,
                               static_cast<int>(end - start));
                }
                start = end;
                while (start < line_end && text[start] == ' ') ++start;
            }
            line_start = line_end + 1;
        }
        return row;
    }

    void blank() override {
        if (direct_) {
            blank_direct();
            return;
        }
        werase(stdscr);
        clearok(curscr, TRUE);
    }

    void flush() override {
        if (!direct_) {
            wnoutrefresh(stdscr);
            doupdate();
            return;
        }
        if (pending_.empty()) return;
        if (look_known_) pending_ += "\033[0m";
        std::fwrite(pending_.data(), 1, pending_.size(), stdout);
        std::fflush(stdout);
        pending_.clear();
        look_known_ = false;
        next_row_ = -1;
    }

    // After a stop the terminal's cursor is in its normal state again.
    void forget_cursor() { cursor_known_ = false; }

  private:
    // With direct colour the program writes the screen itself: the cells (only those the
    // presenter names) placed and coloured by its own control sequences, the notice and the
    // blanking too, so that the library, which would not know where the cursor went, writes
    // nothing after the start. It still reads the terminal's description and the keys.
    void blank_direct() {
        pending_ += "\033[0m";
        const char* clear = capability("clear");
        if (clear != nullptr) {
            append_text(clear);
        } else {
            append_text(tiparm(address_, 0, 0));
            append_text(capability("ed"));
        }
        look_known_ = false;
        next_row_ = -1;
    }

    void put_direct(int row, int column, char32_t glyph, const CellLook& look) {
        if (row != next_row_ || column != next_column_) append_text(tiparm(address_, row, column));
        if (!look_known_ || look != look_) {
            pending_ += direct_look(look);
            look_ = look;
            look_known_ = true;
        }
        append_utf8(pending_, glyph);
        next_row_ = row;
        next_column_ = column + 1;
    }

    void append_text(const char* text) {
        if (text == nullptr) return;
        ControlString control;
        append_control(control, text);
        pending_.append(control.text, control.length);
    }

    // A control string now, or with direct colour in order after the cells.
    void send(const char* text) {
        if (direct_)
            append_text(text);
        else
            emit(text);
    }

    bool colour_ = false;
    bool direct_ = false;
    const char* address_ = nullptr;
    std::string pending_;
    CellLook look_{};
    bool look_known_ = false;
    int next_row_ = -1;
    int next_column_ = 0;
    bool sixteen_colours_ = false;
    bool cube_colours_ = false; // the fixed colour cube, which themes leave alone
    const char* cursor_style_ = nullptr;
    bool cursor_known_ = false;
    CursorLook cursor_ = CursorLook::hidden;
};

class NcursesInput final : public InputSource {
  public:
    void start() {
        pad_ = newpad(1, 1);
        keypad(pad_, TRUE);
        nodelay(pad_, TRUE);
    }

    bool next(TerminalInput& input) override {
        if (pad_ == nullptr) return false;
        for (;;) {
            wint_t value = 0;
            const int kind = wget_wch(pad_, &value);
            if (kind == ERR) return false;
            // A new size is no key; the signal handler has seen it.
            if (kind == KEY_CODE_YES && value == KEY_RESIZE) continue;
            input.is_key = kind == KEY_CODE_YES;
            input.value = static_cast<std::uint32_t>(value);
            return true;
        }
    }

  private:
    WINDOW* pad_ = nullptr; // a pad, so that reading never refreshes the screen
};

NcursesOutput output;
NcursesInput input;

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

void give_back_on_exit() {
    terminal_give_back();
}

} // namespace

bool terminal_take(std::string& problem) {
    if (taken.load()) return true;
    if (!isatty(tty_in) || !isatty(tty_out)) {
        problem = "the interactive mode needs a terminal on standard input and output";
        return false;
    }
    std::setlocale(LC_CTYPE, "");
    // The glyphs of the PC need a Unicode terminal; today's terminals are, whatever the
    // locale says.
    if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (tcgetattr(tty_in, &shell_modes) != 0) {
        problem = "cannot read the terminal's modes";
        return false;
    }
    // Ours, before the library's: it installs its own only where none is.
    install_handlers();
    // The size is the terminal's own, whatever LINES and COLUMNS in the environment say.
    use_tioctl(TRUE);
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        remove_handlers();
        const char* type = std::getenv("TERM");
        problem =
            std::string("cannot use the terminal type ") + (type != nullptr ? type : "(none)");
        return false;
    }
    if (capability("cup") == nullptr) {
        endwin();
        delscreen(screen);
        tcsetattr(tty_in, TCSADRAIN, &shell_modes);
        remove_handlers();
        problem = "the terminal cannot place its cursor";
        return false;
    }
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

    const bool colour = host_video_mode() == video_mode_colour80 && has_colors();
    if (colour) start_color();
    output.start(colour, direct_colour_terminal());
    input.start();
    forget_keypad_definitions();

    // The library switches to the terminal's alternate screen with its first update; going
    // back at once keeps the program on the terminal's own screen, where what it leaves at
    // the end stays.
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    emit(capability("rmcup"));
    clearok(curscr, TRUE);

    const char* reset_attributes = capability("sgr0");
    append_control(give_back_string, reset_attributes);
    // SGR 0 itself, on an ANSI terminal: some descriptions' sgr0 also switch character sets.
    if (reset_attributes != nullptr && std::strstr(reset_attributes, "\033[") != nullptr)
        append_control(give_back_string, "\033[0m");
    if (colour) append_control(give_back_string, capability("op"));
    append_control(give_back_string, capability("cnorm"));
    // The terminal's default cursor shape (DECSCUSR 0); some descriptions' Se is a steady
    // block instead.
    if (capability("Ss") != nullptr) append_control(give_back_string, "\033[0 q");
    append_control(give_back_string, capability("rmkx"));
    append_control(resume_string, capability("smkx"));
    prepare_exit_position();

    if (pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    if (isatty(STDERR_FILENO)) {
        std::FILE* hold = std::tmpfile();
        if (hold != nullptr) {
            held_stderr = fileno(hold);
            real_stderr = dup(STDERR_FILENO);
            if (real_stderr < 0) {
                held_stderr = -1;
            } else {
                fcntl(real_stderr, F_SETFD, FD_CLOEXEC);
                hold_stderr();
            }
        }
    }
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

// A terminal that hung up while its hangup signal is ignored: nobody sees or types any more,
// so the program ends as a hangup would end it, rather than spin on input that never comes.
void end_if_lost(const pollfd& terminal) {
    if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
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

bool terminal_input_ready() {
    pollfd fd{tty_in, POLLIN, 0};
    const bool ready = poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    end_if_lost(fd);
    return ready;
}
