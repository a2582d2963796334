/*
 * Tests the screen on which words are picked from a list and heard at an adjustable speed, first
 * its parts and then the whole under scripted keys. Sound is checked in two ways: by the sample
 * rate at the speaker while a word plays, and by the records that spoken words leave. The tests
 * that call the gauge or the speed steps directly set the shared text_attr first.
 */
#include <string>

#include <gtest/gtest.h>

#include "board_log.h"
#include "interpreter.h"
#include "sample.h"
#include "scripted_keys.h"
#include "shell.h"
#include "shell_fixture.h"
#include "spoken.h"
#include "startup.h"
#include "still_clock.h"
#include "text_page.h"
#include "vocabulary.h"

namespace {

class Sample : public ShellTest {};

// The count must not be negative, since the cast would make it a huge length. The smallest in use
// is the 0 blanks of a full gauge.
std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

TEST_F(Sample, GaugeShowsOneMarkMoreThanTheSpeed) {
    struct Case {
        std::int16_t speed;
        int marks;
    };
    for (const Case c : {Case{0, 1}, Case{7, 8}, Case{20, 21}, Case{4, 5}}) {
        fill_page('.', 0x4E);
        set_speed(c.speed);
        text_attr = 0x13;
        draw_speed_gauge();
        // Speeds 0 to 20 fill 1 to 21 of the cells in columns 42 to 62. The dots in columns 41 and
        // 63 must survive, so the gauge may not write past either end.
        EXPECT_EQ(screen_text(21, 41, 23),
                  std::string(".") + repeat('>', c.marks) + repeat(' ', 21 - c.marks) + ".")
            << "speed " << c.speed;
    }
}

// Each step is heard: the next word plays at the new speed's rate, the timer's 1,193,182 Hz
// over its divisor (speed 0: 72, 6: 120, 8: 136, 20: 232).
TEST_F(Sample, SpeedStepsStopAtTheEndsAndTheNextWordPlaysAtTheirRate) {
    struct Case {
        void (*step)();
        std::int16_t from, to;
        double rate_hz; // samples a second at speed `to`
    };
    // Each direction has an ordinary step, a step onto the limit and a step at the limit that
    // changes nothing: 19 goes to 20, and 20 stays there, both at 1,193,182 / 232 = 5,143.0
    // samples a second.
    const Case cases[] = {
        {speed_plus, 7, 8, 8'773.4},  {speed_plus, 19, 20, 5'143.0}, {speed_plus, 20, 20, 5'143.0},
        {speed_minus, 7, 6, 9'943.2}, {speed_minus, 1, 0, 16'571.9}, {speed_minus, 0, 0, 16'571.9},
    };
    for (const Case& c : cases) {
        set_speed(c.from);
        text_attr = 0x13;
        c.step();
        EXPECT_EQ(voice_speed, c.to) << "from " << c.from;
        EXPECT_EQ(screen_text(21, 42, 21), repeat('>', c.to + 1) + repeat(' ', 20 - c.to));
        // Measured on the sound itself, so a step that changed voice_speed without the playing
        // rate would fail here.
        EXPECT_NEAR(speaker_rate_while([] { play_word(67); }), c.rate_hz, 0.1) << "from " << c.from;
    }
}

TEST_F(Sample, ScreenLayout) {
    // The frame comes first because the sample screen writes its title into the frame's top line.
    draw_main_frame();
    draw_sample_screen();
    EXPECT_EQ(screen_text(1, 35, 10), "\xC4 SAMPLE \xC4");
    EXPECT_EQ(screen_attr(1, 36), 0x31);
    EXPECT_EQ(screen_attr(1, 43), 0x31);
    EXPECT_EQ(screen_row(3), "\xB3  Up\x18  Down\x19  Home  End   Enter to speak   F9-F10 Speed   "
                             "F1-Help   Esc-exit  \xB3");
    EXPECT_EQ(screen_text(8, 8, 14), "\xDA WORD INDEX \xBF");
    EXPECT_EQ(screen_attr(8, 9), 0x31);
    EXPECT_EQ(screen_attr(8, 21), 0x13);
    EXPECT_EQ(screen_text(9, 8, 14), std::string("\xC3") + repeat('\xC4', 12) + "\xB4");
    EXPECT_EQ(screen_text(20, 8, 14), std::string("\xC3") + repeat('\xC4', 12) + "\xB4");
    EXPECT_EQ(screen_text(21, 8, 14), std::string("\xC0") + repeat('\xC4', 12) + "\xD9");
    EXPECT_EQ(screen_text(7, 28, 42), "       I understand the following words  :");
    EXPECT_EQ(screen_text(17, 28, 41), "         what who will with wrong yes you");
    EXPECT_EQ(screen_text(19, 41, 23), "\xDA" + repeat('\xC4', 21) + "\xBF");
    EXPECT_EQ(screen_text(20, 41, 23), "\xC3\xC4\xC4\xC4 SPEED CONTROL \xC4\xC4\xC4\xB4");
    EXPECT_EQ(screen_attr(20, 45), 0x31);
    EXPECT_EQ(screen_attr(20, 59), 0x31);
    // At speed 7 the gauge has 8 marks and 13 blanks between its borders.
    EXPECT_EQ(screen_text(21, 38, 30), "F9-\xB3>>>>>>>>             \xB3+F10");
    EXPECT_EQ(screen_text(22, 41, 23), "\xC0" + repeat('\xC4', 21) + "\xD9");
    // The headings are drawn in 0x31, and the attribute must be back to plain for whatever is
    // drawn next.
    EXPECT_EQ(text_attr, 0x13);
}

TEST_F(Sample, ListSpeaksAtTheChosenSpeedAndLeavesTheFrameBlank) {
    ScriptedKeys script;
    script.check([] {
        EXPECT_EQ(screen_text(10, 10, 10), padded("oh", 10));
        EXPECT_EQ(screen_attr(10, 10), 0x31);
        EXPECT_EQ(screen_text(21, 42, 9), ">>>>>>>> ");
    });
    // Three steps down from 7 give speed 4, hence five marks.
    script.then({key::f9, key::f9, key::f9}).check([] {
        EXPECT_EQ(screen_text(21, 42, 6), ">>>>> ");
    });
    script.then({key::down, key::enter, key::esc});
    // Returning the menu it was given keeps the dispatcher on that menu.
    EXPECT_EQ(sample_screen(main_menu), main_menu);
    EXPECT_EQ(voice_speed, 4) << "the speed stays after the screen";
    for (int row = 6; row <= 22; ++row) EXPECT_EQ(screen_text(row, 2, 78), repeat(' ', 78)) << row;
    EXPECT_EQ(screen_text(1, 36, 8), repeat('\xC4', 8));
}

TEST_F(Sample, EndPicksTimeAndEnterAnnouncesTheClockWhileOtherNamesAreWords) {
    // Takes the place of the fixture's 9:05 for this test.
    StillClock still(1990, 1, 2, 2, 13, 40, 0);
    ScriptedKeys script;
    // End puts the bar on "time", whose Enter speaks three words. Home and Down then reach the
    // name "1", so word 1 is recorded both first and last, for different reasons.
    script.then({key::end, key::enter, key::home, key::down, key::enter, key::esc});
    const auto records = recorded_while([] { sample_screen(main_menu); });
    // 13:40 is "1" "40" "pm"; the second name of the list is "1".
    EXPECT_EQ(records, (std::vector<Record>{word_record(1), word_record(22), word_record(31),
                                            word_record(1)}));
}

} // namespace
