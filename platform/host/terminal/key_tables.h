// The key decoder's tables: the library's key codes, and the keys of the terminals' CSI, SS3
// and keypad sequences (the BIOS codes of the PC's keys are pc_keys.h's). Internal to the
// decoder.
#pragma once

#include <cstdint>
#include <span>

#include "key_decoder.h"

namespace platform::host::terminal {

// Standard ncurses key codes. Terminal descriptions number Shift+F1 as F13, Ctrl+F1 as F25,
// Ctrl+Shift+F1 as F37 and Alt+F1 as F49, twelve apart.
struct LibraryKey {
    int code;
    PcKey key;
    unsigned modifiers;
};
std::span<const LibraryKey> library_keys();

constexpr unsigned function_key_groups[] = {0, modifier::shift, modifier::ctrl,
                                            modifier::ctrl | modifier::shift, modifier::alt};

// No key's number or modifier in a CSI or SS3 sequence is larger.
constexpr int largest_parameter = 9'999;

// Alt+1 .. Alt+9 and Alt+0 stand for F1 .. F10, for the terminals that keep those keys for
// their own menus: the number of the function key, or 0 for any other character.
int alt_digit_function_key(char32_t c);
// The key that a character with its eighth bit set stands for, as xterm and mlterm send Alt
// with a key by default (Alt+1 as U+00B1 '±', Alt+0 as U+00B0 '°', Alt+X as U+00F8 'ø'): the
// top row's digits and X, the Alt keys that the screens read; 0 for any other character.
char32_t eight_bit_alt_key(char32_t c);
// The PC's code of a keypad key in the terminal's application mode, by the sequence's
// letter; 0 for a letter that is none.
std::uint16_t keypad_key(char32_t letter);
// The key of a CSI sequence ending in '~', by its first number.
bool tilde_key(int number, PcKey& key);
// The key of a CSI or SS3 sequence, by its final letter.
bool letter_key(char32_t letter, PcKey& key);

} // namespace platform::host::terminal
