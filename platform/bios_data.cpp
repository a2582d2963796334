/*
 * Picks a text video mode from the host's environment and terminal, remembers it, and writes it
 * with the screen size and cursor shape into a cleared BIOS data area.
 */
#include "bios_data.h"

#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "pc.h"

namespace {
// 0 means not yet determined; the modes stored here are all nonzero.
std::uint8_t video_mode_found = 0;
}

std::uint8_t host_video_mode() {
    if (video_mode_found != 0) return video_mode_found;
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') return video_mode_found = video_mode_bw80;
    int error = 0;
    const int fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    int colours = 8; // a terminal that cannot be asked is taken for a colour one
    // With `error` passed, setupterm returns on failure instead of ending the program.
    if (std::getenv("TERM") != nullptr && setupterm(nullptr, fd, &error) == OK) {
        colours = tigetnum(const_cast<char*>("colors"));
        del_curterm(cur_term);
    }
    // A terminal without a colour count gives a negative number, hence mono.
    return video_mode_found = colours >= 8 ? video_mode_colour80 : video_mode_mono80;
}

void bios_data_reset() {
    std::uint8_t* area = far_pointer(bios_data_segment, 0);
    std::memset(area, 0, 256);
    area[bios_video_mode] = host_video_mode();
    // Low byte of a word; the memset has already zeroed the high one.
    area[bios_screen_columns] = 80;
    area[bios_screen_rows] = 24;
    area[bios_cursor_mode] = 0x07; // the colour adapter's power-on underline, lines 6-7
    area[bios_cursor_mode + 1] = 0x06;
}
