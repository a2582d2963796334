/*
 * Feeds scripted terminal input to KeyDecoder and compares the BIOS key codes that come out. A
 * case is written as a list of Items, which input() flattens into the characters and library key
 * codes that FakeInput hands over one at a time. Most of the coverage is in the key_cases table,
 * run by a single test; two further tests cover the limit on keys per call and the binding of
 * extra key codes.
 */
#include "key_decoder.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <curses.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host;
using namespace platform::host::terminal;

namespace {

// What the terminal library hands over: characters, and key codes it decoded itself.
class FakeInput final : public InputSource {
  public:
    explicit FakeInput(std::vector<TerminalInput> items) : items_(std::move(items)) {}
    bool next(TerminalInput& input) override {
        // Running out is how the decoder learns that nothing more is waiting: the Esc alone case
        // yields 0x011B only because no character follows it. The position stays at the end, so
        // later calls fail too.
        if (at_ == items_.size()) return false;
        input = items_[at_++];
        return true;
    }

  private:
    std::vector<TerminalInput> items_;
    // Kept between decode calls, so a second call on the same source goes on where the first one
    // stopped.
    std::size_t at_ = 0;
};

// One piece of a case, converted implicitly from text, a single character or a curses key code.
// The flag in each TerminalInput is true for a key code and false for a character.
struct Item {
    std::vector<TerminalInput> items;
    // Stops at the terminating zero, so character 0 can't be given as text; the Ctrl+@ case passes
    // char32_t{0x00} instead.
    Item(const char32_t* text) { // NOLINT: cases read best as plain text
        for (; *text != U'\0'; ++text) items.push_back({false, static_cast<std::uint32_t>(*text)});
    }
    Item(char32_t c) : items{{false, static_cast<std::uint32_t>(c)}} {}
    // A plain int lands here, as the KEY_ constants do. A character given by number must therefore
    // be wrapped, as in char32_t{0x7F}, or it would be taken for a key code.
    Item(int key_code) : items{{true, static_cast<std::uint32_t>(key_code)}} {}
};

// Joins the parts in order: {esc, U"[Z"} becomes three characters, 0x1B, '[' and 'Z'.
std::vector<TerminalInput> input(std::initializer_list<Item> parts) {
    std::vector<TerminalInput> items;
    for (const Item& part : parts) items.insert(items.end(), part.items.begin(), part.items.end());
    return items;
}

constexpr char32_t esc = 0x1B;

// The expected codes carry the scan code in the high byte and the character in the low byte:
// 0x1E61 is scan code 0x1E with 'a'. Keys without a character have 0 there.
struct KeyCase {
    const char* what;
    std::vector<TerminalInput> input;
    std::vector<std::uint16_t> codes;
};

// Function keys count in banks of twelve: F13 is 12 + 1, Shift+F1, and F34 is 24 + 10, Ctrl+F10.
// In a CSI sequence the modifier is one more than the sum of Shift 1, Alt 2 and Ctrl 4, so 1;8A
// holds all three and must give the code of 1;5A. Cases that drop a sequence end with a plain 'a',
// which shows that decoding resumes right after it and that no part of the sequence leaks out as
// typed text.
const std::vector<KeyCase> key_cases = {
    {"Esc alone", input({esc}), {0x011B}},
    {"Enter", input({U'\r'}), {0x1C0D}},
    {"keypad Enter", input({KEY_ENTER}), {0x1C0D}},
    {"Ctrl+Enter (line feed)", input({U'\n'}), {0x1C0A}},
    {"Backspace as DEL", input({char32_t{0x7F}}), {0x0E08}},
    {"Backspace as ^H", input({char32_t{0x08}}), {0x0E08}},
    {"Backspace decoded", input({KEY_BACKSPACE}), {0x0E08}},
    {"Tab", input({U'\t'}), {0x0F09}},
    {"Shift+Tab decoded", input({KEY_BTAB}), {0x0F00}},
    {"Shift+Tab undecoded", input({esc, U"[Z"}), {0x0F00}},
    {"F1", input({KEY_F(1)}), {0x3B00}},
    {"F10", input({KEY_F(10)}), {0x4400}},
    {"F12", input({KEY_F(12)}), {0x8600}},
    {"Shift+F1 as F13", input({KEY_F(13)}), {0x5400}},
    {"Ctrl+F10 as F34", input({KEY_F(34)}), {0x6700}},
    {"Alt+F1 as F49", input({KEY_F(49)}), {0x6800}},
    {"F1 as SS3 P", input({esc, U"OP"}), {0x3B00}},
    {"F10 as CSI 21~", input({esc, U"[21~"}), {0x4400}},
    {"F1 of the Linux console", input({esc, U"[[A"}), {0x3B00}},
    {"Shift+F1 as CSI 1;2P", input({esc, U"[1;2P"}), {0x5400}},
    {"cursor keys decoded",
     input({KEY_HOME, KEY_UP, KEY_PPAGE, KEY_LEFT, KEY_RIGHT, KEY_END, KEY_DOWN, KEY_NPAGE, KEY_IC,
            KEY_DC}),
     {0x4700, 0x4800, 0x4900, 0x4B00, 0x4D00, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300}},
    {"keypad and VT220 editing keys",
     input({KEY_A1, KEY_C3, KEY_FIND, KEY_SELECT}),
     {0x4700, 0x5100, 0x4700, 0x4F00}},
    {"shifted cursor keys are the plain ones",
     input({KEY_SR, KEY_SLEFT, KEY_SDC}),
     {0x4800, 0x4B00, 0x5300}},
    {"cursor keys undecoded",
     input({esc, U"[A", esc, U"[H", esc, U"[4~", esc, U"[5~"}),
     {0x4800, 0x4700, 0x4F00, 0x4900}},
    {"the keypad's digits in application mode",
     input({esc,   U"Op", esc,   U"Oq", esc,   U"Or", esc,   U"Os", esc,   U"Ot", esc,
            U"Ou", esc,   U"Ov", esc,   U"Ow", esc,   U"Ox", esc,   U"Oy", esc,   U"On"}),
     {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939, 0x532E}},
    {"the keypad's operators and Enter in application mode",
     input({esc, U"Ok", esc, U"Om", esc, U"Oj", esc, U"Oo", esc, U"OM"}),
     {0x4E2B, 0x4A2D, 0x372A, 0x352F, 0x1C0D}},
    {"Ctrl+Up", input({esc, U"[1;5A"}), {0x8D00}},
    {"Alt+Left", input({esc, U"[1;3D"}), {0x9B00}},
    {"Ctrl+Del", input({esc, U"[3;5~"}), {0x9300}},
    {"Ctrl wins over Alt and Shift", input({esc, U"[1;8A"}), {0x8D00}},
    {"letters", input({U"xX"}), {0x2D78, 0x2D58}},
    {"Ctrl+X", input({char32_t{0x18}}), {0x2D18}},
    {"Alt+X", input({esc, U'x'}), {0x2D00}},
    {"Alt+Shift+X", input({esc, U'X'}), {0x2D00}},
    {"Ctrl+A and Ctrl+Z", input({char32_t{0x01}, char32_t{0x1A}}), {0x1E01, 0x2C1A}},
    {"Ctrl+@ and Ctrl+]", input({char32_t{0x00}, char32_t{0x1D}}), {0x0300, 0x1B1D}},
    {"digits and their shifts", input({U"1!0)"}), {0x0231, 0x0221, 0x0B30, 0x0B29}},
    {"Alt+1 .. Alt+0 are F1 .. F10, Alt with the rest of the top row is Alt",
     input({esc, U'1', esc, U'5', esc, U'9', esc, U'0', esc, U'-', esc, U'='}),
     {0x3B00, 0x3F00, 0x4300, 0x4400, 0x8200, 0x8300}},
    {"xterm's eight-bit Alt+1, Alt+5, Alt+9, Alt+0 and Alt+X; other Latin-1 characters typed",
     input({U"\u00B1\u00B5\u00B9\u00B0\u00F8\u00AF\u00BA\u00E9"}),
     {0x3B00, 0x3F00, 0x4300, 0x4400, 0x2D00, 0x00A7, 0x0082}},
    {"punctuation", input({U" /?\\`"}), {0x3920, 0x352F, 0x353F, 0x2B5C, 0x2960}},
    {"Alt with a decoded key", input({esc, KEY_F(1), esc, KEY_UP}), {0x6800, 0x9800}},
    {"Alt+Esc", input({esc, esc}), {0x0100}},
    {"Alt+Up as Esc Esc [ A", input({esc, esc, U"[A"}), {0x9800}},
    {"Alt+Backspace", input({esc, char32_t{0x7F}}), {0x0E00}},
    {"Alt+[ alone", input({esc, U'['}), {0x1A00}},
    {"typed UTF-8 characters", input({U"ä█ß"}), {0x0084, 0x00DB, 0x00E1}},
    {"a character the PC lacks", input({U"€a"}), {0x1E61}},
    {"an unknown sequence is dropped whole", input({esc, U"[99~a"}), {0x1E61}},
    {"a sequence cut off is dropped", input({esc, U"[1;"}), {}},
    {"a key number too long is dropped whole", input({esc, U"[99999999999~a"}), {0x1E61}},
    {"a modifier too long is dropped whole", input({esc, U"[1;99999999999Aa"}), {0x1E61}},
    {"an unknown key code", input({999, U'a'}), {0x1E61}},
    {"several keys in one read", input({U"ab", KEY_UP, esc}), {0x1E61, 0x3062, 0x4800, 0x011B}},
};

// Each case gets a fresh decoder and source, so no state passes from one to the next, and a
// failing case doesn't stop the rest.
TEST(KeyDecoder, TerminalInputBecomesBiosCodes) {
    for (const KeyCase& c : key_cases) {
        KeyDecoder decoder;
        FakeInput source(c.input);
        EXPECT_EQ(decoder.decode(source), c.codes) << c.what;
    }
}

TEST(KeyDecoder, StopsReadingOnceItHasAsManyKeysAsAsked) {
    KeyDecoder decoder;
    FakeInput source(input({U"ab", esc, U"[A", U"cd"}));
    // The limit counts keys, not input items: 'a' and 'b' take one item each and Up takes three,
    // so five items are read and "cd" is left.
    EXPECT_EQ(decoder.decode(source, 3), (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x4800}));
    // The rest waits in the source, whole.
    EXPECT_EQ(decoder.decode(source), (std::vector<std::uint16_t>{0x2E63, 0x2064}));
    EXPECT_TRUE(decoder.decode(source, 0).empty());
}

// Binding comes before decoding. A bound code gives the same result as the key's escape sequence:
// 600 yields 0x8D00, as Esc [ 1;5A does in the table.
TEST(KeyDecoder, KeysOfTheTerminalsDescriptionCanBeBound) {
    KeyDecoder decoder;
    decoder.bind(600, PcKey::up, modifier::ctrl);
    decoder.bind(601, PcKey::page_down, modifier::alt);
    FakeInput source(input({600, 601}));
    EXPECT_EQ(decoder.decode(source), (std::vector<std::uint16_t>{0x8D00, 0xA100}));
}

} // namespace
