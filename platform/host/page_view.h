// What the display adapter shows, as the host's screens (the terminal, the page) read it
// from the emulated memory.
#pragma once

#include <array>
#include <cstdint>

namespace platform::host {

constexpr int page_rows = 25;
constexpr int page_columns = 80;
constexpr int page_cells = page_rows * page_columns;

// What the display adapter shows at one moment: the 2000 cells of the active page (character
// in the low byte, attribute in the high byte), the video mode and the cursor.
struct PageView {
    std::array<std::uint16_t, page_cells> cells{};
    std::uint8_t mode = 3;
    int cursor_row = 0; // 0-based; off the page hides the cursor
    int cursor_column = 0;
    std::uint16_t cursor_shape = 0x0607;
};

// Reads the page that the BIOS data area names (0xB000 in mode 7, else 0xB800) and the page-0
// cursor from emulated memory.
PageView read_page_view();

} // namespace platform::host
