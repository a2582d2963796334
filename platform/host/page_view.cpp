/*
 * Copies the emulated text screen and cursor into a PageView, so later writes to emulated memory
 * leave a view already taken unchanged.
 */
#include "page_view.h"

#include <cstring>

#include "pc.h"

namespace platform::host {

PageView read_page_view() {
    PageView view;
    const std::uint8_t* area = far_pointer(bios_data_segment, 0);
    view.mode = area[bios_video_mode];
    const std::uint16_t segment =
        view.mode == video_mode_mono80 ? monochrome_text_segment : colour_text_segment;
    std::memcpy(view.cells.data(), far_pointer(segment, 0), sizeof view.cells);
    view.cursor_column = area[bios_cursor_positions];
    view.cursor_row = area[bios_cursor_positions + 1];
    // Low byte first: bytes 0x07, 0x06 make 0x0607.
    view.cursor_shape =
        static_cast<std::uint16_t>(area[bios_cursor_mode + 1] << 8 | area[bios_cursor_mode]);
    return view;
}

} // namespace platform::host
