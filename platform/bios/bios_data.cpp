/*
 * Fills the BIOS data area at reset, then hooks the timer so that each tick adds one to the count
 * kept there.
 */
#include "bios_data.h"

#include <cstring>

#include "board.h"
#include "pc.h"

namespace platform::bios {

void reset_data_area(std::uint8_t video_mode) {
    std::uint8_t* area = far_pointer(bios_data_segment, 0);
    std::memset(area, 0, 256);
    area[bios_video_mode] = video_mode;
    // A word: the memset has already zeroed its high byte.
    area[bios_screen_columns] = 80;
    area[bios_screen_rows] = 24;
    area[bios_cursor_mode] = 0x07; // the colour adapter's power-on underline, lines 6-7
    area[bios_cursor_mode + 1] = 0x06;
    board::set_bios_timer_handler(&timer_tick);
}

void timer_tick() {
    std::uint8_t* ticks = far_pointer(bios_data_segment, bios_timer_ticks);
    std::uint32_t count = 0;
    std::memcpy(&count, ticks, sizeof count);
    ++count;
    std::memcpy(ticks, &count, sizeof count);
    // Without this the interrupt controller would hold back the next timer interrupt.
    port_out(port_pic_command, pic_end_of_interrupt);
}

} // namespace platform::bios
