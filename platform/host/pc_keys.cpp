#include "pc_keys.h"

#include <array>

#include "cp437.h"

namespace platform::host {

namespace {

// The BIOS codes of the keys that are not characters: plain, with Shift, with Ctrl, with Alt.
// Shifted cursor keys are the grey keys' plain codes. ORDER PcKey
struct KeyCodes {
    std::uint16_t plain, shift, ctrl, alt;
};
constexpr std::array<KeyCodes, pc_key_count> key_codes = {{
    {0x011B, 0x011B, 0x011B, 0x0100}, // esc
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // enter
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // f1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // f2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // f3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // f4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // f5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // f6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // f7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // f8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // f9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // f10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // f11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // f12
    {0x4700, 0x4700, 0x7700, 0x9700}, // home
    {0x4800, 0x4800, 0x8D00, 0x9800}, // up
    {0x4900, 0x4900, 0x8400, 0x9900}, // page_up
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // left
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // right
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // end
    {0x5000, 0x5000, 0x9100, 0xA000}, // down
    {0x5100, 0x5100, 0x7600, 0xA100}, // page_down
    {0x5200, 0x5200, 0x9200, 0xA200}, // insert
    {0x5300, 0x5300, 0x9300, 0xA300}, // del
}};
static_assert(key_codes.size() == static_cast<std::size_t>(PcKey::del) + 1);

// The scan code of the key that types each printable ASCII character (unshifted, shifted).
// Digits and + - * / are those of the main keys: a terminal cannot tell the keypad's.
struct KeyCaps {
    std::uint8_t scan;
    char lower, upper;
};
constexpr KeyCaps key_caps[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

constexpr std::array<std::uint8_t, 128> make_scan_of_char() {
    std::array<std::uint8_t, 128> table{};
    for (const KeyCaps& caps : key_caps) {
        table[static_cast<std::uint8_t>(caps.lower)] = caps.scan;
        table[static_cast<std::uint8_t>(caps.upper)] = caps.scan;
    }
    return table;
}
constexpr std::array<std::uint8_t, 128> scan_of_char = make_scan_of_char();

constexpr bool every_printable_has_a_key() {
    for (int c = 0x20; c < 0x7F; ++c)
        if (scan_of_char[static_cast<std::size_t>(c)] == 0) return false;
    return true;
}
static_assert(every_printable_has_a_key(), "a printable ASCII character lacks its key");

constexpr std::uint16_t with_scan(std::uint8_t scan, std::uint32_t character) {
    return static_cast<std::uint16_t>(std::uint32_t{scan} << 8 | (character & 0xFF));
}

// Control characters that are not Ctrl+letter: the keys whose Ctrl form makes them.
constexpr std::uint16_t ctrl_punctuation(char32_t c) {
    switch (c) {
    case 0x00:
        return 0x0300; // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x1C:
        return 0x2B1C; // Ctrl+Backslash
    case 0x1D:
        return 0x1B1D; // Ctrl+]
    case 0x1E:
        return 0x071E; // Ctrl+6
    case 0x1F:
        return 0x0C1F; // Ctrl+-
    default:
        return 0;
    }
}

} // namespace

std::uint16_t pc_key_code(PcKey key, unsigned modifiers) {
    const KeyCodes& codes = key_codes[static_cast<std::size_t>(key)];
    if ((modifiers & modifier::ctrl) != 0) return codes.ctrl;
    if ((modifiers & modifier::alt) != 0) return codes.alt;
    if ((modifiers & modifier::shift) != 0) return codes.shift;
    return codes.plain;
}

std::uint16_t pc_char_code(char32_t c, bool alt) {
    if (c == 0x08 || c == 0x7F) return pc_key_code(PcKey::backspace, alt ? modifier::alt : 0);
    if (c == 0x09) return pc_key_code(PcKey::tab, alt ? modifier::alt : 0);
    if (c == 0x0D) return pc_key_code(PcKey::enter, alt ? modifier::alt : 0);
    if (c == 0x0A) return pc_key_code(PcKey::enter, alt ? modifier::alt : modifier::ctrl);
    if (c == 0x1B) return pc_key_code(PcKey::esc, alt ? modifier::alt : 0);
    if (c < 0x20) {
        if (const std::uint16_t code = ctrl_punctuation(c); code != 0)
            return alt ? static_cast<std::uint16_t>(code & 0xFF00) : code;
        // Ctrl+letter; with Alt as well the BIOS gives the Alt form.
        const std::uint8_t scan = scan_of_char['a' + c - 1];
        return alt ? with_scan(scan, 0) : with_scan(scan, c);
    }
    if (c < 0x7F) {
        const std::uint8_t scan = scan_of_char[c];
        if (!alt) return with_scan(scan, c);
        // Alt with the top row's keys has codes of its own, 0x78-0x83.
        if (c >= '1' && c <= '9') return with_scan(static_cast<std::uint8_t>(0x78 + (c - '1')), 0);
        if (c == '0') return 0x8100;
        if (c == '-') return 0x8200;
        if (c == '=') return 0x8300;
        return with_scan(scan, 0);
    }
    const int code = cp437_from_unicode(c);
    return code > 0 ? static_cast<std::uint16_t>(code) : 0;
}

} // namespace platform::host
