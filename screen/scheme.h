// The look of every screen as data: frame characters and the attribute words from which the
// screens compose their four attribute combinations.
#pragma once

#include <cstdint>

struct ScreenScheme {
    std::uint16_t frame_chars[15]; // code page 437 codes in the low bytes
    std::uint16_t fg_normal;
    std::uint16_t bg_normal;
    std::uint16_t fg_select;
    std::uint16_t bg_select;
    std::uint16_t fg_hotkey;
    std::uint16_t fg_hotkey_select;
};
static_assert(sizeof(ScreenScheme) == 21 * sizeof(std::uint16_t));

// The frame_chars entries that the drawing routines read.
enum FrameChar : int {
    frame_double_top_left = 0,
    frame_double_top_right = 1,
    frame_double_bottom_right = 2,
    frame_double_bottom_left = 3,
    frame_single_horizontal = 4,
    frame_double_vertical = 5,
    frame_fill = 6,
    frame_double_tee_right = 7,
    frame_double_tee_left = 8,
    frame_double_horizontal = 9,
};

// The scheme all drawing reads; the colour values until start-up finds a monochrome display.
extern ScreenScheme active_scheme;
extern const ScreenScheme monochrome_scheme;

// The four attribute combinations the screens write in, composed from the active scheme
// where they are used.
inline std::uint16_t normal_attribute() {
    return active_scheme.fg_normal | active_scheme.bg_normal;
}
inline std::uint16_t selected_attribute() {
    return active_scheme.fg_select | active_scheme.bg_select;
}
inline std::uint16_t hotkey_attribute() {
    return active_scheme.fg_hotkey | active_scheme.bg_normal;
}
inline std::uint16_t selected_hotkey_attribute() {
    return active_scheme.fg_hotkey_select | active_scheme.bg_select;
}

// Shapes for set_cursor_shape: high byte first scan line, low byte last.
constexpr std::uint16_t cursor_hidden = 0x2020;
extern std::uint16_t cursor_insert_shape;
extern std::uint16_t cursor_overwrite_shape;

// Start-up's choice, from video_mode: modes 2 and 7 take the monochrome scheme and the
// monochrome adapter's cursor lines, every other mode keeps the colours.
void choose_screen_scheme();

// Resets both records and shapes to their power-on values (tests).
void reset_screen_scheme();
