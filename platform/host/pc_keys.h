// The PC's keyboard as its BIOS reports it: the keys that are not characters, the modifiers
// held with them, and the BIOS codes (scan code in the high byte, character in the low byte)
// of a key or a typed character. The terminal's key decoder and the page's keyboard both end
// here.
#pragma once

#include <cstdint>

namespace platform::host {

// The PC's keys that are not characters. ORDER PcKey
enum class PcKey : std::uint8_t {
    esc,
    backspace,
    tab,
    enter,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
};
constexpr int pc_key_count = 26;

// Held-down modifier keys, as bits; the numbers xterm sends are one more than these.
namespace modifier {
constexpr unsigned shift = 1;
constexpr unsigned alt = 2;
constexpr unsigned ctrl = 4;
} // namespace modifier

// The BIOS code of `key` with `modifiers` held. Ctrl wins over Alt, Alt over Shift, as the
// BIOS reports only one of them.
std::uint16_t pc_key_code(PcKey key, unsigned modifiers);

// The BIOS code of a character typed at the terminal (Unicode), with Alt held or not; 0 when
// the PC's keyboard cannot type it. Control characters are the Ctrl forms of their keys, but
// 0x08 and 0x7F are Backspace, 0x09 Tab and 0x0D Enter, as terminals send them.
std::uint16_t pc_char_code(char32_t character, bool alt);

} // namespace platform::host
