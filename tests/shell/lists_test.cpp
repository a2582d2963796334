/*
 * Runs the two scrolling windows under scripted keys: list_pick, which has a highlight bar and
 * calls back on Enter, and list_view, which only scrolls. A check names the record expected on the
 * top row, and for list_pick the row of the bar, and compares the page with the table while the
 * list waits for its next key. The callbacks collect the chosen texts in one shared vector that is
 * emptied before each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "help.h"
#include "interpreter.h"
#include "lists.h"
#include "scripted_keys.h"
#include "shell_fixture.h"
#include "vocabulary.h"

using namespace platform;
using namespace platform::bios;

namespace {

std::vector<std::string> picked;
void pick(const char* text) {
    picked.emplace_back(text);
}
// Picks, and types a key meanwhile, as a user might while a word is spoken.
void pick_and_type(const char* text) {
    picked.emplace_back(text);
    keyboard_push(key::down);
}

class Lists : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        picked.clear();
        // Dots in 0x4E differ from the window's blanks and from both of its attributes, so cells
        // the list wrote can be told from cells it left alone.
        fill_page('.', 0x4E);
    }
};

// The window shows records top .. top + height - 1 of the table.
void expect_window(int row, int col, int width, int height, const TextLine* table, int top) {
    // Reads height records from top on without looking for the end of the table, so the caller
    // must keep top + height within it.
    for (int i = 0; i < height; ++i)
        EXPECT_EQ(screen_text(row + i, col, width), padded(table[top + i].text, width))
            << "window row " << i << " should hold record " << top + i;
}

// The bar is on window row `bar` alone.
void expect_bar(int row, int col, int width, int height, int bar) {
    // An ASSERT leaves this helper at the first wrong cell, so a misplaced bar gives one message
    // instead of one for each cell.
    for (int i = 0; i < height; ++i)
        for (int c = col; c < col + width; ++c)
            ASSERT_EQ(screen_attr(row + i, c), i == bar ? 0x31 : 0x13)
                << "window row " << i << ", column " << c;
}

auto word_window(int top, int bar) {
    // The check runs later, when the script reaches it, so top and bar are captured by value.
    return [top, bar] {
        expect_window(10, 10, 10, 10, word_table, top);
        expect_bar(10, 10, 10, 10, bar);
    };
}

TEST_F(Lists, PickListPagesTheWordTable) {
    using namespace key;
    ScriptedKeys script;
    script.check(word_window(0, 0));
    // The window stops when its last row holds the last record: 96 + 9 = 105, which is "time".
    script.then({end}).check(word_window(96, 9));
    script.then({enter}).then({home}).check(word_window(0, 0));
    script.then({pgdn}).check(word_window(10, 0));
    // Paging moves the lines by the window's height and keeps the bar on its row: from top 10 and
    // row 2 to top 20 and row 2.
    script.then({down, down, pgdn}).check(word_window(20, 2));
    script.then({pgup}).check(word_window(10, 2));
    script.then({enter});
    for (int i = 0; i < 7; ++i) script.then({pgdn});
    script.check(word_window(80, 2));
    script.then({pgdn}).check(word_window(90, 2));
    // A full page from 90 would give 100, so the top is held at 96. The bar stays on row 2, and
    // Enter picks record 98.
    script.then({pgdn}).check(word_window(96, 2)).then({enter});
    script.then({pgdn}).check(word_window(96, 2));
    script.then({esc});
    // The result is the record under the bar at the time of leaving, whether or not it was picked.
    const TextLine& left = list_pick(10, 10, 10, 10, word_table, pick);
    EXPECT_STREQ(left.text, word_table[98].text);
    EXPECT_EQ(picked, (std::vector<std::string>{"time", word_table[12].text, word_table[98].text}));
}

TEST_F(Lists, PickListBarMovesInsideAndTheLinesMoveAtTheEdges) {
    using namespace key;
    ScriptedKeys script;
    script.then({up}).check(word_window(0, 0));
    for (int i = 0; i < 9; ++i) script.then({down});
    script.check(word_window(0, 9));
    // The bar is already on the last row, so the tenth Down moves the lines by one instead.
    script.then({down}).check(word_window(1, 9));
    script.then({keypad_8}).check(word_window(1, 8));
    for (int i = 0; i < 8; ++i) script.then({up});
    script.then({up}).check(word_window(0, 0));
    script.then({end, down}).check(word_window(96, 9));
    script.then({enter, 0x2D18}); // Ctrl+X leaves
    list_pick(10, 10, 10, 10, word_table, pick);
    EXPECT_EQ(picked, (std::vector<std::string>{"time"}));
}

TEST_F(Lists, KeysTypedWhileTheCallbackRunsAreDropped) {
    ScriptedKeys script;
    // The first pick pushes another Down. Were it kept, the second Enter would pick the record
    // after "1".
    script.then({key::down, key::enter, key::enter, key::esc});
    list_pick(10, 10, 10, 10, word_table, pick_and_type);
    EXPECT_EQ(picked, (std::vector<std::string>{"1", "1"}));
}

TEST_F(Lists, LeavingBlanksTheWindowOnly) {
    for (const std::uint16_t leave :
         {key::esc, key::typed('x'), key::typed('X'), std::uint16_t{0x2D00}}) {
        fill_page('.', 0x4E);
        {
            ScriptedKeys script;
            script.then({leave});
            list_pick(10, 10, 10, 10, word_table, pick);
        }
        {
            ScriptedKeys script;
            script.then({key::pgdn, leave});
            list_view(4, 3, 76, 21, manual_lines);
        }
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                // Each range ends at start + size - 1: rows 10 to 19 for the pick list, rows 4 to
                // 24 and columns 3 to 78 for the viewer.
                const bool in_pick = row >= 10 && row <= 19 && col >= 10 && col <= 19;
                const bool in_view = row >= 4 && row <= 24 && col >= 3 && col <= 78;
                const bool at_clock = (row == 2 || row == 24) && col >= 55 && col <= 78;
                if (at_clock) continue;
                ASSERT_EQ(screen_char(row, col), in_pick || in_view ? ' ' : '.')
                    << row << "," << col << " after key " << leave;
            }
    }
}

auto manual_window(int top) {
    return [top] { expect_window(4, 3, 76, 21, manual_lines, top); };
}

TEST_F(Lists, ViewerPagesTheManualAlignedToItsEnd) {
    using namespace key;
    ScriptedKeys script;
    script.check(manual_window(0));
    for (const int top : {21, 42, 63, 64, 64}) script.then({pgdn}).check(manual_window(top));
    for (const int top : {43, 22, 1, 0, 0}) script.then({pgup}).check(manual_window(top));
    script.then({end}).check(manual_window(64));
    script.then({down}).check(manual_window(64));
    script.then({up}).check(manual_window(63));
    script.then({home}).check(manual_window(0));
    script.then({up}).check(manual_window(0));
    script.then({down, down}).check(manual_window(2));
    script.then({f1, enter, f10}).check(manual_window(2));
    script.then({esc});
    list_view(4, 3, 76, 21, manual_lines);
    EXPECT_TRUE(script.script_done());
}

TEST_F(Lists, ViewerActsOnKeysTypedAhead) {
    ScriptedKeys script;
    // The viewer keeps waiting keys: 21, 42, then one line down to 43.
    script.together({key::pgdn, key::pgdn, key::down}).check(manual_window(43)).then({key::esc});
    list_view(4, 3, 76, 21, manual_lines);
}

TEST_F(Lists, AShortTableShowsBlankRowsAndKeepsTheBarOnItsLines) {
    const TextLine short_table[] = {{"one"}, {"two"}, {"three"}, {}};
    ScriptedKeys script;
    script.check([] {
        EXPECT_EQ(screen_text(5, 5, 6), "one   ");
        EXPECT_EQ(screen_text(8, 5, 6), "      ");
    });
    // With three records in six rows, End puts the bar on the third row, and neither Down nor PgDn
    // takes it onto the blank ones.
    script.then({key::end, key::down, key::down, key::pgdn, key::enter, key::esc});
    const TextLine& left = list_pick(5, 5, 6, 6, short_table, pick);
    EXPECT_STREQ(left.text, "three");
    EXPECT_EQ(picked, (std::vector<std::string>{"three"}));
}

TEST_F(Lists, PickListKeysReachTheManualAndTheSpeed) {
    ScriptedKeys script;
    std::vector<std::uint8_t> before;
    // Down first, so that a list redrawn with its bar on the opening row would not match the
    // snapshot.
    script.then({key::down}).check([&] { before = page_snapshot(); });
    script.then({key::f1}).check(manual_window(0)).then({key::esc});
    script.check([&] { EXPECT_EQ(page_snapshot(), before) << "the bar is back"; });
    // Starting from 7, the keys step through 8, 9, 8 and 9.
    script.then({key::f10, key::f10, key::f9, key::f10});
    script.then({key::esc});
    list_pick(10, 10, 10, 10, word_table, pick);
    EXPECT_EQ(voice_speed, 9);
    EXPECT_EQ(timing_value, timing_for_speed(9));
}

} // namespace
