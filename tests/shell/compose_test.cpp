/*
 * Drives the compose screen from start to finish with scripted keys and checks what it shows,
 * speaks, records and remembers. A test queues keys and checks first and then calls
 * compose_screen, which works through them until a key leaves the screen; the checks see the page
 * as it stands between keys. Sentences, insert mode and voice speed are global and outlive a
 * visit, and several tests rely on that. Expected speech and recordings are compared as lists of
 * speed, word and pause records.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compose.h"
#include "interpreter.h"
#include "recording.h"
#include "scripted_keys.h"
#include "shell.h"
#include "shell_fixture.h"
#include "spoken.h"
#include "vocabulary.h"

namespace {

class Compose : public ShellTest {};

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

int word(const char* name) {
    // The table ends with a record whose text is empty, so no separate count is needed. A name
    // that isn't found also fails the test, which keeps a misspelt word from passing as an index.
    for (int i = 0; word_table[i].text[0] != '\0'; ++i)
        if (std::strcmp(word_table[i].text, name) == 0) return i;
    ADD_FAILURE() << name << " is no word";
    return -1;
}

std::string divider_crossed_at_14(char cross) {
    // The left edge and 12 bars fill columns 1 to 13, the cross is column 14, and 65 bars and the
    // right edge bring the row to 80.
    return std::string("\xC3") + repeat('\xC4', 12) + cross + repeat('\xC4', 65) + "\xB4";
}

TEST_F(Compose, FirstVisitShowsTheLayoutAndFocusesSentenceOne) {
    ScriptedKeys script;
    // This check is queued ahead of any key, so it sees the screen as first drawn, before the Esc
    // further down ends the visit.
    script.check([] {
        EXPECT_EQ(screen_text(1, 34, 11), "\xC4 COMPOSE \xC4");
        // Columns 35 and 43 are the blanks on either side of the word COMPOSE, so the highlight
        // covers the title with its padding.
        EXPECT_EQ(screen_attr(1, 35), 0x31);
        EXPECT_EQ(screen_attr(1, 43), 0x31);
        EXPECT_EQ(screen_row(2), "\xB3" + repeat(' ', 78) + "\xB3");
        EXPECT_EQ(screen_row(3),
                  "\xB3  Up\x18 Dn\x19 Lt\x1DRt Home End Ins Del Bksp  Enter-speak F1-help "
                  "F10-save Esc-exit  \xB3");
        EXPECT_EQ(screen_row(4), "\xC3" + repeat('\xC4', 78) + "\xB4");
        EXPECT_EQ(screen_row(5),
                  "\xB3  oh 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 30 40 50 60 "
                  "70 80 90  \xB3");
        EXPECT_EQ(screen_row(10),
                  "\xB3            touch up was we were what who will with wrong yes you" +
                      repeat(' ', 13) + "\xB3");
        // The vertical line at column 14 starts here with a T, crosses the dividers between the
        // fields, and ends in row 23 with an upside-down T.
        EXPECT_EQ(screen_row(11), divider_crossed_at_14('\xC2'));
        for (const int row : {13, 15, 17, 19, 21})
            EXPECT_EQ(screen_row(row), divider_crossed_at_14('\xC5')) << "row " << row;
        // The edge, the 12-cell title, the line and one blank take columns 1 to 15, so the 64-cell
        // text runs from 16 to 79 and the right edge is 80.
        EXPECT_EQ(screen_row(12),
                  "\xB3 Sentence 1 \xB3 " +
                      padded("sp5 Go on  del10  sp7 hit sp6 the sp5 enter sp4 key", 64) + "\xB3");
        EXPECT_EQ(screen_text(14, 16, 64),
                  padded("sp5 haha sp4 haha sp3 haha sp1 haha sp0 haha haha", 64));
        EXPECT_EQ(screen_text(16, 16, 64),
                  padded("sp8 Is any 1 out there del10 sp5 yes del it is i ", 64));
        EXPECT_EQ(screen_row(18), "\xB3 Sentence 4 \xB3" + repeat(' ', 65) + "\xB3");
        EXPECT_EQ(screen_row(20), "\xB3 Sentence 5 \xB3" + repeat(' ', 65) + "\xB3");
        EXPECT_EQ(screen_row(22), "\xB3    exit    \xB3" + repeat(' ', 65) + "\xB3");
        // A second line starts downward in this row at column 53: 1 + 12 + 1 + 38 cells come
        // before it.
        EXPECT_EQ(screen_row(23), std::string("\xC3") + repeat('\xC4', 12) + "\xC1" +
                                      repeat('\xC4', 38) + "\xC2" + repeat('\xC4', 26) + "\xB4");
        for (int col = 2; col <= 13; ++col) {
            EXPECT_EQ(screen_attr(12, col), 0x31) << "Sentence 1 highlighted, column " << col;
            EXPECT_EQ(screen_attr(14, col), 0x13) << "Sentence 2 plain, column " << col;
        }
        EXPECT_EQ(cursor_row(), 12);
        EXPECT_EQ(cursor_col(), 16);
        EXPECT_EQ(cursor_shape(), 0x0708);
    });
    script.then({key::esc});
    EXPECT_EQ(compose_screen(main_menu), main_menu);
}

TEST_F(Compose, SentencesAndModeSurviveLeavingAndComingBack) {
    {
        // The inner block ends the first script before the second one is set up for the next
        // visit.
        ScriptedKeys script;
        // Z goes in ahead of Sentence 1 in insert mode, and Del then removes the first letter of
        // Sentence 2, so the second visit can show the changed texts and the kept mode.
        script.then({key::ins, key::typed('Z'), key::down, key::del, key::esc});
        compose_screen(main_menu);
    }
    for (int row = 2; row <= 22; ++row) {
        if (row == 3 || row == 5) continue;
        EXPECT_EQ(screen_text(row, 2, 78), repeat(' ', 78)) << "row " << row;
    }
    // These nine cells held the title and its blanks; leaving turns them back into border.
    EXPECT_EQ(screen_text(1, 35, 9), repeat('\xC4', 9));
    ScriptedKeys script;
    script.check([] {
        EXPECT_EQ(screen_text(12, 16, 12), "Zsp5 Go on  ");
        EXPECT_EQ(screen_text(14, 16, 12), "p5 haha sp4 ");
        EXPECT_EQ(cursor_shape(), 0x0408) << "still inserting";
    });
    // Up from the first sentence wraps round to the exit field, where the cursor is hidden because
    // nothing can be typed there.
    script.then({key::up}).check([] {
        EXPECT_EQ(screen_attr(22, 2), 0x31) << "the exit field is highlighted";
        EXPECT_EQ(screen_attr(12, 2), 0x13);
        EXPECT_EQ(cursor_shape(), 0x2020);
    });
    script.then({key::enter});
    EXPECT_EQ(compose_screen(main_menu), main_menu);
    // The text stays 64 characters long: the insertion pushed one trailing blank off the end.
    EXPECT_EQ(std::string(compose_form[0].text),
              padded("Zsp5 Go on  del10  sp7 hit sp6 the sp5 enter sp4 key", 64));
}

TEST_F(Compose, F10OnSentenceTwoAppendsItsElevenRecords) {
    TempDir dir;
    // These four bytes read back as the leading speed_record(3) below, which proves that F10
    // appends instead of starting the file anew.
    write_bytes(recording_file_name, {0x00, 0x00, 0x03, 0x00}); // a speed record already there
    ScriptedKeys script;
    script.then({key::down, key::f10}).check([] {
        EXPECT_EQ(cursor_row(), 14);
        EXPECT_EQ(cursor_col(), 16);
        // Recording is already off again when the next key is awaited, so later speech doesn't go
        // into the file.
        EXPECT_EQ(recording_on, 0);
    });
    script.then({key::esc});
    compose_screen(main_menu);
    const int haha = word("haha");
    EXPECT_EQ(read_records(recording_file_name),
              (std::vector<Record>{speed_record(3), speed_record(5), word_record(haha),
                                   speed_record(4), word_record(haha), speed_record(3),
                                   word_record(haha), speed_record(1), word_record(haha),
                                   speed_record(0), word_record(haha), word_record(haha)}));
    // The speed commands take effect while recording too: the last one in the sentence is sp0, and
    // that speed remains.
    EXPECT_EQ(voice_speed, 0);
}

TEST_F(Compose, EnterSpeaksTheFocusedSentenceAndItsSpeedStays) {
    const auto spoken = recorded_while([] {
        ScriptedKeys script;
        // Two Downs reach Sentence 3 and one more reaches the empty Sentence 4, whose Enter must
        // add nothing to the list.
        script.then({key::down, key::down, key::enter, key::down, key::enter, key::esc});
        compose_screen(main_menu);
    });
    // In the text, del10 becomes a pause of 1000 and a bare del one of 500, while sp8 and sp5
    // become speed records at the place where they stand.
    EXPECT_EQ(spoken,
              (std::vector<Record>{
                  speed_record(8), word_record(word("is")), word_record(word("any")),
                  word_record(word("1")), word_record(word("out")), word_record(word("there")),
                  pause_record(1000), speed_record(5), word_record(word("yes")), pause_record(500),
                  word_record(word("it")), word_record(word("is")), word_record(word("i"))}))
        << "Sentence 3, then nothing for the empty Sentence 4";
    EXPECT_EQ(voice_speed, 5);
}

TEST_F(Compose, F1ShowsTheManualAndComesBackToTheFocusedSentence) {
    ScriptedKeys script;
    script.then({key::down, key::f1}).check([] {
        EXPECT_EQ(screen_text(2, 36, 13), "Online Manual");
    });
    // Esc closes the manual only. The compose screen is drawn again with Sentence 2 still in
    // focus, and a second Esc is needed to leave it.
    script.then({key::esc}).check([] {
        EXPECT_EQ(screen_text(12, 16, 4), "sp5 ");
        EXPECT_EQ(screen_attr(14, 2), 0x31);
        EXPECT_EQ(screen_attr(12, 2), 0x13);
        EXPECT_EQ(cursor_row(), 14);
        EXPECT_EQ(cursor_col(), 16);
        EXPECT_EQ(cursor_shape(), 0x0708);
    });
    script.then({key::esc});
    compose_screen(main_menu);
}

} // namespace
