// The BIOS data area at 0040:0000, as far as the machine fills it in.
#pragma once

#include <cstdint>

constexpr std::uint16_t bios_data_segment = 0x0040;
constexpr std::uint16_t bios_video_mode = 0x0049;       // byte: current video mode
constexpr std::uint16_t bios_screen_columns = 0x004A;   // word
constexpr std::uint16_t bios_cursor_positions = 0x0050; // 8 x (column, row) bytes, one per page
constexpr std::uint16_t bios_cursor_mode = 0x0060;      // last scan line, then first scan line
constexpr std::uint16_t bios_active_page = 0x0062;      // byte
constexpr std::uint16_t bios_timer_ticks = 0x006C;      // dword: ticks since midnight
constexpr std::uint16_t bios_screen_rows = 0x0084;      // byte: rows - 1

constexpr std::uint8_t video_mode_bw80 = 2;
constexpr std::uint8_t video_mode_colour80 = 3;
constexpr std::uint8_t video_mode_mono80 = 7;

// Power-on contents: an 80 x 25 text mode in `video_mode`.
void bios_data_reset(std::uint8_t video_mode);
