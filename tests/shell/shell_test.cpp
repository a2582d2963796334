/*
 * Checks the frame, the title and the ways the program ends. The drawing tests compare the page
 * cell by cell. Functions that end the process run inside EXPECT_EXIT, in a child process, so the
 * parent sees only the exit status and the error output; a screen check in the child has to report
 * through the status as well.
 */
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "pc.h"
#include "scripted_keys.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

class Shell : public ShellTest {};

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

TEST_F(Shell, MainFrameBlanksItsInsideAndDrawsDividersTeesAndBanner) {
    // Filled with a foreign character and colour, so that any cell the frame fails to draw shows
    // up.
    fill_page('#', 0x4E);
    draw_main_frame();
    EXPECT_EQ(screen_row(1), "\xDA" + repeat('\xC4', 78) + "\xBF");
    for (const int row : {2, 4, 6, 14, 22})
        EXPECT_EQ(screen_row(row), "\xB3" + repeat(' ', 78) + "\xB3") << "row " << row;
    for (const int row : {3, 5})
        EXPECT_EQ(screen_row(row), "\xC3" + repeat('\xC4', 78) + "\xB4") << "row " << row;
    // The divider between the two bottom boxes is in column 53: 1 + 51 + 1 + 26 + 1 = 80. The
    // banner with its blank must therefore fill exactly 51 columns.
    EXPECT_EQ(screen_row(23), "\xC3" + repeat('\xC4', 51) + "\xC2" + repeat('\xC4', 26) + "\xB4");
    EXPECT_EQ(screen_row(24),
              "\xB3" + std::string(product_banner) + " \xB3" + repeat(' ', 26) + "\xB3");
    EXPECT_EQ(screen_row(25), "\xC0" + repeat('\xC4', 51) + "\xC1" + repeat('\xC4', 26) + "\xD9");
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(screen_attr(row, col), 0x13) << row << "," << col;
}

// The title occupies columns 3 to 78 from row 6 on. The single cells checked last lie just outside
// it and must keep what the frame drew.
TEST_F(Shell, TitleCoversTheWorkAreaAndNothingElse) {
    draw_main_frame();
    draw_title();
    for (int i = 0; i < title_lines; ++i)
        EXPECT_EQ(screen_text(6 + i, 3, 76), title_picture[i]) << "row " << 6 + i;
    EXPECT_EQ(screen_text(9, 25, 29), "\xB3  \xB3 M U R M  \xEC  E L I N \xB3  \xB3");
    EXPECT_EQ(screen_text(17, 25, 7), "\xB4  \xEF  \xC3");
    EXPECT_EQ(screen_char(6, 2), ' ');
    EXPECT_EQ(screen_char(6, 79), ' ');
    EXPECT_EQ(screen_char(5, 3), 0xC4);
    EXPECT_EQ(screen_char(23, 3), 0xC4);
}

TEST_F(Shell, ExitSpeaksTheFarewellAndEndsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_screen(main_menu), ::testing::ExitedWithCode(0), "");
}

// errno is set right before the call because it supplies both the system's message and the exit
// status. The wording of that message differs between platforms, so the pattern only asks for some
// text after the colon.
TEST_F(Shell, FatalExitReportsTheBufferAndEndsWithTheErrorNumber) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            errno = ENOMEM;
            fatal_exit(no_memory_buffer_3);
        },
        ::testing::ExitedWithCode(ENOMEM), "^Not enough memory for screen buffer 3\\.: .+\n$");
    EXPECT_EXIT(
        {
            errno = EACCES;
            fatal_exit(no_memory_buffer_0);
        },
        ::testing::ExitedWithCode(EACCES), "^Not enough memory for screen buffer 0\\.: ");
}

// With errno at 0 the status would mean success, so ENOMEM is expected in its place.
TEST_F(Shell, FatalExitNeverEndsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            errno = 0;
            fatal_exit(no_memory_buffer_0);
        },
        ::testing::ExitedWithCode(ENOMEM), "buffer 0\\.: ");
}

// The check runs at the first wait for a key. Then s and c each open a screen that esc closes, and
// the last esc takes the exit item of the main menu.
TEST_F(Shell, StartGreetsThenOffersTheMenuAndExitEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptedKeys script;
            script.check([] {
                const bool title = screen_text(11, 3, 76) == title_picture[5];
                const bool hidden = cursor_shape() == 0x2020;
                const bool bar = screen_text(2, 3, 23) == " Sample the Vocabulary ";
                if (!title || !hidden || !bar) std::_Exit(3);
            });
            script.then({key::typed('s'), key::esc, key::typed('c'), key::esc, key::esc});
            far_free(screen_buffer_0); // shell_start takes its own
            shell_start();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
