// The menu bar on row 2 and the dispatcher that runs the chosen items. A menu table is an
// array of items ended by one whose label is empty; each table has exactly one exit item,
// the one whose hot key is a lower-case x, and no other item has x or X as its hot key.
#pragma once

#include <cstdint>

struct MenuItem;
// Runs a chosen item; given the current menu, returns the menu to show next.
using MenuHandler = const MenuItem* (*)(const MenuItem* menu);

struct MenuItem {
    std::int16_t row = 0;
    std::int16_t column = 0;
    char label[31] = {};       // shown on the bar; its second character is the hot key
    char description[79] = {}; // shown on row 4 while the item is highlighted
    MenuHandler handler = nullptr;
};

constexpr int main_menu_items = 4;
extern const MenuItem main_menu[main_menu_items + 1];

// Where the screens' waits show the status clock: row 24 of the main frame, from column 55.
constexpr std::int16_t status_clock_row = 24;
constexpr std::int16_t status_clock_col = 55;

// Set when the exit item is chosen; run_menus reads and clears it when a handler returns
// another menu, and goes back to the parent menu then.
extern std::int16_t exit_requested;

// Offers `first` and runs the chosen items for ever; the title picture is drawn again before
// every choice on the main menu. Menus nest up to menu_levels deep; a handler that would open
// a deeper one leaves the deepest remembered highlight in place.
constexpr int menu_levels = 10;
[[noreturn]] void run_menus(const MenuItem* first);

// Draws the bar of `menu` (at least one item before its empty record), lets the user
// choose, starting on item `start`, and returns the chosen index; sets exit_requested when
// that is the exit item.
std::int16_t menu_choose(const MenuItem* menu, std::int16_t start);
// Draws every label on its place and returns the number of items.
std::int16_t draw_menu_bar(const MenuItem* menu);
// Draws item `previous` plain, the description of `current` on row 4 and `current`
// highlighted; leaves text_attr normal.
void show_menu_choice(std::int16_t current, std::int16_t previous, const MenuItem* menu);

// exit_requested back to 0 (tests).
void reset_menus();
