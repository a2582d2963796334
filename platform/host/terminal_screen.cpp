/*
 * Draws cells, notices and the cursor through the curses library and reads its keys. The output's
 * start must run once the library knows the terminal's colours, since put_cell picks palette
 * entries by what start stored. Cells and notices change only stdscr until flush sends them,
 * whereas cursor shapes go straight to the terminal through emit. Input reads through a pad that
 * its own start makes, so next yields nothing before that.
 */
#include "terminal_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <curses.h>

#include "text_look.h"

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability; both become null, which emit ignores.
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

namespace {

class NcursesOutput final : public ScreenOutput {
  public:
    void start(bool colour) override {
        colour_ = colour;
        sixteen_colours_ = colour && COLORS >= 16;
        cube_colours_ = colour && COLORS >= 256;
        cursor_style_ = capability("Ss");
    }

    void put_cell(int row, int column, char32_t glyph, const CellLook& look) override {
        attr_t attributes = A_NORMAL;
        int pair = 0;
        if (look.colour) {
            const int foreground_code = static_cast<int>(look.foreground);
            const int background_code = static_cast<int>(look.background);
            // Bit 3 of a colour is its brightness, the low three bits its hue. Light cyan is 11:
            // hue 3 maps to entry 6, and 16 colours add 8 to make 14; with 8 colours it stays 6
            // and turns bold.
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
            // alloc_pair returns -1 when it cannot supply a pair; the cell is then drawn in pair
            // 0, the default colours.
            if (pair < 0) pair = 0;
        } else {
            if (look.intense) attributes |= A_BOLD;
            if (look.underline) attributes |= A_UNDERLINE;
            if (look.reverse) attributes |= A_REVERSE;
        }
        wchar_t text[2] = {look.invisible ? L' ' : static_cast<wchar_t>(glyph), L'\0'};
        cchar_t cell;
        // ncurses reads the last argument as a pointer to an int pair number, so pairs beyond the
        // short range of the fourth argument work.
        setcchar(&cell, text, attributes, 0, &pair);
        mvwadd_wch(stdscr, row, column, &cell);
    }

    void show_cursor(CursorLook look, int row, int column) override {
        // A visible cursor needs leaveok off and its position set even when its shape is
        // unchanged, so this comes before the early return below.
        if (look == CursorLook::hidden) {
            leaveok(stdscr, TRUE);
        } else {
            leaveok(stdscr, FALSE);
            wmove(stdscr, row, column);
        }
        if (cursor_known_ && look == cursor_) return;
        if (look == CursorLook::hidden) {
            emit(capability("civis"));
        } else if (cursor_style_ != nullptr) {
            // DECSCUSR: 1 a blinking block, 3 a blinking underline, as a PC's cursor blinks.
            emit(tiparm(cursor_style_, look == CursorLook::block ? 1 : 3));
            // The style alone does not bring back a cursor that civis hid, so cnorm follows.
            emit(capability("cnorm"));
        } else if (look == CursorLook::block && capability("cvvis") != nullptr) {
            emit(capability("cnorm"));
            emit(capability("cvvis"));
        } else {
            emit(capability("cnorm"));
        }
        cursor_ = look;
        cursor_known_ = true;
    }

    int show_notice(const std::string& text) override {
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
                // A row that would cut the line ends at the last space found up to the column just
                // past it. At width 10, "hello world foo" breaks at the space at 5 into "hello"
                // and "world foo"; a word longer than the row is cut at the width.
                if (end < line_end) {
                    const std::size_t space = text.rfind(' ', end);
                    if (space != std::string::npos && space > start) end = space;
                }
                mvwaddnstr(stdscr, row++, 0, text.c_str() + start, static_cast<int>(end - start));
                start = end;
                while (start < line_end && text[start] == ' ') ++start;
            }
            line_start = line_end + 1;
        }
        return row;
    }

    void blank() override {
        werase(stdscr);
        // Makes the next flush clear the terminal and redraw everything, whatever the library
        // believes is shown there.
        clearok(curscr, TRUE);
    }

    void flush() override {
        wnoutrefresh(stdscr);
        doupdate();
    }

    // After a stop the terminal's cursor is in its normal state again.
    void forget_cursor() override { cursor_known_ = false; }

  private:
    bool colour_ = false;
    bool sixteen_colours_ = false;
    bool cube_colours_ = false; // the fixed colour cube, which themes leave alone
    const char* cursor_style_ = nullptr;
    bool cursor_known_ = false;
    CursorLook cursor_ = CursorLook::hidden;
};

class NcursesInput final : public ScreenInput {
  public:
    void start() override {
        pad_ = newpad(1, 1);
        keypad(pad_, TRUE);
        // Reads return ERR at once when no key is ready, which next reports as false.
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

} // namespace

ScreenOutput& ncurses_output() {
    return output;
}
ScreenInput& ncurses_input() {
    return input;
}
