/*
 * Checks the help manual as a complete screen: its frame and heading, the return to whatever was
 * on the page before, and the menu item that leads to it. Each test queues keys that end the
 * manual, then opens it. Nothing about the reading position carries over from one visit to the
 * next.
 */
#include <string>

#include <gtest/gtest.h>

#include "help.h"
#include "scripted_keys.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

class Help : public ShellTest {};

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

TEST_F(Help, ManualScreenLayout) {
    ScriptedKeys script;
    script.check([] {
        // The joints fall at columns 31 and 53, above the two vertical lines of the heading, and
        // row 3 closes them at the same columns.
        EXPECT_EQ(screen_row(1), std::string("\xC9") + repeat('\xCD', 29) + "\xD1" +
                                     repeat('\xCD', 21) + "\xD1" + repeat('\xCD', 26) + "\xBB");
        EXPECT_EQ(screen_text(2, 1, 53),
                  "\xBA \x18 \x19 PgUp PgDn Home End eXit \xB3    Online Manual    \xB3");
        // An exact time can be compared only because the clock stands still during the test. The
        // 24 characters fill columns 55 to 78.
        EXPECT_EQ(screen_text(2, 55, 24), "Tue Jan 02 09:05:03 1990");
        EXPECT_EQ(screen_char(2, 80), 0xBA);
        EXPECT_EQ(screen_row(3), std::string("\xC7") + repeat('\xC4', 29) + "\xC1" +
                                     repeat('\xC4', 21) + "\xC1" + repeat('\xC4', 26) + "\xB6");
        // Rows 4 to 24 hold the first 21 manual lines. With an edge and a blank on each side,
        // every one of them has to be 76 characters long to fill 80 columns.
        for (int row = 4; row <= 24; ++row)
            EXPECT_EQ(screen_row(row), "\xBA " + std::string(manual_lines[row - 4].text) + " \xBA");
        EXPECT_EQ(screen_row(25), std::string("\xC8") + repeat('\xCD', 78) + "\xBC");
        EXPECT_EQ(screen_attr(5, 20), 0x13);
    });
    script.then({key::esc});
    help_manual();
}

TEST_F(Help, EveryVisitStartsAtTheTopAndRestoresTheScreen) {
    fill_page('.', 0x4E);
    set_cursor(14, 20);
    const auto before = page_snapshot();
    ScriptedKeys script;
    // End moves far from the top and x leaves, so the next visit would show other lines if the
    // position were kept.
    script.then({key::end, key::typed('x')});
    help_manual();
    EXPECT_EQ(page_snapshot(), before);
    EXPECT_EQ(cursor_row(), 14);
    EXPECT_EQ(cursor_col(), 20);
    script.check([] { EXPECT_EQ(screen_text(5, 3, 76), manual_lines[1].text); }).then({key::esc});
    help_manual();
}

TEST_F(Help, HelpItemReturnsTheMainMenu) {
    ScriptedKeys script;
    script.then({key::esc});
    EXPECT_EQ(help_screen(main_menu), main_menu);
}

} // namespace
