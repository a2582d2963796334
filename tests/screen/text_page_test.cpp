/*
 * Checks the functions that write, read, save and restore the text page, and those for the cursor.
 * Most tests fill the page with a known character, make one call and read single cells back, so
 * that a cell written by mistake shows up as well as a missing one. Rows and columns count from 1
 * in these calls, while get_cursor packs them from 0. The writers take their colour from the
 * global text_attr, which tests set before writing when the colour matters.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pc.h"
#include "scheme.h"
#include "screen_page.h"
#include "startup.h"
#include "text_page.h"

namespace {

class TextPage : public ScreenTest {};

TEST_F(TextPage, PutTextStopsAtTheEndOfTextOrANewline) {
    struct Case {
        const char* text;
        std::string shown; // columns 1-8 of row 1 after writing at (1, 1) over dots
    };
    const Case cases[] = {
        {"", "........"},
        {"abc\ndef", "abc....."},
        {"abcdefgh", "abcdefgh"},
    };
    for (const Case& c : cases) {
        // Filled afresh for each case, so the dots after a short text prove that the writer
        // stopped there and did not pad with blanks.
        fill_page('.', 0x07);
        put_text(1, 1, c.text);
        EXPECT_EQ(screen_text(1, 1, 8), c.shown) << "text \"" << c.text << "\"";
    }
}

TEST_F(TextPage, WritersGiveEveryCellTheCurrentAttribute) {
    fill_page(' ', 0x00);
    text_attr = 0x13;
    put_text(3, 5, "ab");
    text_attr = 0x0131; // only the low byte is an attribute
    put_text(3, 7, "cd");
    EXPECT_EQ(screen_text(3, 5, 4), "abcd");
    EXPECT_EQ(screen_attr(3, 5), 0x13);
    EXPECT_EQ(screen_attr(3, 6), 0x13);
    EXPECT_EQ(screen_attr(3, 7), 0x31);
    EXPECT_EQ(screen_attr(3, 8), 0x31);
    // The cell after the text keeps the fill's 0x00, so the attribute goes no further than the
    // characters.
    EXPECT_EQ(screen_attr(3, 9), 0x00);
    EXPECT_EQ(text_attr, 0x0131) << "writers never change text_attr";
}

TEST_F(TextPage, TextPastColumn80GoesOnInTheNextRow) {
    fill_page(' ', 0x07);
    // Column 79 leaves room for two characters in row 1; the third lands in column 1 of row 2.
    put_text(1, 79, "xyz");
    EXPECT_EQ(screen_char(1, 79), 'x');
    EXPECT_EQ(screen_char(1, 80), 'y');
    EXPECT_EQ(screen_char(2, 1), 'z');
}

TEST_F(TextPage, PutTextVerticalGoesDownOneColumn) {
    fill_page(' ', 0x07);
    put_text_vertical(23, 53, "\xC2\xB3\xC1");
    EXPECT_EQ(screen_char(23, 53), 0xC2);
    EXPECT_EQ(screen_char(24, 53), 0xB3);
    EXPECT_EQ(screen_char(25, 53), 0xC1);
    EXPECT_EQ(screen_char(23, 54), ' ');
}

TEST_F(TextPage, PutCharsWritesEveryByteValue) {
    fill_page('.', 0x07);
    const char bytes[] = {'\0', '\n', 'q'};
    // The count alone sets the length: the zero byte and the newline, either of which would end
    // put_text, are stored as characters.
    put_chars(2, 2, 3, bytes);
    EXPECT_EQ(screen_char(2, 2), 0x00);
    EXPECT_EQ(screen_char(2, 3), 0x0A);
    EXPECT_EQ(screen_char(2, 4), 'q');
    EXPECT_EQ(screen_char(2, 5), '.');
}

TEST_F(TextPage, GetTextReadsCharactersAndEndsThem) {
    fill_page(' ', 0x07);
    put_text(7, 10, "abcd");
    char dest[8];
    // The filler marks bytes that get_text must not touch: three characters and a terminating zero
    // leave dest[4] as it was.
    std::memset(dest, 'Z', sizeof dest);
    get_text(7, 10, 3, dest);
    EXPECT_EQ(std::string(dest, 4), std::string("abc\0", 4));
    EXPECT_EQ(dest[4], 'Z') << "exactly count + 1 bytes are written";
}

TEST_F(TextPage, GetCursorGivesZeroBasedRowAndColumn) {
    set_cursor(5, 10);
    // The row is in the high byte and the column in the low one, each less 1: row 5, column 10
    // gives 0x04 and 0x09.
    EXPECT_EQ(get_cursor(), 0x0409);
    set_cursor(25, 80);
    EXPECT_EQ(get_cursor(), 0x184F);
}

TEST_F(TextPage, SetCursorShapeReachesTheBios) {
    set_cursor_shape(cursor_hidden);
    EXPECT_EQ(cursor_shape(), 0x2020);
    set_cursor_shape(0x0708);
    EXPECT_EQ(cursor_shape(), 0x0708);
}

TEST_F(TextPage, VideoPageFollowsTheModeOnEveryCall) {
    struct Case {
        std::int16_t mode;
        std::uint16_t segment;
    };
    // Mode 7 comes at both ends, so a page address remembered from an earlier mode would fail.
    for (const Case c : {Case{7, 0xB000}, Case{2, 0xB800}, Case{3, 0xB800}, Case{7, 0xB000}}) {
        video_mode = c.mode;
        EXPECT_EQ(video_page(), far_pointer(c.segment, 0)) << "mode " << c.mode;
        text_attr = 0x07;
        put_text(1, 1, "M");
        // Reads the segment's first cell directly, not through video_page, to prove where the text
        // really went.
        EXPECT_EQ(*far_pointer(c.segment, 0), 'M') << "mode " << c.mode;
        *far_pointer(c.segment, 0) = ' ';
    }
}

TEST_F(TextPage, RestoreBringsBackEveryCellButNotTheCursor) {
    std::uint8_t* page = video_page();
    // The page is 80 x 25 cells of two bytes, 4000 in all. The pattern differs from byte to byte
    // and from row to row, so a shifted or partial restore would show, in characters and
    // attributes alike.
    for (int i = 0; i < 4000; ++i) page[i] = static_cast<std::uint8_t>(i * 7 + 3);
    ScreenBuffer saved{};
    save_screen(saved);
    text_attr = 0x31;
    fill_page('#', 0x4E);
    set_cursor(12, 40);
    restore_screen(saved);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(page[i], static_cast<std::uint8_t>(i * 7 + 3)) << "byte " << i;
    // Row 12, column 40 is 0x0B and 0x27 counted from 0: the cursor stays where it was put after
    // the save.
    EXPECT_EQ(get_cursor(), 0x0B27);
}

} // namespace
