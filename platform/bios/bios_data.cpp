#include "bios_data.h"

#include <cstring>

#include "board.h"
#include "pc.h"

void bios_data_reset(std::uint8_t video_mode) {
    std::uint8_t* area = far_pointer(bios_data_segment, 0);
    std::memset(area, 0, 256);
    area[bios_video_mode] = video_mode;
    area[bios_screen_columns] = 80;
    area[bios_screen_rows] = 24;
    area[bios_cursor_mode] = 0x07; // the colour adapter's power-on underline, lines 6-7
    area[bios_cursor_mode + 1] = 0x06;
    board_set_bios_timer_handler(&bios_timer_tick);
}

void bios_timer_tick() {
    std::uint8_t* ticks = far_pointer(bios_data_segment, bios_timer_ticks);
    std::uint32_t count = 0;
    std::memcpy(&count, ticks, sizeof count);
    ++count;
    std::memcpy(ticks, &count, sizeof count);
    port_out(port_pic_command, pic_end_of_interrupt);
}
