/*
 * Checks menu_choose, which turns keys into an item number, and run_menus, which calls the chosen
 * item's handler and carries on with the menu that handler returns. Most tests use main_menu; the
 * dispatcher test has two small menus of its own whose handlers log their calls. Neither test of
 * run_menus waits for it to return: one leaves it by an exception, the other by the end of the
 * process.
 */
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu.h"
#include "scripted_keys.h"
#include "shell.h"
#include "shell_fixture.h"

using namespace platform;
using namespace platform::bios;

namespace {

class Menu : public ShellTest {};

TEST_F(Menu, KeysChooseTheItems) {
    struct Case {
        std::vector<std::uint16_t> keys;
        std::int16_t start;
        std::int16_t chosen;
        std::int16_t exit_flag;
    };
    using namespace key;
    // Items are numbered 0 to 3. A hot key chooses at once in either case, wherever the highlight
    // is, while arrows only move it and need Enter. Up from item 0 wraps to 3, and Tab from 3
    // wraps to 0. Shift+Tab moves forward, so two of them lead from 0 to 2. The exit item sets the
    // flag whether it is reached by Esc, by x or by Enter.
    const Case cases[] = {
        {{enter}, 0, 0, 0},
        {{esc}, 0, 3, 1},
        {{typed('x')}, 0, 3, 1},
        {{typed('X')}, 0, 3, 1},
        {{typed('s')}, 2, 0, 0},
        {{typed('C')}, 0, 1, 0},
        {{typed('h')}, 0, 2, 0},
        {{typed('H')}, 0, 2, 0},
        {{typed('q'), typed('5'), typed(';'), 0x2D00, enter}, 0, 0, 0}, // Alt+X types nothing
        {{up, enter}, 0, 3, 1},
        {{left, enter}, 0, 3, 1},
        {{keypad_8, enter}, 0, 3, 1},
        {{end, tab, enter}, 0, 0, 0},
        {{end, right, enter}, 0, 0, 0},
        {{end, down, enter}, 0, 0, 0},
        {{shift_tab, shift_tab, enter}, 0, 2, 0},
        {{down, down, home, enter}, 0, 0, 0},
        {{end, enter}, 0, 3, 1},
        {{enter}, 2, 2, 0},
        {{0x0000, f9, enter}, 1, 1, 0}, // a code of 0 and keys the bar has no use for
    };
    for (const Case& c : cases) {
        // Many cases end on the same item, so the failure messages carry the key codes, in
        // decimal.
        std::string keys;
        for (const std::uint16_t k : c.keys) (keys += ' ') += std::to_string(k);
        // The case before may have left exit_requested at 1, and each case has to read a flag set
        // by its own keys.
        reset_menus();
        ScriptedKeys script;
        for (const std::uint16_t k : c.keys) script.then({k});
        EXPECT_EQ(menu_choose(main_menu, c.start), c.chosen) << "keys" << keys;
        EXPECT_EQ(exit_requested, c.exit_flag) << "keys" << keys;
        EXPECT_TRUE(script.script_done()) << "keys" << keys;
    }
}

TEST_F(Menu, BarShowsTheLabelsWithTheirHotKeysAndTheFirstItemHighlighted) {
    ScriptedKeys script;
    script.check([] {
        // The labels start in columns 3, 28, 49 and 72, each padded up to the next one: 1 + 25 +
        // 21 + 23 + 8 = 78 cells.
        EXPECT_EQ(screen_text(2, 2, 78), " " + padded(" Sample the Vocabulary ", 25) +
                                             padded(" Compose Sentences ", 21) +
                                             padded(" Help ", 23) + padded("exit", 8));
        EXPECT_EQ(screen_text(4, 2, 78),
                  padded("  Select individual words to hear at various speeds.", 78));
        EXPECT_EQ(screen_attr(2, 3), 0x31);
        // The high digit of an attribute is the background and the low digit the foreground. A hot
        // key has foreground 0xB on both backgrounds, 1 for a plain label and 3 for the
        // highlighted one.
        EXPECT_EQ(screen_attr(2, 4), 0x3B) << "S, the selected hot key";
        EXPECT_EQ(screen_attr(2, 25), 0x31);
        EXPECT_EQ(screen_attr(2, 28), 0x13);
        EXPECT_EQ(screen_attr(2, 29), 0x1B) << "C, a hot key";
        EXPECT_EQ(screen_attr(2, 50), 0x1B) << "H";
        EXPECT_EQ(screen_attr(2, 73), 0x1B) << "x";
    });
    script.then({key::right}).check([] {
        EXPECT_EQ(screen_attr(2, 3), 0x13) << "the previous item is plain again";
        EXPECT_EQ(screen_attr(2, 4), 0x1B);
        EXPECT_EQ(screen_attr(2, 28), 0x31);
        EXPECT_EQ(screen_attr(2, 29), 0x3B);
        EXPECT_EQ(screen_text(4, 2, 50),
                  padded("  Edit sentences with multiple speeds and pauses.", 50));
    });
    script.then({key::esc});
    menu_choose(main_menu, 0);
}

TEST_F(Menu, MonochromeHighlightHidesTheHotKey) {
    // Mode 7 is the monochrome text mode. The highlighted label is reverse video, 0x70, hot key
    // included; on the other labels the hot key is bright, 0x0F against 0x07.
    start_screen_machine(7);
    ScriptedKeys script;
    script.check([] {
        EXPECT_EQ(screen_attr(2, 3), 0x70);
        EXPECT_EQ(screen_attr(2, 4), 0x70);
        EXPECT_EQ(screen_attr(2, 29), 0x0F);
        EXPECT_EQ(screen_attr(2, 28), 0x07);
    });
    script.then({key::esc});
    menu_choose(main_menu, 0);
}

TEST_F(Menu, KeysTypedBeforeTheBarWaitsAreThrownAway) {
    ScriptedKeys script;
    script.then({key::enter});
    // This key is waiting before menu_choose starts. If it were read, h would choose item 2
    // instead of the 0 that Enter gives.
    keyboard_push(key::typed('h'));
    EXPECT_EQ(menu_choose(main_menu, 0), 0);
}

TEST_F(Menu, F1ShowsTheManualAndPutsBackEveryCell) {
    ScriptedKeys script;
    std::vector<std::uint8_t> before;
    // The highlight is moved off item 0 first, so that a bar drawn afresh on its first item would
    // differ from the snapshot.
    script.then({key::down}).check([&] { before = page_snapshot(); });
    script.then({key::f1}).check([] { EXPECT_EQ(screen_text(2, 36, 16), "Online Manual   "); });
    script.then({key::pgdn, key::esc}).check([&] { EXPECT_EQ(page_snapshot(), before); });
    script.then({key::enter});
    EXPECT_EQ(menu_choose(main_menu, 0), 1) << "the highlight stayed on Compose";
}

// A menu of recording handlers, to follow the dispatcher.
std::vector<std::string> handled;
// Declared ahead because the menu tables name the handlers and the handlers name the tables.
const MenuItem* handle_first(const MenuItem* menu);
const MenuItem* handle_open_sub(const MenuItem* menu);
const MenuItem* handle_leave_sub(const MenuItem* menu);
[[noreturn]] const MenuItem* handle_stop(const MenuItem* menu);

// Carries control out of run_menus. As a type of its own, it keeps EXPECT_THROW from accepting any
// other exception.
struct Stop {};

constexpr MenuItem top_menu[] = {
    {2, 3, " First ", "first", handle_first},
    {2, 20, " Nested ", "opens the nested menu", handle_open_sub},
    {2, 40, "exit", "stops the test", handle_stop},
    {},
};
constexpr MenuItem sub_menu[] = {
    {2, 3, " Inner ", "inner", handle_first},
    {2, 40, "exit", "back to the top menu", handle_leave_sub},
    {},
};

// Serves both menus and tells them apart by the pointer it is given. Returning that pointer keeps
// the same menu running.
const MenuItem* handle_first(const MenuItem* menu) {
    handled.emplace_back(menu == top_menu ? "first" : "inner");
    return menu;
}
const MenuItem* handle_open_sub(const MenuItem*) {
    // Returning a different table is what opens the nested menu.
    handled.emplace_back("open");
    return sub_menu;
}
const MenuItem* handle_leave_sub(const MenuItem*) {
    handled.emplace_back("leave");
    return top_menu;
}
const MenuItem* handle_stop(const MenuItem*) {
    throw Stop{};
}

TEST_F(Menu, DispatcherRunsHandlersAndBringsTheParentMenuBack) {
    handled.clear();
    ScriptedKeys script;
    // Enter runs First, which stays on the top menu; n then opens the nested one.
    script.then({key::enter, key::typed('n')});
    script.check(
        [] { EXPECT_EQ(screen_attr(2, 3), 0x31) << "a new menu opens on its first item"; });
    // Esc chooses the nested menu's exit item, whose handler returns the top menu. That menu opens
    // on the item it was left from, not on its first.
    script.then({key::typed('i'), key::esc});
    script.check([] { EXPECT_EQ(screen_attr(2, 20), 0x31) << "Nested highlighted again"; });
    script.then({key::typed('f'), key::typed('x')});
    EXPECT_THROW(run_menus(top_menu), Stop);
    EXPECT_EQ(handled, (std::vector<std::string>{"first", "open", "inner", "leave", "first"}));
    EXPECT_EQ(exit_requested, 1) << "set for the exit item, read only when the menu changes";
    EXPECT_TRUE(script.script_done());
}

TEST_F(Menu, RunMenusDrawsTheTitleOnTheMainMenuAndExitEndsWithStatusZero) {
    // In this style the child process runs the test binary again from its start, so the fixture is
    // set up anew there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The keys open Help, leave it and then choose the exit item.
    EXPECT_EXIT(
        {
            ScriptedKeys script;
            script.check([] {
                // A failed EXPECT in the child would not reach the parent, so a missing title ends
                // the child with status 3, which the test for status 0 rejects.
                if (screen_text(9, 3, 76).find("M U R M  \xEC  E L I N") == std::string::npos)
                    std::_Exit(3);
            });
            script.then({key::typed('h'), key::esc});
            script.then({key::esc});
            run_menus(main_menu);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
