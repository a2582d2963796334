/*
 * Chooses the machine's video mode from the environment and the terminal description, and tells
 * whether that description can be loaded. The mode is worked out once; later calls return the
 * stored answer.
 */
#include "terminal_kind.h"

#include <cstdlib>

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "bios_data.h"

namespace {
std::uint8_t video_mode_found = 0;
}

std::uint8_t terminal_video_mode() {
    if (video_mode_found != 0) return video_mode_found;
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') return video_mode_found = video_mode_bw80;
    int error = 0;
    const int fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    int colours = 8; // a terminal that cannot be asked is taken for a colour one
    if (std::getenv("TERM") != nullptr && setupterm(nullptr, fd, &error) == OK) {
        // An absent count comes back negative, so such a terminal falls below 8 and gets the
        // monochrome mode.
        colours = tigetnum(const_cast<char*>("colors"));
        del_curterm(cur_term);
    }
    return video_mode_found = colours >= 8 ? video_mode_colour80 : video_mode_mono80;
}

bool terminal_type_known(int fd) {
    int error = 0;
    if (std::getenv("TERM") == nullptr || setupterm(nullptr, fd, &error) != OK) return false;
    del_curterm(cur_term);
    return true;
}
