// The shapes every screen is built from: blank stretches, boxes, dividers and one-row
// scrolling of a region. Each row is composed as a string and written with put_text, so all
// of it takes the current text_attr. Arguments are row, column, width (or count), height;
// callers keep widths of 2 to 80 (boxes, dividers, sides), heights of 2 and more (boxes) and
// the whole shape on the screen.
#pragma once

#include <cstdint>

// count fill characters from (row, col).
void clear_row(std::int16_t row, std::int16_t col, std::int16_t count);
// clear_row over height rows; height 0 or less draws nothing.
void clear_rows(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height);
// A single line meeting single-line sides: 0xC3, lines, 0xB4.
void draw_divider(std::int16_t row, std::int16_t col, std::int16_t width);
// A single line meeting double-line sides, from the scheme's frame characters.
void draw_double_divider(std::int16_t row, std::int16_t col, std::int16_t width);
// The sides of a single-line box around a blank row: 0xB3, fill, 0xB3.
void draw_sides(std::int16_t row, std::int16_t col, std::int16_t width);
// Boxes with their interiors blanked.
void draw_single_box(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height);
void draw_double_box(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height);
// Moves the region's characters one row up (down) in text_attr and blanks the row left
// free: the last (first) one. With height 1 or less the up scroll only blanks `row`.
void scroll_rows_up(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height);
void scroll_rows_down(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height);
