/*
 * Checks the clock line and the keyboard functions that wait for, peek at, read and discard keys.
 * Time comes from a StillClock and keys from keyboard_push, so the results do not depend on the
 * real time or on typing. The two meet in wait_key, which draws the clock while it waits; SlowKey
 * moves the time on at each wait and delivers a key at the third.
 */
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "key_wait.h"
#include "keyboard.h"
#include "scheme.h"
#include "screen_page.h"
#include "scripted_keys.h"
#include "still_clock.h"
#include "text_page.h"
#include "time_source.h"

using namespace platform;
using namespace platform::bios;

namespace {

class KeyWait : public ScreenTest {};

TEST_F(KeyWait, ClockTextHasLeadingZerosAndFourDigitYear) {
    struct Case {
        // The weekday counts from 0 for Sunday and is given apart from the date: the text must
        // show the one given, not one worked out from the date.
        int year, month, day, weekday, hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {1990, 1, 2, 2, 9, 5, 3, "Tue Jan 02 09:05:03 1990"},
        {2026, 12, 1, 2, 0, 0, 0, "Tue Dec 01 00:00:00 2026"},
        {2000, 7, 31, 0, 23, 59, 59, "Sun Jul 31 23:59:59 2000"},
        {1999, 6, 19, 6, 12, 30, 7, "Sat Jun 19 12:30:07 1999"},
    };
    for (const Case& c : cases) {
        StillClock clock(c.year, c.month, c.day, c.weekday, c.hour, c.minute, c.second);
        fill_page('.', 0x00);
        show_clock(24, 55);
        // The text fills columns 55 to 78; reading 26 cells from column 54 takes in a dot on
        // either side, which shows that nothing was drawn beyond its 24 characters.
        EXPECT_EQ(screen_text(24, 54, 26), std::string(".") + c.text + ".");
    }
}

TEST_F(KeyWait, ClockIsNormalAndKeepsTextAttr) {
    StillClock clock(1990, 1, 2, 2, 9, 5, 3);
    // Starts from an attribute other than the clock's, so that both drawing in it and failing to
    // restore it would show.
    text_attr = selected_attribute();
    show_clock(2, 55);
    EXPECT_EQ(screen_attr(2, 55), 0x13);
    EXPECT_EQ(screen_attr(2, 78), 0x13);
    EXPECT_EQ(text_attr, 0x31);
}

TEST_F(KeyWait, WaitKeyTakesAWaitingKeyWithoutDrawingTheClock) {
    ScriptedKeys keys;
    fill_page('.', 0x00);
    keyboard_push(0x1C0D);
    EXPECT_EQ(wait_key(24, 55), 0x1C0D);
    EXPECT_EQ(screen_text(24, 55, 24), std::string(24, '.'));
    EXPECT_TRUE(keyboard_empty());
}

// A keyboard on which a second passes at every wait, and the key comes at the third.
class SlowKey final : public KeySource {
  public:
    explicit SlowKey(StillClock& clock) : clock_(clock) { keyboard_attach(this); }
    // Detaches before the object goes, so that the keyboard is not left with a dangling pointer.
    ~SlowKey() override { keyboard_attach(nullptr); }
    void wait_for_input(int) override {
        ++waits;
        // The seconds are raised without a carry into minutes, so a test must start low enough:
        // here 0 goes up to 3.
        ++clock_.now.tm_sec;
        if (waits == 3) keyboard_push(0x2D78);
    }
    int waits = 0;

  private:
    StillClock& clock_;
};

TEST_F(KeyWait, WaitKeyGivesTheProcessorAwayAndKeepsTheClockCurrent) {
    StillClock clock(1990, 1, 2, 2, 9, 5, 0);
    SlowKey keyboard(clock);
    EXPECT_EQ(wait_key(24, 55), 0x2D78);
    EXPECT_EQ(keyboard.waits, 3) << "one wait between polls, no spinning";
    // The third wait moves the time to second 3 but also brings the key, so wait_key returns
    // without drawing again and second 2 stays on the screen.
    EXPECT_EQ(screen_text(24, 55, 24), "Tue Jan 02 09:05:02 1990")
        << "the clock was redrawn after every wait";
}

TEST_F(KeyWait, ACodeOfZeroArrivesAsFFFF) {
    ScriptedKeys keys;
    keyboard_push(0x0000);
    // key_ready returns 0 for an empty buffer, so a key whose code is 0 needs another value to be
    // noticed at all.
    EXPECT_EQ(key_ready(), key_null);
    EXPECT_EQ(read_key(), key_null);
    EXPECT_EQ(key_ready(), 0);
    keyboard_push(0x0000);
    EXPECT_EQ(wait_key(24, 55), 0xFFFF);
    EXPECT_EQ(scan_code(key_null), 255);
}

TEST_F(KeyWait, KeyReadyLeavesTheKeyAndDrainEmptiesTheBuffer) {
    ScriptedKeys keys;
    drain_keys(); // an empty buffer: returns at once
    keyboard_push(0x4800);
    keyboard_push(0x5000);
    // Asked twice, because a peek that removed the key would give 0x5000 the second time.
    EXPECT_EQ(key_ready(), 0x4800);
    EXPECT_EQ(key_ready(), 0x4800);
    drain_keys();
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(key_ready(), 0);
}

TEST(KeyCodes, ScanCodeIsTheHighByteAndCharacterTheLowSeven) {
    EXPECT_EQ(scan_code(0x4838), scan_up) << "keypad 8 with NumLock is Up";
    EXPECT_EQ(scan_code(0x2D18), scan_x) << "Ctrl+X";
    EXPECT_EQ(scan_code(0x2D00), scan_x) << "Alt+X";
    // 0xC8 without its top bit is 0x48, the letter H.
    EXPECT_EQ(key_char(0x00C8), 'H') << "code 200 loses bit 7";
}

} // namespace
