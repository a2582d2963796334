// Shows the emulated text page on a terminal: keeps a copy of what the terminal shows and
// sends only the cells that changed. The terminal itself sits behind TerminalOutput.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "page_view.h"
#include "text_look.h"

namespace platform::host::terminal {

struct CellRun {
    int row = 0;
    int column = 0;
    int length = 0;
    friend bool operator==(const CellRun&, const CellRun&) = default;
};

// A copy of the cells the terminal shows. update() compares a page with it, takes the page
// over, and returns the changed cells as runs within rows, left to right, top to bottom.
class PageMirror {
  public:
    // Until the next update every cell counts as changed.
    void invalidate() { valid_ = false; }
    std::vector<CellRun> update(const std::array<std::uint16_t, page_cells>& cells);

  private:
    std::array<std::uint16_t, page_cells> shown_{};
    bool valid_ = false;
};

// The terminal, as the presenter drives it. Rows and columns are 0-based from the top left.
class TerminalOutput {
  public:
    virtual ~TerminalOutput() = default;
    virtual void put_cell(int row, int column, char32_t glyph, const CellLook& look) = 0;
    // Places the cursor and gives it its look; hidden leaves its place to the terminal.
    virtual void show_cursor(CursorLook look, int row, int column) = 0;
    // Blanks the whole terminal screen and shows `text` from its top left: its lines, each
    // wrapped at spaces to the terminal's width. Returns the number of rows it took.
    virtual int show_notice(const std::string& text) = 0;
    // Blanks the whole terminal screen.
    virtual void blank() = 0;
    // Sends what was put since the last flush.
    virtual void flush() = 0;
};

struct TerminalSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The rows of `view` that a terminal of `size` shows: the whole page where it has 80 x 25;
// on one of 24 rows the first 24, while the page's last row holds nothing but frame (line
// drawing and blanks); otherwise none, and the terminal shows the notice instead.
int rows_shown(const PageView& view, TerminalSize size);

// The message shown instead of the page on a terminal too small for it, which needs
// `rows_needed` rows of 80 columns.
std::string too_small_notice(TerminalSize size, int rows_needed);

class Presenter {
  public:
    explicit Presenter(TerminalOutput& output) : output_(output) {}

    // Brings the terminal up to `view`, as many rows of it as rows_shown() gives. Where that
    // is none it shows the notice instead (once per size) and, when the terminal fits again,
    // the page anew. Sends nothing when nothing changed.
    void present(const PageView& view, TerminalSize size);
    // The terminal's screen is lost (a resume): the next present draws everything anew.
    void redraw_all();
    bool showing_notice() const { return notice_shown_; }
    // The first row (0-based) below what is shown: below the notice, or below the page's
    // last row with anything but blanks on it (a row left out counts: the terminal scrolls);
    // the visible cursor's row where that is lower, as a PC's prompt would follow there.
    int first_free_row() const { return first_free_row_; }

  private:
    TerminalOutput& output_;
    PageMirror mirror_;
    bool notice_shown_ = false;
    bool cursor_known_ = false;
    TerminalSize notice_size_{};
    int rows_shown_ = page_rows;
    int first_free_row_ = 0;
    int rows_with_text_ = 0;
    std::uint8_t mode_shown_ = 0;
    CursorLook cursor_look_ = CursorLook::hidden;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
};

} // namespace platform::host::terminal
