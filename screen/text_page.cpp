/*
 * Writes and reads the adapter's text memory directly, two bytes a cell, and leaves the cursor to
 * the BIOS. The text routines find their first cell through cell_at, which asks video_page for the
 * segment, so video_mode must be set first; the writers also take their attribute from text_attr.
 * Writing text does not move the hardware cursor.
 */
#include "text_page.h"

#include <cstddef>
#include <cstring>

#include "pc.h"

std::int16_t video_mode = 0;
std::uint16_t text_attr = 0;

namespace {

constexpr std::uint8_t page_0 = 0;

std::uint8_t* cell_at(std::int16_t row, std::int16_t col) {
    // Row 2, column 3 lies 1 * 160 + 2 * 2 = 164 bytes into the page.
    return video_page() + std::ptrdiff_t{row - 1} * row_bytes + std::ptrdiff_t{col - 1} * 2;
}

bool ends_text(char c) {
    return c == '\0' || c == '\n';
}

void put_cell(std::uint8_t* cell, char c, std::uint8_t attr) {
    cell[0] = static_cast<std::uint8_t>(c);
    cell[1] = attr;
}

std::uint8_t current_attr() {
    return static_cast<std::uint8_t>(text_attr & 0xFF);
}

} // namespace

std::uint8_t* video_page() {
    return far_pointer(
        video_mode == video_mode_mono80 ? monochrome_text_segment : colour_text_segment, 0);
}

void set_cursor(std::int16_t row, std::int16_t col) {
    bios_set_cursor_position(page_0, static_cast<std::uint8_t>(row - 1),
                             static_cast<std::uint8_t>(col - 1));
}

std::uint16_t get_cursor() {
    const CursorState cursor = bios_get_cursor(page_0);
    // Row 11, column 20 on the screen comes back as 0x0A13; add 1 to each half before passing it
    // to set_cursor.
    return static_cast<std::uint16_t>(cursor.row << 8 | cursor.column);
}

void set_cursor_shape(std::uint16_t shape) {
    bios_set_cursor_shape(shape);
}

void save_screen(ScreenBuffer& buffer) {
    std::memcpy(buffer.cells, video_page(), screen_bytes);
}

void restore_screen(const ScreenBuffer& buffer) {
    // Attributes come back with the characters; the cursor and text_attr stay as they are.
    std::memcpy(video_page(), buffer.cells, screen_bytes);
}

void put_text(std::int16_t row, std::int16_t col, const char* text) {
    const std::uint8_t attr = current_attr();
    std::uint8_t* cell = cell_at(row, col);
    for (; !ends_text(*text); ++text, cell += 2) put_cell(cell, *text, attr);
}

void put_text_vertical(std::int16_t row, std::int16_t col, const char* text) {
    const std::uint8_t attr = current_attr();
    std::uint8_t* cell = cell_at(row, col);
    for (; !ends_text(*text); ++text, cell += row_bytes) put_cell(cell, *text, attr);
}

void put_chars(std::int16_t row, std::int16_t col, std::int16_t count, const char* chars) {
    const std::uint8_t attr = current_attr();
    std::uint8_t* cell = cell_at(row, col);
    for (std::int16_t i = 0; i < count; ++i, cell += 2) put_cell(cell, chars[i], attr);
}

void get_text(std::int16_t row, std::int16_t col, std::int16_t count, char* dest) {
    const std::uint8_t* cell = cell_at(row, col);
    // The attribute byte is skipped, so text read here and written back takes the current
    // text_attr.
    for (std::int16_t i = 0; i < count; ++i, cell += 2) *dest++ = static_cast<char>(cell[0]);
    *dest = '\0';
}

void reset_display() {
    text_attr = 0;
}
