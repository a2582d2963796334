/*
 * Shows a window over a table of lines and moves it by line, by page or to either end. Window
 * holds the position and does the scrolling; list_view only feeds it keys, while list_pick adds a
 * bar whose place is a row within the window, so the selected record is always top plus cursor.
 * Refilling the window paints over the bar, so each path that refills has to mark the row again.
 * Movements that would leave the table are refused, which keeps both the reads and the bar inside
 * it.
 */
#include "lists.h"

#include <algorithm>

#include "help.h"
#include "key_wait.h"
#include "sample.h"
#include "scheme.h"
#include "shapes.h"
#include "text_page.h"

namespace {

// The lines of a window over a table, as the two routines move it.
struct Window {
    std::int16_t row, col, width, height;
    const TextLine* table;
    std::int16_t last; // index of the last line; -1 for an empty table
    std::int16_t top = 0;

    // In a table shorter than the window this lies beyond last, and line_down and page_down then
    // refuse to move.
    std::int16_t bottom() const { return static_cast<std::int16_t>(top + height - 1); }
    // The top that shows the end of the table on the last row, never above the first line.
    std::int16_t end_top() const {
        // With 85 lines and 21 rows this is 84 - 20 = 64. A short or empty table would give a
        // negative top, which the max turns into 0.
        return static_cast<std::int16_t>(std::max(0, last - (height - 1)));
    }

    void fill() const { fill_window(row, col, width, height, top, table); }
    void blank() const { clear_rows(row, col, width, height); }

    void home() {
        top = 0;
        fill();
    }
    void end() {
        top = end_top();
        fill();
    }
    // Each returns whether the window moved.
    bool line_up() {
        if (top <= 0) return false;
        // The rows already shown are shifted and only the uncovered one is written, so top must
        // change before the table is read.
        scroll_rows_down(row, col, width, height);
        --top;
        put_text(row, col, table[top].text);
        return true;
    }
    bool line_down() {
        if (bottom() >= last) return false;
        scroll_rows_up(row, col, width, height);
        ++top;
        put_text(static_cast<std::int16_t>(row + height - 1), col, table[bottom()].text);
        return true;
    }
    bool page_up() {
        if (top <= 0) return false;
        top = static_cast<std::int16_t>(top >= height ? top - height : 0);
        fill();
        return true;
    }
    bool page_down() {
        if (bottom() >= last) return false;
        // A full page is taken only if it ends within the table. With 85 lines and 21 rows, top
        // goes 0, 21, 42, 63 and then 64, where the last page is aligned to the end.
        top = static_cast<std::int16_t>(bottom() <= last - height ? top + height : end_top());
        fill();
        return true;
    }
};

std::int16_t last_index(const TextLine* table) {
    std::int16_t count = 0;
    while (table[count].text[0] != '\0') ++count;
    return static_cast<std::int16_t>(count - 1);
}

Window open_window(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
                   const TextLine* table) {
    Window window{row, col, width, height, table, 0};
    // Filling does not use last, so the window can appear before the table is counted.
    window.fill();
    window.last = last_index(table);
    return window;
}

constexpr std::int16_t viewer_clock_row = 2;

} // namespace

void fill_window(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
                 std::int16_t first, const TextLine* table) {
    text_attr = normal_attribute();
    bool ended = false; // past the table's end record, which is never read beyond
    for (std::int16_t i = 0; i < height; ++i) {
        const auto at = static_cast<std::int16_t>(row + i);
        clear_row(at, col, width);
        ended = ended || table[first + i].text[0] == '\0';
        if (!ended) put_text(at, col, table[first + i].text);
    }
}

void mark_row(std::int16_t row, std::int16_t col, std::int16_t width) {
    char line[82];
    // The upper limit leaves room in line for 81 characters and a terminator.
    const auto count = static_cast<std::int16_t>(std::clamp<int>(width, 1, 81));
    get_text(row, col, count, line);
    text_attr = selected_attribute();
    put_chars(row, col, count, line);
    text_attr = normal_attribute();
}

void list_view(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
               const TextLine* table) {
    Window window = open_window(row, col, width, height, table);
    for (;;) {
        switch (scan_code(wait_key(viewer_clock_row, status_clock_col))) {
        case scan_esc:
        case scan_x:
            window.blank();
            return;
        case scan_home:
            window.home();
            break;
        case scan_up:
            window.line_up();
            break;
        case scan_pgup:
            window.page_up();
            break;
        case scan_end:
            window.end();
            break;
        case scan_down:
            window.line_down();
            break;
        case scan_pgdn:
            window.page_down();
            break;
        default:
            break;
        }
    }
}

const TextLine& list_pick(std::int16_t row, std::int16_t col, std::int16_t width,
                          std::int16_t height, const TextLine* table, PickCallback on_enter) {
    Window window = open_window(row, col, width, height, table);
    std::int16_t cursor = 0;
    const auto selected = [&] { return static_cast<std::int16_t>(window.top + cursor); };
    const auto mark = [&] { mark_row(static_cast<std::int16_t>(row + cursor), col, width); };
    mark();
    for (;;) {
        drain_keys();
        switch (scan_code(wait_key(status_clock_row, status_clock_col))) {
        case scan_esc:
        case scan_x:
            window.blank();
            // The reference points into the caller's table, so it is valid only as long as that
            // table. For an empty table it is the end record.
            return table[selected()];
        case scan_enter:
            // In an empty table last is -1 and the selection is 0, so Enter does nothing.
            if (selected() <= window.last) on_enter(table[selected()].text);
            break;
        case scan_f1:
            // The manual restores the whole screen, bar included, so no new mark is needed.
            help_manual();
            break;
        case scan_f9:
            speed_minus();
            break;
        case scan_f10:
            speed_plus();
            break;
        case scan_home:
            window.home();
            cursor = 0;
            mark();
            break;
        case scan_up:
            if (cursor == 0) {
                window.line_up();
            } else {
                // Refilling removes the bar from its old row before cursor changes and mark draws
                // it on the new one.
                window.fill();
                --cursor;
            }
            mark();
            break;
        case scan_pgup:
            if (window.page_up()) mark();
            break;
        case scan_end:
            window.end();
            // 85 lines in 21 rows put the bar on row 84 - 64 = 20, the bottom one. Five lines put
            // it on row 4, and an empty table gives -1, raised to 0.
            cursor = static_cast<std::int16_t>(std::clamp(window.last - window.top, 0, height - 1));
            mark();
            break;
        case scan_down:
            if (cursor == height - 1) {
                // This stops the bar at the last line when the table ends above the window's
                // bottom row.
                window.line_down();
            } else if (selected() < window.last) {
                window.fill();
                ++cursor;
            }
            mark();
            break;
        case scan_pgdn:
            if (window.page_down()) mark();
            break;
        default:
            break;
        }
    }
}
