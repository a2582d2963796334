/*
 * Turns a page of character and attribute cells into the fewest cell writes that bring a terminal
 * up to date. Presenter::present() first settles how many rows fit; with none it puts up a notice,
 * otherwise it passes the page through the mirror and draws the runs that come back. The mirror,
 * the cursor fields and the notice flag together record what the terminal holds, so whatever
 * overwrites the screen must also reset them. Output is flushed once, at the end of a pass that
 * sent something.
 */
#include "presenter.h"

#include <algorithm>

#include "cp437.h"

namespace platform::host::terminal {

// Changed cells at columns 3, 4, 5 and 9 of a row give the runs {row, 3, 3} and {row, 9, 1}; a run
// ends at the row's end even if the next row begins with a change.
std::vector<CellRun> PageMirror::update(const std::array<std::uint16_t, page_cells>& cells) {
    std::vector<CellRun> runs;
    if (valid_ && cells == shown_) return runs;
    for (int row = 0; row < page_rows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * page_columns;
        int column = 0;
        while (column < page_columns) {
            const auto changed = [&](int c) {
                const std::size_t i = first + static_cast<std::size_t>(c);
                return !valid_ || cells[i] != shown_[i];
            };
            if (!changed(column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < page_columns && changed(column)) ++column;
            runs.push_back({row, start, column - start});
        }
    }
    shown_ = cells;
    valid_ = true;
    return runs;
}

std::string too_small_notice(TerminalSize size, int rows_needed) {
    return "Murmelin needs a terminal of at least 80 x " + std::to_string(rows_needed) +
           ".\nThis one is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
           ": please make it larger.\n(Ctrl+C ends the program.)";
}

namespace {

// Scans upwards and returns one past the last row with text, or 0 for a blank page. Only the
// character byte counts, so a blank with a coloured background is still blank.
int rows_with_text(const PageView& view) {
    for (int row = page_rows - 1; row >= 0; --row) {
        for (int column = 0; column < page_columns; ++column) {
            const std::uint16_t cell = view.cells[static_cast<std::size_t>(row) * page_columns +
                                                  static_cast<std::size_t>(column)];
            const auto character = static_cast<std::uint8_t>(cell & 0xFF);
            if (character != ' ' && character != 0x00 && character != 0xFF) return row + 1;
        }
    }
    return 0;
}

// Code page 437's line drawing: the single and double lines, their corners and crossings.
bool frame_or_blank(std::uint16_t cell) {
    const auto character = static_cast<std::uint8_t>(cell & 0xFF);
    return character == ' ' || character == 0x00 || character == 0xFF ||
           (character >= 0xB3 && character <= 0xDA);
}

} // namespace

int rows_shown(const PageView& view, TerminalSize size) {
    if (size.columns < page_columns || size.rows < page_rows - 1) return 0;
    if (size.rows >= page_rows) return page_rows;
    const auto last_row = view.cells.begin() + std::ptrdiff_t{page_rows - 1} * page_columns;
    return std::all_of(last_row, view.cells.end(), frame_or_blank) ? page_rows - 1 : 0;
}

void Presenter::redraw_all() {
    output_.blank();
    mirror_.invalidate();
    cursor_known_ = false;
    // Lets present() show the notice again even at an unchanged size.
    notice_shown_ = false;
}

void Presenter::present(const PageView& view, TerminalSize size) {
    const int rows = rows_shown(view, size);
    if (rows == 0) {
        if (notice_shown_ && size == notice_size_) return;
        // With enough columns and exactly 24 rows, only text in the page's last row leads here, so
        // 25 are needed; in the other cases 24 may do.
        const int rows_needed =
            size.columns >= page_columns && size.rows == page_rows - 1 ? page_rows : page_rows - 1;
        first_free_row_ = output_.show_notice(too_small_notice(size, rows_needed));
        output_.show_cursor(CursorLook::hidden, 0, 0);
        output_.flush();
        notice_shown_ = true;
        notice_size_ = size;
        mirror_.invalidate();
        cursor_known_ = false;
        return;
    }
    // Must come before the mirror's update, so that every cell counts as changed on the blanked
    // screen.
    if (notice_shown_ || rows != rows_shown_) redraw_all();
    rows_shown_ = rows;
    // The mode takes part in each cell's look, so equal cells may still need drawing.
    if (view.mode != mode_shown_) {
        mirror_.invalidate();
        mode_shown_ = view.mode;
    }
    const std::vector<CellRun> runs = mirror_.update(view.cells);
    if (!runs.empty()) rows_with_text_ = rows_with_text(view);
    for (const CellRun& run : runs) {
        // The mirror has taken this row over undrawn; a later change to 25 rows invalidates it,
        // and the row is drawn then.
        if (run.row >= rows) continue;
        for (int column = run.column; column < run.column + run.length; ++column) {
            const std::uint16_t cell = view.cells[static_cast<std::size_t>(run.row) * page_columns +
                                                  static_cast<std::size_t>(column)];
            // A cell of 0x1F41 gives glyph 0x41 and attribute 0x1F.
            output_.put_cell(run.row, column, cp437_glyphs[cell & 0xFF],
                             look_of_attribute(static_cast<std::uint8_t>(cell >> 8), view.mode));
        }
    }
    const bool on_page = view.cursor_row >= 0 && view.cursor_row < rows &&
                         view.cursor_column >= 0 && view.cursor_column < page_columns;
    const CursorLook look = on_page ? cursor_look(view.cursor_shape) : CursorLook::hidden;
    const bool cursor_changed =
        !cursor_known_ || look != cursor_look_ ||
        (look != CursorLook::hidden &&
         (view.cursor_row != cursor_row_ || view.cursor_column != cursor_column_));
    if (runs.empty() && !cursor_changed) return;
    // With text down to row 9, rows_with_text_ is 10: a visible cursor on row 12 gives 12, one on
    // row 4 gives 10.
    first_free_row_ = look != CursorLook::hidden && view.cursor_row > rows_with_text_
                          ? view.cursor_row
                          : rows_with_text_;
    // Writing cells moves the terminal's cursor, so it is put back after every change.
    output_.show_cursor(look, view.cursor_row, view.cursor_column);
    cursor_known_ = true;
    cursor_look_ = look;
    cursor_row_ = view.cursor_row;
    cursor_column_ = view.cursor_column;
    output_.flush();
}

} // namespace platform::host::terminal
