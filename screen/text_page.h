// Direct access to the text screen: the adapter's text page, the hardware cursor, and whole
// screens saved and restored. Positions are 1-based (row 1-25, column 1-80) except the
// result of get_cursor; nothing is checked or clipped, and text that runs past column 80
// goes on in column 1 of the next row, since the page's cells are contiguous.
#pragma once

#include <cstdint>

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int row_bytes = 2 * screen_columns;
constexpr int screen_bytes = screen_rows * row_bytes;

// A copy of the whole text page: character then attribute for each of the 2000 cells.
struct ScreenBuffer {
    std::uint8_t cells[screen_bytes];
};
static_assert(sizeof(ScreenBuffer) == 4000);

// The BIOS video mode, zero-extended: read once at start-up, it chooses the text page and
// the screen's scheme.
extern std::int16_t video_mode;

// The attribute every writer gives the cells it writes (low byte); 0 until a screen sets it.
extern std::uint16_t text_attr;

// The start of the text page: segment 0xB000 in video mode 7, 0xB800 in every other mode,
// chosen from video_mode on every call.
std::uint8_t* video_page();

// BIOS video service 2 for page 0; row and col are 1-based.
void set_cursor(std::int16_t row, std::int16_t col);
// BIOS video service 3 for page 0: 0-based row in the high byte, 0-based column in the low.
std::uint16_t get_cursor();
// BIOS video service 1: first scan line in the high byte, last in the low; cursor_hidden hides.
void set_cursor_shape(std::uint16_t shape);

void save_screen(ScreenBuffer& buffer);
void restore_screen(const ScreenBuffer& buffer);

// Writes text rightwards from (row, col) in text_attr, up to its first 0x00 or 0x0A byte.
void put_text(std::int16_t row, std::int16_t col, const char* text);
// The same, downwards from (row, col) in one column.
void put_text_vertical(std::int16_t row, std::int16_t col, const char* text);
// Writes exactly count (1 or more) bytes of chars, any byte value, in text_attr.
void put_chars(std::int16_t row, std::int16_t col, std::int16_t count, const char* chars);
// Reads the characters of count (1 or more) cells into dest and ends them with 0x00:
// dest receives count + 1 bytes.
void get_text(std::int16_t row, std::int16_t col, std::int16_t count, char* dest);

// text_attr back to its power-on 0 (tests).
void reset_display();
