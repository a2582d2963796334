// What kind of terminal the host has, as far as the machine's video mode goes.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::host::terminal {

// The video mode that the host's terminal calls for: 2 when NO_COLOR is set, 3 on a terminal
// with colours, 7 on one without. Asks the terminal description only; draws nothing.
std::uint8_t terminal_video_mode();

// Whether the terminal database describes TERM on descriptor `fd`. Asked before the terminal
// library starts its screen: a start that fails loses the memory it took.
bool terminal_type_known(int fd);

// The questions the program asks a terminal at the start, each where it needs the answer,
// then last its kind (DA1), which every terminal answers: once that has come back, the
// terminal has answered everything it will.
//
// Whether it keeps colours by their red, green and blue levels: a background of levels 1,
// 2, 3, then its attributes asked back (DECRQSS), and the attributes reset.
constexpr std::string_view direct_colour_question = "\033[48;2;1;2;3m\033P$qm\033\\\033[0m";
// The cursor's style as the user has it (DECRQSS of DECSCUSR), to be given back at the end.
constexpr std::string_view cursor_style_question = "\033P$q q\033\\";
constexpr std::string_view last_question = "\033[c";
// What came back holds the answer to DA1: the terminal has answered everything it will.
bool direct_colour_answer_complete(std::string_view answer);
// The cursor's style that the terminal said it has (DECSCUSR's 0 to 6: 1 a blinking block,
// 2 a steady one, 3 and 4 underlines, 5 and 6 bars), or -1 when it said none.
int cursor_style_answer(std::string_view answer);
// The attributes came back with the levels given (as 48;2;1;2;3, 48:2:1:2:3 or 48:2::1:2:3),
// not as the palette entry that a terminal without direct colour would have put instead.
bool direct_colour_answer_says_yes(std::string_view answer);

} // namespace platform::host::terminal
