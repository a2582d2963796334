// What kind of terminal the host has, as far as the machine's video mode goes.
#pragma once

#include <cstdint>
#include <string_view>

// The video mode that the host's terminal calls for: 2 when NO_COLOR is set, 3 on a terminal
// with colours, 7 on one without. Asks the terminal description only; draws nothing.
std::uint8_t terminal_video_mode();

// Whether the terminal database describes TERM on descriptor `fd`. Asked before the terminal
// library starts its screen: a start that fails loses the memory it took.
bool terminal_type_known(int fd);

// Asks a terminal whether it keeps colours by their red, green and blue levels: a background
// of levels 1, 2, 3, then its attributes asked back (DECRQSS), the attributes reset, and last
// its kind asked (DA1), which every terminal answers.
constexpr std::string_view direct_colour_query = "\033[48;2;1;2;3m\033P$qm\033\\\033[0m\033[c";
// What came back holds the answer to DA1: the terminal has answered everything it will.
bool direct_colour_answer_complete(std::string_view answer);
// The attributes came back with the levels given (as 48;2;1;2;3, 48:2:1:2:3 or 48:2::1:2:3),
// not as the palette entry that a terminal without direct colour would have put instead.
bool direct_colour_answer_says_yes(std::string_view answer);
