/*
 * Checks the routines that draw boxes, dividers and blank regions and that scroll rows, by calling
 * them and reading the 80 by 25 text page back. Shapes fills the page with dots in attribute 0x4E
 * and sets text_attr to 0x13, so a drawn cell differs from an untouched one in both character and
 * attribute. Scrolling adds four labelled rows on top of that. Positions are one-based, row before
 * column, and sizes are width before height, with width alone for single rows.
 */
#include <string>

#include <gtest/gtest.h>

#include "screen_page.h"
#include "shapes.h"
#include "text_page.h"

namespace {

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

class Shapes : public ScreenTest {
  protected:
    void SetUp() override {
        // The base set-up goes first, so the dots and the attribute set here are what each test
        // starts from.
        ScreenTest::SetUp();
        fill_page('.', 0x4E);
        text_attr = 0x13;
    }
};

TEST_F(Shapes, SingleBoxOverTheWholeScreen) {
    draw_single_box(1, 1, 80, 25);
    EXPECT_EQ(screen_row(1), "\xDA" + repeat('\xC4', 78) + "\xBF");
    for (int row = 2; row <= 24; ++row)
        EXPECT_EQ(screen_row(row), "\xB3" + repeat(' ', 78) + "\xB3") << "row " << row;
    EXPECT_EQ(screen_row(25), "\xC0" + repeat('\xC4', 78) + "\xD9");
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(screen_attr(row, col), 0x13) << row << "," << col;
}

TEST_F(Shapes, DoubleBoxOfTheSmallestSizes) {
    // Height 2 leaves no interior: rows 3 and 4 are the two borders, and the dots in columns 2 and
    // 9 and in row 5 show that nothing spills over.
    draw_double_box(3, 3, 6, 2);
    EXPECT_EQ(screen_text(3, 2, 8), ".\xC9\xCD\xCD\xCD\xCD\xBB.");
    EXPECT_EQ(screen_text(4, 2, 8), ".\xC8\xCD\xCD\xCD\xCD\xBC.");
    EXPECT_EQ(screen_text(5, 3, 6), "......");

    // Width 2 is the other limit: the corners sit side by side in columns 10 and 11 with no bar
    // between them.
    draw_double_box(10, 10, 2, 4);
    EXPECT_EQ(screen_text(10, 10, 3), "\xC9\xBB.");
    EXPECT_EQ(screen_text(11, 10, 3), "\xBA\xBA.");
    EXPECT_EQ(screen_text(12, 10, 3), "\xBA\xBA.");
    EXPECT_EQ(screen_text(13, 10, 3), "\xC8\xBC.");
}

TEST_F(Shapes, DoubleBoxBlanksItsInterior) {
    draw_double_box(1, 1, 80, 25);
    EXPECT_EQ(screen_row(1), "\xC9" + repeat('\xCD', 78) + "\xBB");
    EXPECT_EQ(screen_row(13), "\xBA" + repeat(' ', 78) + "\xBA");
    EXPECT_EQ(screen_row(25), "\xC8" + repeat('\xCD', 78) + "\xBC");
}

TEST_F(Shapes, RowsJoinTheSidesTheyMeet) {
    struct Case {
        void (*draw)(std::int16_t, std::int16_t, std::int16_t);
        std::string row;
    };
    const Case cases[] = {
        {draw_divider, "\xC3" + repeat('\xC4', 78) + "\xB4"},
        {draw_double_divider, "\xC7" + repeat('\xC4', 78) + "\xB6"},
        {draw_sides, "\xB3" + repeat(' ', 78) + "\xB3"},
    };
    for (const Case& c : cases) {
        c.draw(3, 1, 80);
        EXPECT_EQ(screen_row(3), c.row);
        EXPECT_EQ(screen_row(2), repeat('.', 80)) << "nothing else is drawn";
        // Width 2 keeps the two ends and drops the middle, so the expected text is cells 0 and 79
        // of the full row between two dots.
        c.draw(5, 10, 2);
        EXPECT_EQ(screen_text(5, 9, 4),
                  std::string(".").append(c.row, 0, 1).append(c.row, 79).append("."));
    }
}

TEST_F(Shapes, ClearRowsBlanksExactlyItsRegion) {
    clear_rows(2, 3, 4, 2);
    EXPECT_EQ(screen_text(1, 1, 8), "........");
    EXPECT_EQ(screen_text(2, 1, 8), "..    ..");
    EXPECT_EQ(screen_text(3, 1, 8), "..    ..");
    EXPECT_EQ(screen_text(4, 1, 8), "........");
    EXPECT_EQ(screen_attr(2, 3), 0x13);

    // The call above left blanks in this region, so the dots must come back before height 0 can be
    // shown to draw nothing.
    fill_page('.', 0x4E);
    clear_rows(2, 3, 4, 0);
    EXPECT_EQ(screen_text(2, 1, 8), "........") << "height 0 draws nothing";
}

class Scrolling : public Shapes {
  protected:
    void SetUp() override {
        Shapes::SetUp();
        // The rows are written in 0x31 and text_attr then returns to 0x13, which lets a test tell
        // a carried-over attribute from the current one.
        text_attr = 0x31;
        put_text(5, 10, "AAAA");
        put_text(6, 10, "BBBB");
        put_text(7, 10, "CCCC");
        put_text(8, 10, "DDDD");
        text_attr = 0x13;
    }
    // Takes one column on either side of the four letters, so the dots show that scrolling keeps
    // to columns 10 to 13.
    std::string region(int row) { return screen_text(row, 9, 6); }
};

TEST_F(Scrolling, UpMovesRowsAndBlanksTheLast) {
    scroll_rows_up(5, 10, 4, 3);
    EXPECT_EQ(region(5), ".BBBB.");
    EXPECT_EQ(region(6), ".CCCC.");
    EXPECT_EQ(region(7), ".    .");
    EXPECT_EQ(region(8), ".DDDD.") << "rows below the region stay";
    EXPECT_EQ(screen_attr(5, 10), 0x13) << "moved text takes the current attribute";
}

TEST_F(Scrolling, UpOverOneRowOnlyBlanksIt) {
    scroll_rows_up(6, 10, 4, 1);
    EXPECT_EQ(region(5), ".AAAA.");
    EXPECT_EQ(region(6), ".    .");
    EXPECT_EQ(region(7), ".CCCC.");
}

TEST_F(Scrolling, DownMovesRowsAndBlanksTheFirst) {
    scroll_rows_down(5, 10, 4, 3);
    EXPECT_EQ(region(5), ".    .");
    EXPECT_EQ(region(6), ".AAAA.");
    EXPECT_EQ(region(7), ".BBBB.");
    EXPECT_EQ(region(8), ".DDDD.");
}

TEST_F(Scrolling, CharactersThatEndTextMoveLikeAnyOther) {
    const char odd[] = {'x', '\0', 'y', '\n'};
    put_chars(6, 10, 4, odd);
    scroll_rows_up(5, 10, 4, 2);
    // The explicit length 6 is needed because a plain literal would end at the embedded zero byte.
    EXPECT_EQ(region(5), std::string(".x\0y\n.", 6));
}

} // namespace
