#include "text_look.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::host::terminal {

namespace {

// ORDER PcColour: blue, green and red bits to the terminal's red, green and blue.
constexpr std::array<int, 8> ansi_of_hue = {0, 4, 2, 6, 1, 5, 3, 7};

// ORDER PcColour: the colour adapter's shades; brown is dark yellow with half its green.
constexpr std::array<Rgb, 16> pc_shades = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
static_assert(pc_shades.size() == static_cast<std::size_t>(PcColour::white) + 1);

// The levels of xterm's colour cube (entries 16-231, red major) and its grey ramp (232-255,
// 8 to 238 in steps of 10).
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int cube_first = 16;
constexpr int grey_first = 232;
constexpr int grey_count = 24;

constexpr Rgb fixed_colour(int index) {
    if (index >= grey_first) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - grey_first));
        return {level, level, level};
    }
    const int cube = index - cube_first;
    return {static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube / 36)]),
            static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube / 6 % 6)]),
            static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube % 6)])};
}

constexpr int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// The square of how far apart two colours look: the distance of their levels weighted as
// the eye weighs them ("redmean": green most, red more in reddish colours, blue in bluish).
constexpr int seen_distance(Rgb a, Rgb b) {
    const int red_mean = (a.red + b.red) / 2;
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return ((512 + red_mean) * red * red >> 8) + 4 * green * green +
           ((767 - red_mean) * blue * blue >> 8);
}

// xterm's first 16 colours, for terminals whose palette the program cannot see.
constexpr std::array<Rgb, 16> xterm_palette = {{
    {0x00, 0x00, 0x00},
    {0xCD, 0x00, 0x00},
    {0x00, 0xCD, 0x00},
    {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE},
    {0xCD, 0x00, 0xCD},
    {0x00, 0xCD, 0xCD},
    {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// How bright a colour looks, for contrast ratios: its relative luminance (sRGB levels made
// linear, weighed as the eye weighs red, green and blue), from 0 to 1.
double luminance(Rgb colour) {
    const auto linear = [](std::uint8_t level) {
        const double value = level / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

// How readable one colour is on another: the ratio of their luminances with the glare of a
// screen added (1 for the same colour, 21 for black and white).
double contrast(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr Rgb palette_rgb(int index) {
    return index < cube_first ? xterm_palette[static_cast<std::size_t>(index)]
                              : fixed_colour(index);
}
constexpr std::array<int, 16> make_cube_of_colour() {
    std::array<int, 16> table{};
    for (std::size_t colour = 0; colour < table.size(); ++colour) {
        int best = cube_first;
        for (int index = cube_first; index < grey_first + grey_count; ++index)
            if (distance(fixed_colour(index), pc_shades[colour]) <
                distance(fixed_colour(best), pc_shades[colour]))
                best = index;
        table[colour] = best;
    }
    return table;
}
constexpr std::array<int, 16> cube_of_colour = make_cube_of_colour();
// Blue #0000AA is the cube's #0000AF; light cyan #55FFFF its #5FFFFF (by distance alone).
static_assert(cube_of_colour[1] == 19 && cube_of_colour[11] == 87);

bool monochrome_mode(std::uint8_t mode) {
    return mode == 2 || mode == 7;
}

int ansi_hue(PcColour colour) {
    return ansi_of_hue[static_cast<std::size_t>(static_cast<int>(colour) & 7)];
}

bool bright(PcColour colour) {
    return (static_cast<int>(colour) & 8) != 0;
}

int cube_colour(PcColour colour) {
    return cube_of_colour[static_cast<std::size_t>(colour) & 15];
}

} // namespace

Rgb pc_rgb(PcColour colour) {
    return pc_shades[static_cast<std::size_t>(colour) & 15];
}

PaletteColours palette_colours(PcColour foreground, PcColour background, int palette_size) {
    // The PC's colours in their places; in 8 colours entries 8-15 stand for bold.
    const auto place = [palette_size](PcColour colour) {
        if (palette_size >= 256) return cube_colour(colour);
        return ansi_hue(colour) + (bright(colour) ? 8 : 0);
    };
    const int background_entry = palette_size >= 16 ? place(background) : ansi_hue(background);
    const Rgb shown_background = palette_rgb(background_entry);
    const Rgb wanted = pc_rgb(foreground);
    // Apart: at least three quarters of the PC's distance, compared as squares.
    const int needed = seen_distance(wanted, pc_rgb(background)) * 9 / 16;
    const auto apart = [&](int entry) {
        return seen_distance(palette_rgb(entry), shown_background) >= needed;
    };
    // Readable: at least the contrast of the PC's own pair (a hair less for rounding).
    const double pc_contrast = contrast(wanted, pc_rgb(background)) - 1e-6;
    const auto readable = [&](int entry) {
        return contrast(palette_rgb(entry), shown_background) >= pc_contrast;
    };
    // The entry nearest to the foreground's shade among those that `fits`; -1 for none.
    const int first = palette_size >= 256 ? cube_first : 0;
    const int end = palette_size >= 256 ? grey_first + grey_count : 16;
    const auto nearest = [&](auto fits) {
        int best = -1;
        for (int entry = first; entry < end; ++entry) {
            if (fits(entry) && (best < 0 || seen_distance(palette_rgb(entry), wanted) <
                                                seen_distance(palette_rgb(best), wanted)))
                best = entry;
        }
        return best;
    };
    int foreground_entry = place(foreground);
    if (!apart(foreground_entry) || !readable(foreground_entry)) {
        // Apart and as readable as the PC's pair where the palette has such an entry; else
        // apart only, where the place is not.
        int best = nearest([&](int entry) { return apart(entry) && readable(entry); });
        if (best < 0 && !apart(foreground_entry)) best = nearest(apart);
        if (best >= 0) foreground_entry = best;
    }
    if (palette_size >= 16) return {foreground_entry, background_entry, false};
    return {foreground_entry & 7, background_entry, foreground_entry >= 8};
}

CellLook look_of_attribute(std::uint8_t attribute, std::uint8_t mode) {
    CellLook look;
    if (!monochrome_mode(mode)) {
        look.colour = true;
        look.foreground = static_cast<PcColour>(attribute & 0x0F);
        look.background = static_cast<PcColour>(attribute >> 4);
        return look;
    }
    // The monochrome adapter looks at the colour bits without intensity and blink.
    const int foreground = attribute & 0x07;
    const int background = (attribute >> 4) & 0x07;
    if (foreground == 0 && background == 0) {
        look.invisible = true;
    } else if (foreground == 0 && background == 7) {
        look.reverse = true;
    } else {
        look.intense = (attribute & 0x08) != 0;
        look.underline = foreground == 1 && background == 0;
    }
    return look;
}

CursorLook cursor_look(std::uint16_t shape) {
    const int first = (shape >> 8) & 0xFF;
    const int last = shape & 0x1F;
    if ((first & 0x20) != 0) return CursorLook::hidden;
    return 3 * (first & 0x1F) >= 2 * (last + 1) ? CursorLook::underline : CursorLook::block;
}

} // namespace platform::host::terminal
