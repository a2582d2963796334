#include "text_look.h"

#include <array>

namespace {

// ORDER PcColour: blue, green and red bits to the terminal's red, green and blue.
constexpr std::array<int, 8> ansi_of_hue = {0, 4, 2, 6, 1, 5, 3, 7};

bool monochrome_mode(std::uint8_t mode) {
    return mode == 2 || mode == 7;
}

} // namespace

int ansi_hue(PcColour colour) {
    return ansi_of_hue[static_cast<std::size_t>(static_cast<int>(colour) & 7)];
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
    // Tested before intensity, so 0x08 is invisible too, and 0xF0 is reverse like 0x70 because bit
    // 7 was masked off.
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
    // Asks in whole numbers whether first / (last + 1) is at least 2/3. 0x0607 gives 18 >= 16, an
    // underline; 0x0408 gives 12 >= 18, which fails, so a block.
    return 3 * (first & 0x1F) >= 2 * (last + 1) ? CursorLook::underline : CursorLook::block;
}
