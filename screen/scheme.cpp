/*
 * Copies one of two constant looks, colour or monochrome, and the matching cursor shapes into the
 * globals that the drawing code reads; video_mode must be set before the choice is made.
 */
#include "scheme.h"

#include "text_page.h"

namespace {

// Combined, these give 0x13 for normal text, 0x31 selected, 0x1B for a hot key and 0x3B for a
// selected hot key.
constexpr ScreenScheme colour_scheme = {
    {0xC9, 0xBB, 0xBC, 0xC8, 0xC4, 0xBA, 0x20, 0xC7, 0xB6, 0xCD, 0xBA, 0xCC, 0xB9, 0xCB, 0xCA},
    0x03,
    0x10,
    0x01,
    0x30,
    0x0B,
    0x0B,
};

// Cursor shapes (first scan line, last): the colour adapter's 8-line cell, the monochrome
// adapter's 14-line one.
constexpr std::uint16_t colour_insert_shape = 0x0408;
constexpr std::uint16_t colour_overwrite_shape = 0x0708;
constexpr std::uint16_t monochrome_insert_shape = 0x080E;
constexpr std::uint16_t monochrome_overwrite_shape = 0x0D0E;

} // namespace

ScreenScheme active_scheme = colour_scheme;

// Both selected combinations come out as 0x70 here, so a hot key does not stand out on the
// highlighted item.
const ScreenScheme monochrome_scheme = {
    {0xC9, 0xBB, 0xBC, 0xC8, 0xC4, 0xBA, 0x20, 0xC7, 0xB6, 0xCD, 0xBA, 0xCC, 0xB9, 0xCB, 0xCA},
    0x07,
    0x00,
    0x00,
    0x70,
    0x0F,
    0x70,
};

std::uint16_t cursor_insert_shape = colour_insert_shape;
std::uint16_t cursor_overwrite_shape = colour_overwrite_shape;

void choose_screen_scheme() {
    if (video_mode == 2 || video_mode == 7) {
        active_scheme = monochrome_scheme;
        cursor_overwrite_shape = monochrome_overwrite_shape;
        cursor_insert_shape = monochrome_insert_shape;
    } else {
        // active_scheme is left alone here; its colours come from the initialiser or from
        // reset_screen_scheme.
        cursor_overwrite_shape = colour_overwrite_shape;
        cursor_insert_shape = colour_insert_shape;
    }
}

void reset_screen_scheme() {
    active_scheme = colour_scheme;
    cursor_insert_shape = colour_insert_shape;
    cursor_overwrite_shape = colour_overwrite_shape;
}
