// Keyboard polling and the running status clock. A key code carries the scan code in its
// high byte and the character in its low byte; screens act on the scan code, which names
// the physical key whatever the shift state, and on the character only where typed text or
// hot-key letters matter.
#pragma once

#include <cstdint>

using KeyCode = std::uint16_t;

// A waiting key whose BIOS code is 0 is passed on as this code (scan code 255), on which no
// screen acts.
constexpr KeyCode key_null = 0xFFFF;

// Scan codes of the keys the shell reacts to.
constexpr std::uint8_t scan_esc = 0x01;
constexpr std::uint8_t scan_backspace = 0x0E;
constexpr std::uint8_t scan_tab = 0x0F;
constexpr std::uint8_t scan_enter = 0x1C;
constexpr std::uint8_t scan_x = 0x2D;
constexpr std::uint8_t scan_f1 = 0x3B;
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f9 = 0x43;
constexpr std::uint8_t scan_f10 = 0x44;
constexpr std::uint8_t scan_home = 0x47;
constexpr std::uint8_t scan_up = 0x48;
constexpr std::uint8_t scan_pgup = 0x49;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_end = 0x4F;
constexpr std::uint8_t scan_down = 0x50;
constexpr std::uint8_t scan_pgdn = 0x51;
constexpr std::uint8_t scan_ins = 0x52;
constexpr std::uint8_t scan_del = 0x53;

constexpr std::uint8_t scan_code(KeyCode key) {
    return static_cast<std::uint8_t>(key >> 8);
}
// The typed character as the screens take it: the low 7 bits.
constexpr char key_char(KeyCode key) {
    return static_cast<char>(key & 0x7F);
}

// The waiting key, left in the buffer, or 0 when none is waiting.
KeyCode key_ready();
// Takes the next key out of the buffer, waiting for one.
KeyCode read_key();
// Throws away every key waiting.
void drain_keys();
// Shows the running clock at (row, col) until a key is waiting, then takes it. Between polls
// it gives the processor away until a key comes or the second changes, so the clock stays
// current to the second without spinning.
KeyCode wait_key(std::int16_t row, std::int16_t col);

constexpr int clock_text_chars = 24;
// The local date and time as "Tue Jan 02 09:05:03 1990", in `text` (clock_text_chars + 1
// bytes: the text and its 0x00).
void format_clock(char* text);
// Writes the clock text at (row, col) in the normal combination; text_attr is kept.
void show_clock(std::int16_t row, std::int16_t col);
