#include "shapes.h"

#include <algorithm>

#include "scheme.h"
#include "text_page.h"

namespace {

// Room for a whole screen row and its terminator; the dividers and the sides get a little
// more, as they always had.
constexpr int line_chars = 81;
constexpr int divider_chars = 85;

char frame_char(FrameChar entry) {
    return static_cast<char>(active_scheme.frame_chars[entry] & 0xFF);
}

// Writes `left`, width - 2 copies of `fill` and `right` at (row, col). A width beyond the
// line buffer is cut to it rather than overrun it.
template <int capacity>
void put_row(std::int16_t row, std::int16_t col, std::int16_t width, char left, char fill,
             char right) {
    char line[capacity + 1];
    const int fill_count = std::clamp(width - 2, 0, capacity - 2);
    line[0] = left;
    std::fill_n(line + 1, fill_count, fill);
    line[1 + fill_count] = right;
    line[2 + fill_count] = '\0';
    put_text(row, col, line);
}

// Copies the characters of one row of a region to another row. The characters are written
// as counted, so that a 0x00 or 0x0A on the screen moves like any other character instead of
// cutting the row short. A width beyond the line buffer is cut to it.
void move_row(std::int16_t from_row, std::int16_t to_row, std::int16_t col, std::int16_t width) {
    const auto count = static_cast<std::int16_t>(std::clamp<int>(width, 0, line_chars));
    if (count == 0) return;
    char line[line_chars + 1];
    get_text(from_row, col, count, line);
    put_chars(to_row, col, count, line);
}

} // namespace

void clear_row(std::int16_t row, std::int16_t col, std::int16_t count) {
    char line[line_chars + 1];
    const int fill_count = std::clamp<int>(count, 0, line_chars);
    std::fill_n(line, fill_count, frame_char(frame_fill));
    line[fill_count] = '\0';
    put_text(row, col, line);
}

void clear_rows(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height) {
    for (int r = row; r < row + height; ++r) clear_row(static_cast<std::int16_t>(r), col, width);
}

void draw_divider(std::int16_t row, std::int16_t col, std::int16_t width) {
    put_row<divider_chars>(row, col, width, '\xC3', frame_char(frame_single_horizontal), '\xB4');
}

void draw_double_divider(std::int16_t row, std::int16_t col, std::int16_t width) {
    put_row<divider_chars>(row, col, width, frame_char(frame_double_tee_right),
                           frame_char(frame_single_horizontal), frame_char(frame_double_tee_left));
}

void draw_sides(std::int16_t row, std::int16_t col, std::int16_t width) {
    put_row<divider_chars>(row, col, width, '\xB3', frame_char(frame_fill), '\xB3');
}

void draw_single_box(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height) {
    put_row<line_chars>(row, col, width, '\xDA', '\xC4', '\xBF');
    for (int i = 1; i <= height - 2; ++i)
        put_row<line_chars>(static_cast<std::int16_t>(row + i), col, width, '\xB3',
                            frame_char(frame_fill), '\xB3');
    put_row<line_chars>(static_cast<std::int16_t>(row + height - 1), col, width, '\xC0', '\xC4',
                        '\xD9');
}

void draw_double_box(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height) {
    const char horizontal = frame_char(frame_double_horizontal);
    const char vertical = frame_char(frame_double_vertical);
    put_row<line_chars>(row, col, width, frame_char(frame_double_top_left), horizontal,
                        frame_char(frame_double_top_right));
    for (int i = 1; i <= height - 2; ++i)
        put_row<line_chars>(static_cast<std::int16_t>(row + i), col, width, vertical,
                            frame_char(frame_fill), vertical);
    put_row<line_chars>(static_cast<std::int16_t>(row + height - 1), col, width,
                        frame_char(frame_double_bottom_left), horizontal,
                        frame_char(frame_double_bottom_right));
}

void scroll_rows_up(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height) {
    for (int i = 0; i < height - 1; ++i)
        move_row(static_cast<std::int16_t>(row + i + 1), static_cast<std::int16_t>(row + i), col,
                 width);
    clear_row(height <= 1 ? row : static_cast<std::int16_t>(row + height - 1), col, width);
}

void scroll_rows_down(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height) {
    for (int i = height - 1; i >= 1; --i)
        move_row(static_cast<std::int16_t>(row + i - 1), static_cast<std::int16_t>(row + i), col,
                 width);
    clear_row(row, col, width);
}
