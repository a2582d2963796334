// What kind of terminal the host has, as far as the machine's video mode goes.
#pragma once

#include <cstdint>

// The video mode that the host's terminal calls for: 2 when NO_COLOR is set, 3 on a terminal
// with colours, 7 on one without. Asks the terminal description only; draws nothing.
std::uint8_t terminal_video_mode();

// Whether the terminal database describes TERM on descriptor `fd`. Asked before the terminal
// library starts its screen: a start that fails loses the memory it took.
bool terminal_type_known(int fd);
