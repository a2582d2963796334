// BIOS video services 1, 2 and 3. The cursor lives where the BIOS keeps it, in the BIOS data
// area, from where the display shows it.
#include "bios_data.h"
#include "pc.h"

namespace {
std::uint8_t* cursor_of_page(std::uint8_t page) {
    return far_pointer(bios_data_segment,
                       static_cast<std::uint16_t>(bios_cursor_positions + 2 * (page & 7)));
}
} // namespace

void bios_set_cursor_shape(std::uint16_t shape) {
    std::uint8_t* mode = far_pointer(bios_data_segment, bios_cursor_mode);
    mode[0] = static_cast<std::uint8_t>(shape & 0xFF); // last scan line
    mode[1] = static_cast<std::uint8_t>(shape >> 8);   // first scan line
}

void bios_set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
    std::uint8_t* cursor = cursor_of_page(page);
    cursor[0] = column;
    cursor[1] = row;
}

CursorState bios_get_cursor(std::uint8_t page) {
    const std::uint8_t* cursor = cursor_of_page(page);
    const std::uint8_t* mode = far_pointer(bios_data_segment, bios_cursor_mode);
    CursorState state;
    state.column = cursor[0];
    state.row = cursor[1];
    state.shape = static_cast<std::uint16_t>(mode[1] << 8 | mode[0]);
    return state;
}
