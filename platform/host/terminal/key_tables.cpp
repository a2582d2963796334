#include "key_tables.h"

#include <curses.h>

namespace platform::host::terminal {

namespace {

// The keys of CSI sequences ending in '~', by their first number (VT220 and xterm).
struct NumberedKey {
    int number;
    PcKey key;
};
constexpr NumberedKey tilde_keys[] = {
    {1, PcKey::home},    {2, PcKey::insert},    {3, PcKey::del},  {4, PcKey::end},
    {5, PcKey::page_up}, {6, PcKey::page_down}, {7, PcKey::home}, {8, PcKey::end},
    {11, PcKey::f1},     {12, PcKey::f2},       {13, PcKey::f3},  {14, PcKey::f4},
    {15, PcKey::f5},     {17, PcKey::f6},       {18, PcKey::f7},  {19, PcKey::f8},
    {20, PcKey::f9},     {21, PcKey::f10},      {23, PcKey::f11}, {24, PcKey::f12},
};

// The keys of CSI and SS3 sequences by their final letter.
struct LetteredKey {
    char32_t letter;
    PcKey key;
};
constexpr LetteredKey letter_keys[] = {
    {'A', PcKey::up},   {'B', PcKey::down}, {'C', PcKey::right}, {'D', PcKey::left},
    {'H', PcKey::home}, {'F', PcKey::end},  {'P', PcKey::f1},    {'Q', PcKey::f2},
    {'R', PcKey::f3},   {'S', PcKey::f4},   {'M', PcKey::enter},
};

// The numeric keypad in the terminal's application mode (SS3 p ... y and the operators):
// the PC's codes of the keypad's keys with NumLock on, the cursor keys' scan codes with the
// digit, so that keypad 8 is Up to a program that looks at scan codes.
struct KeypadKey {
    char32_t letter;
    std::uint16_t code;
};
constexpr KeypadKey keypad_keys[] = {
    {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133}, {'t', 0x4B34}, {'u', 0x4C35},
    {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838}, {'y', 0x4939}, {'n', 0x532E}, {'j', 0x372A},
    {'k', 0x4E2B}, {'m', 0x4A2D}, {'o', 0x352F}, {'l', 0x332C}, {'X', 0x0D3D},
};

} // namespace

const LibraryKey library_keys_table[] = {
    {KEY_UP, PcKey::up, 0},
    {KEY_DOWN, PcKey::down, 0},
    {KEY_LEFT, PcKey::left, 0},
    {KEY_RIGHT, PcKey::right, 0},
    {KEY_HOME, PcKey::home, 0},
    {KEY_END, PcKey::end, 0},
    {KEY_PPAGE, PcKey::page_up, 0},
    {KEY_NPAGE, PcKey::page_down, 0},
    {KEY_IC, PcKey::insert, 0},
    {KEY_DC, PcKey::del, 0},
    {KEY_BACKSPACE, PcKey::backspace, 0},
    {KEY_ENTER, PcKey::enter, 0},
    {KEY_BTAB, PcKey::tab, modifier::shift},
    {KEY_SR, PcKey::up, modifier::shift},
    {KEY_SF, PcKey::down, modifier::shift},
    {KEY_SLEFT, PcKey::left, modifier::shift},
    {KEY_SRIGHT, PcKey::right, modifier::shift},
    {KEY_SHOME, PcKey::home, modifier::shift},
    {KEY_SEND, PcKey::end, modifier::shift},
    {KEY_SPREVIOUS, PcKey::page_up, modifier::shift},
    {KEY_SNEXT, PcKey::page_down, modifier::shift},
    {KEY_SIC, PcKey::insert, modifier::shift},
    {KEY_SDC, PcKey::del, modifier::shift},
    // The keypad with NumLock off, and the VT220's Find and Select, where Home and End are.
    {KEY_A1, PcKey::home, 0},
    {KEY_A3, PcKey::page_up, 0},
    {KEY_C1, PcKey::end, 0},
    {KEY_C3, PcKey::page_down, 0},
    {KEY_FIND, PcKey::home, 0},
    {KEY_SELECT, PcKey::end, 0},
};

std::span<const LibraryKey> library_keys() {
    return library_keys_table;
}

int alt_digit_function_key(char32_t c) {
    if (c >= '1' && c <= '9') return static_cast<int>(c - '0');
    return c == '0' ? 10 : 0;
}

char32_t eight_bit_alt_key(char32_t c) {
    constexpr char32_t eighth_bit = 0x80;
    if (c >= (U'0' | eighth_bit) && c <= (U'9' | eighth_bit)) return c & ~eighth_bit;
    return c == (U'x' | eighth_bit) ? U'x' : 0;
}

std::uint16_t keypad_key(char32_t letter) {
    for (const KeypadKey& k : keypad_keys)
        if (k.letter == letter) return k.code;
    return 0;
}

bool tilde_key(int number, PcKey& key) {
    for (const NumberedKey& k : tilde_keys) {
        if (k.number == number) {
            key = k.key;
            return true;
        }
    }
    return false;
}

bool letter_key(char32_t letter, PcKey& key) {
    for (const LetteredKey& k : letter_keys) {
        if (k.letter == letter) {
            key = k.key;
            return true;
        }
    }
    return false;
}

} // namespace platform::host::terminal
