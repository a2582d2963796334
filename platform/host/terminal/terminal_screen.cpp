#include "terminal_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal_handoff.h"
#include "text_look.h"

namespace platform::host::terminal {

using handoff::append_control;
using handoff::ControlString;

const char* capability(const char* name) {
    char* value = tigetstr(name);
    // (char*)-1 is what tigetstr gives for a name that is no string capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Sends a control string now. The library writes its own output at the end of each update,
// while putp goes through standard output's buffer: flushing it keeps the order.
void emit(const char* text) {
    if (text == nullptr) return;
    putp(text);
    std::fflush(stdout);
}

bool direct_colour_terminal() {
    const char* colour_term = std::getenv("COLORTERM");
    if (colour_term != nullptr &&
        (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0))
        return true;
    return tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0;
}

namespace {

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

class NcursesOutput final : public ScreenOutput {
  public:
    void start(bool colour, bool direct) override {
        colour_ = colour;
        direct_ = colour && direct;
        palette_size_ = COLORS >= 256 ? 256 : COLORS >= 16 ? 16 : 8;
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
            const PaletteColours colours =
                palette_colours(look.foreground, look.background, palette_size_);
            if (colours.bold) attributes |= A_BOLD;
            if (colour_) pair = alloc_pair(colours.foreground, colours.background);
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
    void forget_cursor() override { cursor_known_ = false; }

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
        handoff::ControlString control;
        handoff::append_control(control, text);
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
    int palette_size_ = 8;
    const char* cursor_style_ = nullptr;
    bool cursor_known_ = false;
    CursorLook cursor_ = CursorLook::hidden;
};

// The terminal's bytes, read in blocks as they come (a paste of megabytes is a read for
// every few thousand bytes, where the library reads one byte a call) and taken apart as
// the library would: a sequence that the description binds to a key is that key, the
// longest that matches, waiting up to the escape delay for the rest of one that has begun;
// any other byte starts a character, in UTF-8 (a byte that is none stands for itself, as
// an eight-bit Alt key). The library's tables of the terminal's keys decide (key_defined).
class NcursesInput final : public ScreenInput {
  public:
    void start() override {
        // The library's table of the keys, which key_defined reads, is made for a window
        // with the keypad on.
        pad_ = newpad(1, 1);
        keypad(pad_, TRUE);
        started_ = true;
    }

    bool next(TerminalInput& input) override {
        if (!started_) return false;
        if (held() == 0 && !read_more(0)) return false;
        if (const std::size_t length = key_length(input); length > 0) {
            take(length);
            return true;
        }
        input.is_key = false;
        input.value = take_character();
        return true;
    }

  private:
    std::size_t held() const { return bytes_.size() - at_; }
    unsigned char byte(std::size_t k) const { return static_cast<unsigned char>(bytes_[at_ + k]); }
    void take(std::size_t count) {
        at_ += count;
        if (at_ == bytes_.size()) {
            bytes_.clear();
            at_ = 0;
        }
    }

    // Reads what the terminal has, waiting up to `timeout_ms` for it; false when nothing
    // came.
    bool read_more(int timeout_ms) {
        pollfd ready{handoff::tty_in, POLLIN, 0};
        int polled = 0;
        do {
            polled = poll(&ready, 1, timeout_ms);
        } while (polled < 0 && errno == EINTR);
        if (polled <= 0 || (ready.revents & POLLIN) == 0) return false;
        char block[4'096];
        ssize_t got = 0;
        do {
            got = read(handoff::tty_in, block, sizeof block);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        bytes_.erase(0, at_);
        at_ = 0;
        bytes_.append(block, static_cast<std::size_t>(got));
        return true;
    }

    // The length of the longest key sequence that the held bytes begin with, waiting for
    // the rest of one that has begun; 0 when they begin with none. Sets `input` to the key.
    std::size_t key_length(TerminalInput& input) {
        char sequence[max_sequence_bytes + 1] = {};
        std::size_t found = 0;
        for (std::size_t length = 1; length <= max_sequence_bytes; ++length) {
            if (length > held() && !read_more(get_escdelay())) break;
            sequence[length - 1] = static_cast<char>(byte(length - 1));
            if (sequence[length - 1] == '\0') break; // no key's sequence holds one
            const int code = key_defined(sequence);
            if (code > 0) {
                found = length;
                input.is_key = true;
                input.value = static_cast<std::uint32_t>(code);
            }
            if (code == 0) break;
        }
        return found;
    }

    // The character that the held bytes begin with, taken from them: a UTF-8 sequence
    // (waiting briefly for its last bytes), or one byte.
    std::uint32_t take_character() {
        const unsigned char lead = byte(0);
        const std::size_t length = lead >= 0xF0 && lead < 0xF8   ? 4
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                                                 : 1;
        while (held() < length && read_more(get_escdelay())) {}
        std::uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = k < held() ? byte(k) : 0;
            if ((next & 0xC0) != 0x80) {
                // Not UTF-8 after all: the lead byte alone.
                take(1);
                return lead;
            }
            value = value << 6 | (next & 0x3Fu);
        }
        take(length);
        return value;
    }

    // No key's sequence is longer: past this the bytes are characters.
    static constexpr std::size_t max_sequence_bytes = 32;

    WINDOW* pad_ = nullptr;
    bool started_ = false;
    std::string bytes_; // read from the terminal; given out from at_ on
    std::size_t at_ = 0;
};

NcursesOutput output;
NcursesInput input;

} // namespace

ScreenOutput& ncurses_output() {
    return output;
}
ScreenInput& ncurses_input() {
    return input;
}

} // namespace platform::host::terminal
