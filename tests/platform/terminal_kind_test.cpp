/*
 * Runs recorded terminal replies through direct_colour_answer_complete and
 * direct_colour_answer_says_yes. Each row gives the reply's bytes and both expected results, and
 * the test asks both functions about every row, since one result does not imply the other.
 */
#include "terminal_kind.h"

#include <string_view>

#include <gtest/gtest.h>

namespace {

// Answers to direct_colour_query, as emulators sent them.
struct Answer {
    const char* who;
    std::string_view text;
    // False until the reply that ends in c has arrived, even when the status string before it is
    // whole.
    bool complete;
    // Needs background 48 with exactly the levels 1, 2, 3: 1:2:33 must not pass for beginning like
    // 1:2:3.
    bool direct;
};
constexpr Answer answers[] = {
    {"xterm 379", "\033P1$r0;48:2::1:2:3m\033\\\033[?64;1;2;6;9;15;16;17;18;21;22;28c", true, true},
    {"kitty 0.26", "\033P1$r48:2:1:2:3m\033\\\033[?62;c", true, true},
    {"semicolons, another attribute after", "\033P1$r0;48;2;1;2;3;1m\033\\\033[?62c", true, true},
    {"mlterm 3.9: the palette's nearest entry", "\033P1$r0;48;5;16m\033\\\033[?63;1;2;3;4c", true,
     false},
    {"no status string (st, rxvt-unicode, tmux)", "\033[?6c", true, false},
    {"an invalid request", "\033P0$r\033\\\033[?1;2c", true, false},
    {"other levels", "\033P1$r0;48:2::1:2:33m\033\\\033[?64c", true, false},
    {"a foreground of those levels", "\033P1$r0;38;2;1;2;3m\033\\\033[?64c", true, false},
    {"the status string only so far", "\033P1$r0;48:2::1:2:3m\033\\", false, true},
    {"a key typed before the answer", "a\033P1$r48:2:1:2:3m\033\\\033[?62;c", true, true},
    {"nothing", "", false, false},
};

TEST(DirectColourAnswer, IsCompleteWithTheKindAndSaysYesOnlyForTheLevelsGiven) {
    for (const Answer& answer : answers) {
        EXPECT_EQ(direct_colour_answer_complete(answer.text), answer.complete) << answer.who;
        EXPECT_EQ(direct_colour_answer_says_yes(answer.text), answer.direct) << answer.who;
    }
}

} // namespace
