#include "text_look.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host::terminal;

namespace {

CellLook colours(PcColour foreground, PcColour background) {
    CellLook look;
    look.colour = true;
    look.foreground = foreground;
    look.background = background;
    return look;
}

CellLook mono(bool intense, bool underline, bool reverse, bool invisible) {
    CellLook look;
    look.intense = intense;
    look.underline = underline;
    look.reverse = reverse;
    look.invisible = invisible;
    return look;
}

struct LookCase {
    std::uint8_t mode;
    std::uint8_t attribute;
    CellLook look;
};

const LookCase look_cases[] = {
    // Colour: the low nibble is the foreground, the high nibble the background, all 16 each.
    {3, 0x13, colours(PcColour::cyan, PcColour::blue)},
    {3, 0x31, colours(PcColour::blue, PcColour::cyan)},
    {3, 0x1B, colours(PcColour::light_cyan, PcColour::blue)},
    {3, 0x4E, colours(PcColour::yellow, PcColour::red)},
    {3, 0x87, colours(PcColour::light_grey, PcColour::dark_grey)},
    {3, 0x00, colours(PcColour::black, PcColour::black)},
    // Monochrome, in mode 7 and in mode 2 alike.
    {7, 0x07, mono(false, false, false, false)},
    {7, 0x0F, mono(true, false, false, false)},
    {7, 0x70, mono(false, false, true, false)},
    {7, 0x78, mono(false, false, true, false)},
    {7, 0xF0, mono(false, false, true, false)},
    {7, 0x01, mono(false, true, false, false)},
    {7, 0x09, mono(true, true, false, false)},
    {7, 0x00, mono(false, false, false, true)},
    {7, 0x08, mono(false, false, false, true)},
    {7, 0x88, mono(false, false, false, true)},
    {2, 0x70, mono(false, false, true, false)},
    {2, 0x0F, mono(true, false, false, false)},
    {2, 0x01, mono(false, true, false, false)},
    {2, 0x00, mono(false, false, false, true)},
    // The colour scheme's attributes on a monochrome screen: plain and intense text.
    {2, 0x13, mono(false, false, false, false)},
    {2, 0x3B, mono(true, false, false, false)},
    {7, 0x71, mono(false, false, false, false)},
};

TEST(LookOfAttribute, ColoursAndMonochromeRules) {
    for (const LookCase& c : look_cases) {
        EXPECT_EQ(look_of_attribute(c.attribute, c.mode), c.look)
            << "mode " << int{c.mode} << ", attribute 0x" << std::hex << int{c.attribute};
    }
}

struct CursorCase {
    std::uint16_t shape;
    CursorLook look;
};

constexpr CursorCase cursor_cases[] = {
    {0x2020, CursorLook::hidden},    {0x2000, CursorLook::hidden},
    {0x2607, CursorLook::hidden},    {0x0607, CursorLook::underline},
    {0x0708, CursorLook::underline}, {0x0D0E, CursorLook::underline},
    {0x0B0C, CursorLook::underline}, {0x0408, CursorLook::block},
    {0x080E, CursorLook::block},     {0x0007, CursorLook::block},
    {0x000D, CursorLook::block},
};

TEST(CursorLook, ShapesOfTheProgramAndTheBios) {
    for (const CursorCase& c : cursor_cases)
        EXPECT_EQ(cursor_look(c.shape), c.look) << "shape 0x" << std::hex << c.shape;
}

} // namespace

namespace {

struct PaletteCase {
    int palette_size;
    std::uint8_t attribute;
    PaletteColours colours;
};

const PaletteCase palette_cases[] = {
    // The scheme's four: cyan on blue, blue on cyan, light cyan on blue, and the highlighted
    // item's hot key, light cyan on cyan (2.34:1 on the PC), which 8 and 16 colours (xterm's
    // #00FFFF on #00CDCD) would bring too near its background, and light grey there would
    // be less readable (#E5E5E5 on #00CDCD, 1.57:1): bold blue, light blue (2.40:1) instead.
    {8, 0x13, {6, 4, false}},
    {8, 0x31, {4, 6, false}},
    {8, 0x1B, {6, 4, true}},
    {8, 0x3B, {4, 6, true}},
    {16, 0x13, {6, 4, false}},
    {16, 0x1B, {14, 4, false}},
    {16, 0x3B, {12, 6, false}},
    // The cube's nearest light cyan, #5FFFFF, is a little less readable than the PC's on
    // blue (10.65:1 against 10.84:1) and on cyan (2.22:1 against 2.34:1): #87FFFF on #0000AF
    // and #AFFFFF on #00AFAF are as readable.
    {256, 0x13, {37, 19, false}},
    {256, 0x31, {19, 37, false}},
    {256, 0x1B, {123, 19, false}},
    {256, 0x3B, {159, 37, false}},
    // Others in their places: yellow on red, brown on black. Light grey on dark grey takes
    // white in 16 colours (xterm's #E5E5E5 on #7F7F7F gives 3.18:1, the PC's pair 3.21:1).
    // Where no entry is as readable as the PC's pair, the place stays: light cyan on blue in
    // 16 colours above (#00FFFF on #0000EE, 7.5:1 against 10.84:1).
    {8, 0x4E, {3, 1, true}},
    {16, 0x06, {3, 0, false}},
    {16, 0x87, {15, 8, false}},
    {256, 0x06, {130, 16, false}},
    // Nothing on nothing stays so.
    {8, 0x00, {0, 0, false}},
    {256, 0x11, {19, 19, false}},
};

} // namespace

TEST(PaletteColours, PlacesThePcsColoursAndKeepsAForegroundApartFromItsBackground) {
    for (const PaletteCase& c : palette_cases) {
        const PaletteColours got =
            palette_colours(static_cast<PcColour>(c.attribute & 0x0F),
                            static_cast<PcColour>(c.attribute >> 4), c.palette_size);
        EXPECT_EQ(got, c.colours) << c.palette_size << " colours, attribute " << std::hex
                                  << int{c.attribute} << ": " << std::dec << got.foreground
                                  << " on " << got.background << (got.bold ? " bold" : "");
    }
}
