/*
 * Checks that choose_screen_scheme sets the attributes and cursor shapes to suit video_mode. Each
 * case resets the scheme, sets the mode, makes the choice and reads the results back through the
 * accessors and globals; modes 7 and 2 must come out alike.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "pc.h"
#include "scheme.h"
#include "startup.h"

namespace {

TEST(ScreenScheme, ModeChoosesAttributesAndCursorShapes) {
    struct Case {
        std::int16_t mode;
        std::uint16_t normal, selected, hotkey, selected_hotkey;
        std::uint16_t insert_shape, overwrite_shape;
    };
    const Case cases[] = {
        {3, 0x13, 0x31, 0x1B, 0x3B, 0x0408, 0x0708},
        {7, 0x07, 0x70, 0x0F, 0x70, 0x080E, 0x0D0E},
        {2, 0x07, 0x70, 0x0F, 0x70, 0x080E, 0x0D0E},
    };
    for (const Case& c : cases) {
        // Clears the previous case's choice, so that a value left over from it cannot pass for
        // this mode's.
        reset_screen_scheme();
        video_mode = c.mode;
        choose_screen_scheme();
        EXPECT_EQ(normal_attribute(), c.normal) << "mode " << c.mode;
        EXPECT_EQ(selected_attribute(), c.selected) << "mode " << c.mode;
        EXPECT_EQ(hotkey_attribute(), c.hotkey) << "mode " << c.mode;
        EXPECT_EQ(selected_hotkey_attribute(), c.selected_hotkey) << "mode " << c.mode;
        EXPECT_EQ(cursor_insert_shape, c.insert_shape) << "mode " << c.mode;
        EXPECT_EQ(cursor_overwrite_shape, c.overwrite_shape) << "mode " << c.mode;
        EXPECT_EQ(0, std::memcmp(active_scheme.frame_chars, monochrome_scheme.frame_chars,
                                 sizeof active_scheme.frame_chars))
            << "frames look the same in every mode";
    }
    // The scheme is global, so it is reset once more for the tests that run after this one.
    reset_screen_scheme();
}

} // namespace
