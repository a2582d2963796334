/*
 * Drives form_edit with scripted keys and compares the text each field stores, the page, the
 * cursor and the editor state that outlives a call. The tests work on a copy of one constant form,
 * and form_edit writes into that copy, so a case that needs the starting text copies it again. The
 * key script has to exist before form_edit starts, and its checks run between keys, while the
 * editor is waiting.
 */
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "form.h"
#include "recording.h"
#include "scripted_keys.h"
#include "shell_fixture.h"
#include "spoken.h"
#include "vocabulary.h"

namespace {

// Fields are numbered 0 to 8. The array has 8 + 2 = 10 entries because an empty record closes the
// form.
constexpr int exit_field = 8;
// Only field 0 starts with text, and it fills all 8 cells, so each edit there shows what falls off
// or moves in at the end. Fields 5 and 6 have the same kind and width and differ only in place and
// title, yet the first takes 1, 4 and 2 while the second refuses 7 and 1.
constexpr std::array<FormField, exit_field + 2> test_form = {{
    {5, 2, " Name ", 5, 20, "abcdefgh", 8, kind_printable},
    {6, 2, " Count ", 6, 20, "", 6, kind_digits},
    {7, 2, " Offset ", 7, 20, "", 6, kind_signed},
    {8, 2, " Clock ", 8, 20, "", 6, kind_time},
    {9, 2, " Sure? ", 9, 20, "", 3, kind_yes_no},
    {10, 2, " Level 1-4 ", 10, 20, "", 3, kind_range},
    {11, 2, " Odd 7 ", 11, 20, "", 3, kind_range},
    {12, 2, " Note ", 12, 20, "", 4, 9},
    {13, 2, "  done  ", 13, 2, "", 0, kind_none},
    {},
}};

std::vector<std::uint16_t> typing(const std::string& text) {
    std::vector<std::uint16_t> keys;
    for (const char c : text) keys.push_back(key::typed(c));
    return keys;
}

class Form : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Every title starts out in 0x13, so a 0x31 that highlighted() finds was painted by
        // form_edit.
        fill_page(' ', 0x13);
    }
    // Edits from field `first` with `keys`, then Esc.
    std::int16_t edit(std::int16_t first, const std::vector<std::uint16_t>& keys) {
        ScriptedKeys script;
        // One step per key: keys handed over together would be lost when one of them changes the
        // focus.
        for (const std::uint16_t k : keys) script.then({k});
        script.then({key::esc});
        const std::int16_t result = form_edit(form.data(), first);
        // Fails if form_edit came back before it had taken every key.
        EXPECT_TRUE(script.script_done());
        return result;
    }
    // The one field whose title is highlighted, or -1.
    int highlighted() const {
        int found = -1;
        for (int i = 0; i <= exit_field; ++i)
            if (screen_attr(field(i).title_row, field(i).title_col) == 0x31) {
                // A second lit title gives -2, which is no field number, so a highlight left
                // behind by a move cannot pass as the first one found.
                if (found != -1) return -2;
                found = i;
            }
        return found;
    }
    // Field `number`, as form_edit numbers them.
    const FormField& field(int number) const { return form[static_cast<std::size_t>(number)]; }
    std::array<FormField, exit_field + 2> form = test_form;
};

TEST_F(Form, EachKindTakesItsOwnCharacters) {
    struct Case {
        std::int16_t field;
        std::vector<std::uint16_t> keys;
        const char* text;
    };
    // A refused character stores nothing and leaves the cursor where it is: "1-2 3x9" in the digit
    // field keeps 1, 2, blank, 3 and 9, then is padded to its 6 cells as "12 39 ". A field that
    // accepted nothing stays an empty string instead of turning into blanks.
    const Case cases[] = {
        {0, typing("X~ !"), "X~ !efgh"},
        {0, {0x00C8, 0x00E9}, "Hicdefgh"}, // codes 200 and 233 lose bit 7
        {1, typing("1-2 3x9"), "12 39 "},
        {1, {0x4939, 0x4C35, 0x5133}, "953   "}, // keypad 9, 5 and 3 with NumLock type digits
        {2, typing("-1:a 5"), "-1 5  "},
        {3, typing("12:30-"), "12:30 "},
        {4, typing("yxnY"), "YNY"},
        {5, typing("05142"), "142"},
        {6, typing("7 1"), ""},
        {7, typing("ab"), ""},
        {exit_field, typing("ab"), ""},
    };
    for (const Case& c : cases) {
        reset_form_editor();
        form = test_form;
        fill_page(' ', 0x13);
        EXPECT_EQ(edit(c.field, c.keys), form_escaped);
        EXPECT_STREQ(field(c.field).text, c.text) << "field " << c.field;
        // The exit field's text position is the start of its own title, so a character echoed
        // there would damage this label.
        EXPECT_EQ(screen_text(13, 2, 8), "  done  ") << "field " << c.field;
    }
}

TEST_F(Form, EditingKeysAtTheFieldsEdges) {
    struct Case {
        std::vector<std::uint16_t> keys;
        const char* text;
        int cursor_col;
    };
    using namespace key;
    // The text starts in column 20, so the last of the 8 cells is column 27. Typing there leaves
    // the cursor in place, and y replaces the x just typed. With Ins on, z at the start pushes h
    // off the end: "zabcdefg", cursor in column 21. Backspace on the first cell does nothing; from
    // column 22 it removes the b in column 21 and closes the gap.
    const Case cases[] = {
        {{end, typed('x')}, "abcdefgx", 27},
        {{end, typed('x'), typed('y')}, "abcdefgy", 27},
        {{ins, home, typed('z')}, "zabcdefg", 21},
        {{ins, end, typed('q')}, "abcdefgq", 27},
        {{ins, right, right, typed('Z')}, "abZcdefg", 23},
        {{ins, ins, home, typed('z')}, "zbcdefgh", 21},
        {{backspace}, "abcdefgh", 20},
        {{right, right, backspace}, "acdefgh ", 21},
        {{end, backspace}, "abcdefh ", 26},
        {{end, del}, "abcdefg ", 27},
        {{home, del}, "bcdefgh ", 20},
        {{right, del, del}, "adefgh  ", 21},
    };
    for (const Case& c : cases) {
        // Insert mode outlives a call to form_edit; without the reset, the single Ins of one case
        // would be undone by the Ins of the next.
        reset_form_editor();
        form = test_form;
        fill_page(' ', 0x13);
        edit(0, c.keys);
        EXPECT_STREQ(form[0].text, c.text);
        EXPECT_EQ(screen_text(5, 20, 8), c.text);
        EXPECT_EQ(cursor_col(), c.cursor_col) << "after " << c.text;
    }
}

TEST_F(Form, AStoredFieldHoldsExactlyItsWidth) {
    // The widest field here covers columns 16 to 79. Its text needs room for 64 characters and the
    // terminating zero.
    FormField wide[] = {
        {3, 2, " Wide ", 3, 16, "", 64, kind_printable}, {4, 2, " x ", 4, 2, "", 0, 0}, {}};
    ScriptedKeys script;
    script.then({key::typed('a'), key::esc});
    form_edit(wide, 0);
    EXPECT_EQ(std::strlen(wide[0].text), 64u);
    EXPECT_EQ(wide[0].text, "a" + std::string(63, ' '));
}

TEST_F(Form, FocusMovesBetweenFields) {
    struct Case {
        std::int16_t first;
        std::vector<std::uint16_t> keys;
        int focused;
        int cursor_col;
    };
    using namespace key;
    // Up and Down wrap around through the exit field. Shift+Tab goes forward just as Tab does, so
    // the pair leads from field 0 to field 2. Right on the last cell and Left on the first cross
    // to the neighbouring field, and any arrival puts the cursor on the first cell, even when
    // coming from the right.
    const Case cases[] = {
        {0, {up}, exit_field, 2},
        {0, {keypad_8}, exit_field, 2},
        {exit_field, {down}, 0, 20},
        {exit_field, {tab}, 0, 20},
        {0, {shift_tab, tab}, 2, 20},
        {0, {end, right}, 1, 20},
        {1, {left}, 0, 20},
        {0, {right}, 0, 21},
        {0, {end}, 0, 27},
        {0, {end, home}, 0, 20},
        {exit_field, {left}, 7, 20},
        {exit_field, {right}, 0, 20},
        {0, {down, right, right, up}, 0, 20},
    };
    for (const Case& c : cases) {
        form = test_form;
        fill_page(' ', 0x13);
        edit(c.first, c.keys);
        EXPECT_EQ(highlighted(), c.focused) << "from field " << c.first;
        EXPECT_EQ(cursor_row(), field(c.focused).text_row) << "from field " << c.first;
        EXPECT_EQ(cursor_col(), c.cursor_col) << "from field " << c.first;
        EXPECT_EQ(cursor_shape(), 0x2020) << "hidden on return";
    }
}

TEST_F(Form, CursorShowsTheModeAndHidesOnTheExitField) {
    using namespace key;
    ScriptedKeys script;
    // The high byte is the first scan line of the cursor and the low byte the last: 0x0708 is a
    // thin line, 0x0408 a taller block, and 0x20 in the high byte hides the cursor.
    script.check([] { EXPECT_EQ(cursor_shape(), 0x0708); });
    script.then({ins}).check([] { EXPECT_EQ(cursor_shape(), 0x0408); });
    script.then({up}).check([] { EXPECT_EQ(cursor_shape(), 0x2020); });
    script.then({ins}).check([] {
        EXPECT_EQ(cursor_shape(), 0x2020);
        EXPECT_EQ(insert_mode, 1) << "Ins does nothing on a field that takes no input";
    });
    script.then({down}).check([] { EXPECT_EQ(cursor_shape(), 0x0408); });
    // Up goes from field 0 to the exit field, where Enter ends the form and returns that field's
    // number.
    script.then({up, enter});
    EXPECT_EQ(form_edit(form.data(), 0), exit_field);
    EXPECT_EQ(cursor_shape(), 0x2020);
    EXPECT_EQ(insert_mode, 1) << "kept for the next call";
}

TEST_F(Form, KeysTypedAheadAreDroppedAtEachChangeOfFocus) {
    ScriptedKeys script;
    // All three keys are waiting when Down changes the focus, so 1 and 2 are thrown away with the
    // rest of the queue.
    script.together({key::down, key::typed('1'), key::typed('2')});
    script.together({key::typed('3'), key::typed('4')});
    script.then({key::esc});
    form_edit(form.data(), 0);
    EXPECT_STREQ(form[1].text, "34    ") << "only the keys after the move are typed";
    EXPECT_STREQ(form[0].text, "abcdefgh");
}

TEST_F(Form, F1AndF2ComeBackToTheFirstCellOfTheFocusedField) {
    for (const std::uint16_t k : {key::f1, key::f2}) {
        form = test_form;
        fill_page(' ', 0x13);
        std::vector<std::uint8_t> before;
        ScriptedKeys script;
        // The 7 and Right bring the cursor to column 22, so finding it in column 20 afterwards
        // shows a real return to the first cell.
        script.then({key::down, key::typed('7'), key::right}).check([&] {
            before = page_snapshot();
        });
        script.then({k});
        // The manual opened by F1 needs an Esc of its own; after F2 the form is at once waiting
        // again.
        if (k == key::f1)
            script.check([] { EXPECT_EQ(screen_text(2, 36, 13), "Online Manual"); })
                .then({key::esc});
        script.check([&] {
            EXPECT_EQ(highlighted(), 1);
            EXPECT_EQ(cursor_row(), 6);
            EXPECT_EQ(cursor_col(), 20);
            EXPECT_EQ(cursor_shape(), 0x0708);
            EXPECT_EQ(page_snapshot(), before) << "nothing on the screen changed";
        });
        script.then({key::esc});
        form_edit(form.data(), 0);
    }
}

// Scans up to the empty record that ends the table, comparing case exactly, and gives -1 for a
// word that is not there.
int word_index(const char* name) {
    for (int i = 0; word_table[i].text[0] != '\0'; ++i)
        if (std::strcmp(word_table[i].text, name) == 0) return i;
    return -1;
}

TEST_F(Form, EnterSpeaksWhatTheFieldShowsAndKeepsTheCursor) {
    form[0] = {5, 2, " Name ", 5, 20, "hello", 8, kind_printable};
    const auto spoken = recorded_while([&] {
        ScriptedKeys script;
        script.then({key::right, key::enter}).check([] { EXPECT_EQ(cursor_col(), 21); });
        // End goes to the eighth cell, so i lands after two blanks. The first Enter speaks one
        // word and the second speaks two, which makes three records.
        script.then({key::end, key::typed('i'), key::enter, key::esc});
        form_edit(form.data(), 0);
    });
    EXPECT_EQ(spoken,
              (std::vector<Record>{word_record(word_index("hello")),
                                   word_record(word_index("hello")), word_record(word_index("i"))}))
        << "\"hello   \", then \"hello  i\"";
    EXPECT_STREQ(form[0].text, "hello  i");
}

TEST_F(Form, F10OnTheExitFieldRecordsNothing) {
    TempDir dir;
    ScriptedKeys script;
    script.then({key::f10, key::esc});
    form_edit(form.data(), exit_field);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / recording_file_name));
    EXPECT_EQ(recording_on, 0);
    EXPECT_STREQ(form[exit_field].text, "");
}

} // namespace
