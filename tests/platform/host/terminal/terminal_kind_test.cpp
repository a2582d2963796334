/*
 * Runs recorded terminal replies through three readers and compares what each one makes of the
 * same bytes. A row pairs a reply with the result expected of each reader, and the single test
 * passes every row to all three. The readers are judged apart from one another, so a reply can be
 * unfinished and still have settled the colour question.
 */
#include "terminal_kind.h"

#include <string_view>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host::terminal;

namespace {

// Answers to the questions (direct_colour_question, cursor_style_question, last_question),
// as emulators sent them.
struct Answer {
    const char* who;
    std::string_view text;
    // Turns true with the closing reply, ESC [ ? up to the letter c; a status string alone leaves
    // it false.
    bool complete;
    // True only when background 48 comes back with the levels 1, 2, 3, parted by colons or
    // semicolons. Palette entry 48;5;16, levels 1:2:33 and foreground 38 all give false.
    bool direct;
    // The number before " q" in a status string, or -1 when there is none or it is out of range:
    // "2 q" gives 2, "7 q" gives -1.
    int cursor_style;
};
constexpr Answer answers[] = {
    {"xterm 379", "\033P1$r0;48:2::1:2:3m\033\\\033[?64;1;2;6;9;15;16;17;18;21;22;28c", true, true,
     -1},
    {"xterm 379, the cursor asked too",
     "\033P1$r0;48:2::1:2:3m\033\\\033P1$r2 q\033\\\033[?64;1;2;6;9;15;16;17;18;21;22;28c", true,
     true, 2},
    {"kitty 0.26", "\033P1$r48:2:1:2:3m\033\\\033P1$r1 q\033\\\033[?62;c", true, true, 1},
    {"semicolons, another attribute after", "\033P1$r0;48;2;1;2;3;1m\033\\\033[?62c", true, true,
     -1},
    {"mlterm 3.9: the palette's nearest entry", "\033P1$r0;48;5;16m\033\\\033[?63;1;2;3;4c", true,
     false, -1},
    {"no status string (st, rxvt-unicode, tmux, VTE 0.70)", "\033[?65;1;9c", true, false, -1},
    {"an invalid request", "\033P0$r\033\\\033[?1;2c", true, false, -1},
    {"the cursor only, a steady bar", "\033P1$r6 q\033\\\033[?62c", true, false, 6},
    {"a cursor style past DECSCUSR's", "\033P1$r7 q\033\\\033[?62c", true, false, -1},
    {"other levels", "\033P1$r0;48:2::1:2:33m\033\\\033[?64c", true, false, -1},
    {"a foreground of those levels", "\033P1$r0;38;2;1;2;3m\033\\\033[?64c", true, false, -1},
    {"the status string only so far", "\033P1$r0;48:2::1:2:3m\033\\", false, true, -1},
    {"a key typed before the answer", "a\033P1$r48:2:1:2:3m\033\\\033[?62;c", true, true, -1},
    {"nothing", "", false, false, -1},
};

TEST(TerminalAnswers, AreCompleteWithTheKindAndSayOnlyWhatTheTerminalSaid) {
    for (const Answer& answer : answers) {
        EXPECT_EQ(direct_colour_answer_complete(answer.text), answer.complete) << answer.who;
        EXPECT_EQ(direct_colour_answer_says_yes(answer.text), answer.direct) << answer.who;
        EXPECT_EQ(cursor_style_answer(answer.text), answer.cursor_style) << answer.who;
    }
}

} // namespace
