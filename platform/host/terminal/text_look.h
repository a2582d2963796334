// How a cell's attribute byte and the cursor's shape look on a terminal.
#pragma once

#include <cstdint>

namespace platform::host::terminal {

// The 16 colours of the PC, in the order of the attribute byte's colour bits (blue, green,
// red, intensity). The terminal's own palette numbers them differently (red, green, blue).
enum class PcColour : std::uint8_t {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white,
};

// The look of one cell. In colour the attribute's low nibble is the foreground and its high
// nibble the background (all 16 colours; bit 7 brightens the background instead of
// blinking). Monochrome looks use only the flags.
struct CellLook {
    bool colour = false; // foreground and background apply
    PcColour foreground = PcColour::light_grey;
    PcColour background = PcColour::black;
    bool intense = false;
    bool underline = false;
    bool reverse = false;
    bool invisible = false; // nothing but the background shows

    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The look of `attribute` in video mode `mode`: colours in every mode but 2 and 7; there the
// monochrome adapter's rules: 0x00 and 0x08 invisible, 0x70 reverse, foreground 1 on
// background 0 underlined, bit 3 intense in normal and underlined text.
CellLook look_of_attribute(std::uint8_t attribute, std::uint8_t mode);

// A colour by its red, green and blue levels (0-255 each).
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The PC's own shade of `colour`, as the colour adapter shows it (#0000AA for blue, #AA5500
// for brown, #55FFFF for light cyan).
Rgb pc_rgb(PcColour colour);

// The palette entries in which a terminal without direct colour shows `foreground` on
// `background`, with `palette_size` colours (8, 16 or 256). The PC's colours take their
// places in the palette: in 8 the hue's entry (red, green, blue order), a bright foreground
// bold; in 16 the bright ones the upper eight; in 256 the fixed colours (16-255: the 6 x 6 x 6
// cube and the grey ramp, which themes leave alone) nearest to the PC's shades. Where that
// brings the foreground too near its background (nearer than three quarters of the PC's own
// distance between the two, as the eye weighs colours) or makes it less readable than the
// PC's own pair (a lower contrast ratio of their luminances), the foreground takes the entry
// nearest to its shade that is apart and as readable, where the palette has one; xterm's
// palette stands for the first 16 entries. Light cyan on cyan, the hot key of a highlighted
// menu item (2.34:1 on the PC), is bold blue on cyan in 8 colours (#5C5CFF on #00CDCD, 2.40:1,
// or #0000EE where bold is not bright, 4.75:1), light blue on cyan in 16, and the cube's
// #AFFFFF on #00AFAF (2.40:1) in 256.
struct PaletteColours {
    int foreground = 7;
    int background = 0;
    bool bold = false; // 8 colours: bold gives the bright half
    friend bool operator==(const PaletteColours&, const PaletteColours&) = default;
};
PaletteColours palette_colours(PcColour foreground, PcColour background, int palette_size);

enum class CursorLook : std::uint8_t { hidden, underline, block };

// The terminal cursor that stands for a BIOS cursor shape (high byte first scan line, low
// byte last). Bit 5 of the first line hides it; a cursor that starts in the lower third of
// its cell (0x0607, 0x0708, 0x0D0E) is an underline, a taller one (0x0408, 0x080E) a block.
CursorLook cursor_look(std::uint16_t shape);

} // namespace platform::host::terminal
