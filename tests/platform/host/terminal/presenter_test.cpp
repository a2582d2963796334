/*
 * Checks the way from the PC's text page to the terminal: read_page_view takes a PageView from
 * video memory and BIOS data, PageMirror finds the cells that changed, and Presenter turns them
 * into calls on a TerminalOutput. FakeOutput records those calls, so the tests can count what was
 * sent as well as look at it. The presenter tests change one shared view step by step, present it,
 * and clear the record between steps, since each result depends on what earlier calls sent.
 */
#include "presenter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc.h"
#include "power.h"
#include "testing.h"

using namespace platform;
using namespace platform::board;
using namespace platform::host::terminal;
using namespace platform::host;
using namespace platform::power;

namespace {

// A terminal that records what it is told.
class FakeOutput final : public TerminalOutput {
  public:
    struct Put {
        int row, column;
        char32_t glyph;
        CellLook look;
    };
    // Comparable as a whole, so that a test can match a complete list of cursor calls.
    struct Cursor {
        CursorLook look;
        int row, column;
        friend bool operator==(const Cursor&, const Cursor&) = default;
    };

    void put_cell(int row, int column, char32_t glyph, const CellLook& look) override {
        puts.push_back({row, column, glyph, look});
    }
    void show_cursor(CursorLook look, int row, int column) override {
        cursors.push_back({look, row, column});
    }
    int show_notice(const std::string& text) override {
        notices.push_back(text);
        return 3;
    }
    void blank() override { ++blanks; }
    void flush() override { ++flushes; }

    // Clears the records and counters by assignment, so the object stays in place and the
    // presenter built on it goes on writing to it.
    void forget() { *this = FakeOutput{}; }
    // Flushes count too: a present with nothing to send must not even flush.
    bool silent() const {
        return puts.empty() && cursors.empty() && notices.empty() && blanks == 0 && flushes == 0;
    }

    std::vector<Put> puts;
    std::vector<Cursor> cursors;
    std::vector<std::string> notices;
    int blanks = 0;
    int flushes = 0;
};

// Rows come first here, while the notice text gives columns first: {20, 60} is reported as "60 x
// 20".
constexpr TerminalSize fits{25, 80};

// Every cell is 0x0720, attribute 0x07 in the high byte and a space in the low byte. The cursor
// shape 0x2020 hides the cursor, so tests about cells see no cursor moves.
PageView blank_page() {
    PageView view;
    view.cells.fill(0x0720);
    view.cursor_shape = 0x2020;
    return view;
}

// Cells lie row after row, 80 to a row: row 23, column 69 is index 1909.
void put(PageView& view, int row, int column, std::uint16_t cell) {
    view.cells[static_cast<std::size_t>(row) * page_columns + static_cast<std::size_t>(column)] =
        cell;
}

// A new fixture for each test means a presenter that has shown nothing yet. The output is declared
// before the presenter because the presenter is constructed from it.
class PresenterTest : public ::testing::Test {
  protected:
    FakeOutput out;
    Presenter presenter{out};
    PageView view = blank_page();

    // Presents once and forgets what that sent.
    void settle(TerminalSize size = fits) {
        presenter.present(view, size);
        out.forget();
    }
};

TEST(PageMirror, ReportsChangedCellsAsRunsWithinRows) {
    PageMirror mirror;
    std::array<std::uint16_t, page_cells> cells{};
    cells.fill(0x0720);
    // The first update has nothing to compare with and reports the whole page, one run of 80 cells
    // for each of the 25 rows.
    const auto first = mirror.update(cells);
    ASSERT_EQ(first.size(), 25u);
    EXPECT_EQ(first[7], (CellRun{7, 0, 80}));
    EXPECT_TRUE(mirror.update(cells).empty());

    constexpr std::size_t row_cells = page_columns;
    // Columns 5 to 7 join into one run of three; the unchanged cells 8 and 9 split off column 10.
    for (std::size_t column : {5u, 6u, 7u, 10u}) cells[3 * row_cells + column] = 0x0741;
    cells[3 * row_cells + 79] = 0x1720; // only the attribute changes
    // Cells 319 and 320 are neighbours in the array, yet they must come out as two runs, {3, 79,
    // 1} and {4, 0, 1}.
    cells[4 * row_cells] = 0x0742;      // the next row: a run never wraps
    cells[page_cells - 1] = 0x0743;
    EXPECT_EQ(mirror.update(cells),
              (std::vector<CellRun>{{3, 5, 3}, {3, 10, 1}, {3, 79, 1}, {4, 0, 1}, {24, 79, 1}}));
    EXPECT_TRUE(mirror.update(cells).empty());

    // The cells are the same as before, so only the invalidation can bring back all 25 runs.
    mirror.invalidate();
    EXPECT_EQ(mirror.update(cells).size(), 25u);
}

TEST_F(PresenterTest, FirstPresentDrawsEveryCellWithItsGlyphAndLook) {
    // The low byte is a code page 437 character, and the high byte holds background and
    // foreground: 0x1F is blue 1 under white 15. In the other corner 0x18, a control code in
    // ASCII, must appear as its arrow.
    put(view, 0, 0, 0x1FC9);   // ╔, white on blue
    put(view, 24, 79, 0x4E18); // ↑, yellow on red
    presenter.present(view, fits);
    ASSERT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells));
    EXPECT_EQ(out.puts.front().glyph, U'╔');
    EXPECT_EQ(out.puts.front().look.foreground, PcColour::white);
    EXPECT_EQ(out.puts.front().look.background, PcColour::blue);
    EXPECT_EQ(out.puts.back().glyph, U'↑');
    EXPECT_EQ(out.puts.back().row, 24);
    EXPECT_EQ(out.puts.back().column, 79);
    EXPECT_EQ(out.puts.back().look.foreground, PcColour::yellow);
    // One flush covers all 2000 cells.
    EXPECT_EQ(out.flushes, 1);
}

TEST_F(PresenterTest, AnUnchangedPageSendsNothing) {
    settle();
    presenter.present(view, fits);
    presenter.present(view, fits);
    EXPECT_TRUE(out.silent());
}

TEST_F(PresenterTest, ATickingClockSendsOnlyItsChangedDigits) {
    for (int i = 0; i < 8; ++i)
        put(view, 23, 66 + i, static_cast<std::uint16_t>(0x1300 | "12:00:59"[i]));
    settle();
    put(view, 23, 69, 0x1331); // 12:01:00
    put(view, 23, 72, 0x1330);
    put(view, 23, 73, 0x1330);
    presenter.present(view, fits);
    // Three of the eight cells differ, in two runs, column 69 and columns 72 to 73. Each gives one
    // put, from left to right, and a single flush follows.
    ASSERT_EQ(out.puts.size(), 3u);
    EXPECT_EQ(out.puts[0].column, 69);
    EXPECT_EQ(out.puts[0].glyph, U'1');
    EXPECT_EQ(out.puts[1].column, 72);
    EXPECT_EQ(out.puts[2].column, 73);
    EXPECT_EQ(out.flushes, 1);
}

TEST_F(PresenterTest, TheCursorFollowsPositionAndShape) {
    // The shape holds the first scan line in the high byte and the last in the low byte. 0x0607
    // covers two lines and shows as an underline; 0x0408, used below, covers five and shows as a
    // block.
    view.cursor_shape = 0x0607;
    view.cursor_row = 4;
    view.cursor_column = 9;
    presenter.present(view, fits);
    EXPECT_EQ(out.cursors.back(), (FakeOutput::Cursor{CursorLook::underline, 4, 9}));
    out.forget();

    view.cursor_column = 10;
    presenter.present(view, fits);
    // A move alone sends one cursor call and a flush, with no cells.
    EXPECT_TRUE(out.puts.empty());
    EXPECT_EQ(out.cursors, (std::vector<FakeOutput::Cursor>{{CursorLook::underline, 4, 10}}));
    EXPECT_EQ(out.flushes, 1);
    out.forget();

    view.cursor_shape = 0x0408;
    presenter.present(view, fits);
    EXPECT_EQ(out.cursors.back().look, CursorLook::block);
    out.forget();

    // A cell written elsewhere moves the terminal's cursor: it is put back.
    put(view, 0, 0, 0x0741);
    presenter.present(view, fits);
    EXPECT_EQ(out.cursors.back(), (FakeOutput::Cursor{CursorLook::block, 4, 10}));
}

TEST_F(PresenterTest, AHiddenOrOffPageCursorIsHiddenAndItsMovesCostNothing) {
    view.cursor_shape = 0x2020;
    presenter.present(view, fits);
    EXPECT_EQ(out.cursors.back().look, CursorLook::hidden);
    out.forget();
    view.cursor_row = 7;
    presenter.present(view, fits);
    EXPECT_TRUE(out.silent());

    // The shape is visible now, but row 25 lies just past the page, whose last row is 24. The
    // cursor stays hidden as before, so nothing is sent.
    view.cursor_shape = 0x0607;
    view.cursor_row = 25;
    presenter.present(view, fits);
    EXPECT_TRUE(out.silent());
}

TEST_F(PresenterTest, ASmallTerminalShowsTheNoticeOnceAndThePageWholeWhenItFits) {
    settle();
    presenter.present(view, {20, 60});
    ASSERT_EQ(out.notices.size(), 1u);
    // 24 rows are enough for this page because its last row is blank and can be left out; with
    // text there the notice asks for 25.
    EXPECT_NE(out.notices[0].find("at least 80 x 24"), std::string::npos);
    EXPECT_NE(out.notices[0].find("60 x 20"), std::string::npos);
    EXPECT_TRUE(out.puts.empty());
    EXPECT_TRUE(presenter.showing_notice());
    out.forget();

    put(view, 2, 2, 0x0741); // the program goes on drawing meanwhile
    // Same size and notice still up: the changed cell isn't sent now, but comes with the full
    // redraw once the page fits.
    presenter.present(view, {20, 60});
    EXPECT_TRUE(out.silent());
    // Enough rows, but one column short, so the page still doesn't fit.
    presenter.present(view, {25, 79});
    EXPECT_EQ(out.notices.size(), 1u) << "a new size gets its own notice";
    out.forget();

    presenter.present(view, fits);
    // The notice is wiped once, then every cell is sent again.
    EXPECT_EQ(out.blanks, 1);
    EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells));
    EXPECT_FALSE(presenter.showing_notice());
}

// The result is 25 or 24 rows, or 0 when the page can't be shown. At 24 rows the cells of the last
// row decide: line-drawing characters such as 0xCD, 0xC4 and 0xD9 and spaces may be left out,
// while a letter or the block characters 0xDB and 0xB0 may not. Fewer than 80 columns always gives
// 0.
TEST(RowsShown, TwentyFourRowsShowThePageWhileItsLastRowIsOnlyFrame) {
    struct Case {
        TerminalSize size;
        std::uint16_t last_row_cell; // at column 40 of row 25, the rest frame
        int rows;
    };
    const Case cases[] = {
        {{25, 80}, 0x1341, 25}, {{30, 100}, 0x1341, 25}, {{24, 80}, 0x13CD, 24},
        {{24, 80}, 0x13C4, 24}, {{24, 80}, 0x1320, 24},  {{24, 120}, 0x13D9, 24},
        {{24, 80}, 0x1341, 0},  {{24, 80}, 0x13DB, 0},   {{24, 80}, 0x13B0, 0},
        {{23, 80}, 0x13CD, 0},  {{24, 79}, 0x13CD, 0},   {{25, 79}, 0x13CD, 0},
    };
    for (const Case& c : cases) {
        PageView view = blank_page();
        // The rest of the row is plain frame, so the single cell at column 40 settles the answer.
        for (int column = 0; column < page_columns; ++column) put(view, 24, column, 0x13C4);
        put(view, 24, 0, 0x13C0);
        put(view, 24, 40, c.last_row_cell);
        EXPECT_EQ(rows_shown(view, c.size), c.rows)
            << c.size.columns << " x " << c.size.rows << ", cell " << std::hex << c.last_row_cell;
    }
}

TEST_F(PresenterTest, TwentyFourRowsLeaveOutTheFramesLastRowAndItsCursor) {
    for (int column = 0; column < page_columns; ++column) put(view, 24, column, 0x13CD);
    put(view, 23, 5, 0x1341);
    view.cursor_shape = 0x0607;
    view.cursor_row = 24;
    presenter.present(view, {24, 80});
    EXPECT_FALSE(presenter.showing_notice());
    // 24 rows of 80 cells, 1920 puts, the last of them on row 23. The cursor's shape is visible,
    // but its row isn't shown, so it is hidden.
    ASSERT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells - page_columns));
    EXPECT_EQ(out.puts.back().row, 23);
    EXPECT_EQ(out.cursors.back().look, CursorLook::hidden);
    // The frame's row counts as shown: the prompt goes below it, the terminal scrolling.
    EXPECT_EQ(presenter.first_free_row(), 25);
    out.forget();

    // Text on the last row needs all 25 rows.
    put(view, 24, 40, 0x1341);
    // The terminal size is unchanged; the page's content alone brings up the notice, and putting
    // the frame character back removes it.
    presenter.present(view, {24, 80});
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_NE(out.notices[0].find("at least 80 x 25"), std::string::npos);
    out.forget();
    put(view, 24, 40, 0x13CD);
    presenter.present(view, {24, 80});
    EXPECT_EQ(out.blanks, 1);
    EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells - page_columns));
    out.forget();

    // Grown to 25 rows: the last row too, and the cursor on it.
    presenter.present(view, fits);
    // A change in the number of rows shown blanks the terminal and sends the page whole, both when
    // growing and when shrinking.
    EXPECT_EQ(out.blanks, 1);
    EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells));
    EXPECT_EQ(out.cursors.back(), (FakeOutput::Cursor{CursorLook::underline, 24, 0}));
    out.forget();
    // And back to 24.
    presenter.present(view, {24, 80});
    EXPECT_EQ(out.blanks, 1);
    EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells - page_columns));
}

TEST_F(PresenterTest, RedrawAllAndAModeChangeDrawEverything) {
    settle();
    presenter.redraw_all();
    presenter.present(view, fits);
    EXPECT_EQ(out.blanks, 1);
    EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells));
    out.forget();

    // The cells stay the same, but mode 7 is monochrome, so their looks change and each must be
    // sent again.
    view.mode = 7;
    presenter.present(view, fits);
    ASSERT_EQ(out.puts.size(), static_cast<std::size_t>(page_cells));
    EXPECT_FALSE(out.puts[0].look.colour);
}

TEST(ReadPageView, TakesThePageOfTheVideoModeAndTheBiosCursor) {
    // Video memory and the BIOS data area are used from here on, so the machine is powered on
    // first and off at the end.
    machine_power_on_for_test();
    *far_pointer(0x0040, 0x0049) = 3;
    // The colour page at B800 and the monochrome page at B000 get different letters, which shows
    // which page was read.
    far_pointer(0xB800, 0)[0] = 'c';
    far_pointer(0xB800, 0)[1] = 0x13;
    far_pointer(0xB000, 0)[0] = 'm';
    // Byte 3998 is 1999 * 2, the character of the last cell.
    far_pointer(0xB000, 0)[3998] = 'z';
    bios_set_cursor_position(0, 12, 34);
    bios_set_cursor_shape(0x0D0E);
    PageView view = read_page_view();
    EXPECT_EQ(view.mode, 3);
    // The character comes first in memory and the attribute second, so 'c' (0x63) with 0x13 reads
    // as 0x1363.
    EXPECT_EQ(view.cells[0], 0x1363);
    EXPECT_EQ(view.cursor_row, 12);
    EXPECT_EQ(view.cursor_column, 34);
    EXPECT_EQ(view.cursor_shape, 0x0D0E);

    *far_pointer(0x0040, 0x0049) = 7;
    view = read_page_view();
    // Only the characters were written to this page, so the attribute byte is masked off.
    EXPECT_EQ(view.cells[0] & 0xFF, 'm');
    EXPECT_EQ(view.cells[page_cells - 1] & 0xFF, 'z');
    machine_power_off_for_test();
}

} // namespace
