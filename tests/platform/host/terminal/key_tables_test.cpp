#include "key_tables.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host::terminal;
using namespace platform::host;

namespace {

PcKey key_at(int index) {
    return static_cast<PcKey>(index);
}

// A row copied from its neighbour and not changed in full gives two keys one code.
TEST(KeyTables, TwoKeysNeverShareACodeWhateverTheModifiers) {
    std::map<std::uint16_t, int> key_of_code;
    for (int key = 0; key < pc_key_count; ++key) {
        for (const unsigned modifiers : {0u, modifier::shift, modifier::ctrl, modifier::alt}) {
            const std::uint16_t code = pc_key_code(key_at(key), modifiers);
            const auto [known, added] = key_of_code.emplace(code, key);
            EXPECT_TRUE(added || known->second == key)
                << "keys " << known->second << " and " << key << " share " << std::hex << code;
        }
    }
}

// The keypad's digits in application mode type their digit on the scan code of the cursor
// key that shares their cap, so that a program that reads scan codes sees keypad 8 as Up.
TEST(KeyTables, TheKeypadsDigitsLieOnTheirCursorKeys) {
    struct Case {
        char32_t letter;
        char typed;
        std::optional<PcKey> cursor_key; // none: keypad 5, which has no cursor key
    };
    for (const Case c :
         {Case{'p', '0', PcKey::insert}, Case{'q', '1', PcKey::end}, Case{'r', '2', PcKey::down},
          Case{'s', '3', PcKey::page_down}, Case{'t', '4', PcKey::left},
          Case{'u', '5', std::nullopt}, Case{'v', '6', PcKey::right}, Case{'w', '7', PcKey::home},
          Case{'x', '8', PcKey::up}, Case{'y', '9', PcKey::page_up}, Case{'n', '.', PcKey::del}}) {
        const std::uint16_t scan =
            c.cursor_key ? pc_key_code(*c.cursor_key, 0) & 0xFF00 : std::uint16_t{0x4C00};
        EXPECT_EQ(keypad_key(c.letter), scan | static_cast<std::uint8_t>(c.typed))
            << static_cast<char>(c.letter);
    }
    for (const char32_t none : {U'a', U'z', U'P', U'~'}) {
        EXPECT_EQ(keypad_key(none), 0) << static_cast<char>(none);
    }
}

// CSI 11~ .. 24~ number the function keys with gaps at 16 and 22, as the VT220 left them.
TEST(KeyTables, TildeNumbersCountTheFunctionKeysAroundTheirGaps) {
    const int function_key_numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    std::set<int> numbered;
    for (int i = 0; i < 12; ++i) {
        const int number = function_key_numbers[i];
        PcKey key{};
        ASSERT_TRUE(tilde_key(number, key)) << number;
        EXPECT_EQ(key, key_at(static_cast<int>(PcKey::f1) + i)) << number;
        numbered.insert(number);
    }
    for (int number = 9; number <= 30; ++number) {
        PcKey key{};
        if (!numbered.contains(number)) {
            EXPECT_FALSE(tilde_key(number, key)) << number;
        }
    }
}

TEST(KeyTables, AltDigitsAndEightBitAltKeysEndAtTheirRangesEdges) {
    struct Case {
        char32_t c;
        int function_key; // alt_digit_function_key
        char32_t alt_key; // eight_bit_alt_key
    };
    for (const Case c : {Case{'0', 10, 0}, Case{'1', 1, 0}, Case{'9', 9, 0}, Case{'/', 0, 0},
                         Case{':', 0, 0}, Case{'x', 0, 0}, Case{0xB0, 0, '0'}, Case{0xB1, 0, '1'},
                         Case{0xB9, 0, '9'}, Case{0xAF, 0, 0}, Case{0xBA, 0, 0}, Case{0xF8, 0, 'x'},
                         Case{0xD8, 0, 0}, Case{0x1B0, 0, 0}}) {
        EXPECT_EQ(alt_digit_function_key(c.c), c.function_key)
            << std::hex << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(eight_bit_alt_key(c.c), c.alt_key) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

// A library code listed twice would leave the second entry dead.
TEST(KeyTables, EachLibraryKeyIsListedOnce) {
    std::set<int> codes;
    for (const LibraryKey& k : library_keys()) {
        EXPECT_TRUE(codes.insert(k.code).second) << k.code;
    }
}

TEST(PcCharCode, EveryPrintableAsciiCharacterHasItsKeyAndAnAltForm) {
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const std::uint16_t code = pc_char_code(c, false);
        EXPECT_EQ(code & 0xFF, c) << static_cast<char>(c);
        EXPECT_NE(code >> 8, 0) << static_cast<char>(c);
        const std::uint16_t alt = pc_char_code(c, true);
        EXPECT_NE(alt, 0) << static_cast<char>(c);
        EXPECT_EQ(alt & 0xFF, 0) << static_cast<char>(c);
    }
}

// A letter's key is one key: small, capital, with Ctrl and with Alt on one scan code. The
// terminal sends Ctrl+H, I, J and M as Backspace, Tab, Ctrl+Enter and Enter.
TEST(PcCharCode, ALettersFormsAllComeFromItsKey) {
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        const std::uint16_t scan = pc_char_code(c, false) & 0xFF00;
        EXPECT_EQ(pc_char_code(c - 'a' + 'A', false), scan | (c - 'a' + 'A'))
            << static_cast<char>(c);
        EXPECT_EQ(pc_char_code(c, true), scan) << static_cast<char>(c);
        if (const char32_t control = c - 'a' + 1; c != 'h' && c != 'i' && c != 'j' && c != 'm') {
            EXPECT_EQ(pc_char_code(control, false), scan | control) << static_cast<char>(c);
        }
    }
}

} // namespace
