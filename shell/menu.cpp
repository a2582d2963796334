/*
 * Shows a menu bar, lets the user pick an item and runs its handler, which returns the menu to
 * show next. run_menus loops over this; menu_choose handles the keys and returns an index, setting
 * exit_requested when the exit item was picked so that run_menus goes back a level instead of down
 * one. The flag is cleared once that step is taken.
 */
#include "menu.h"

#include <cassert>
#include <iterator>

#include "compose.h"
#include "help.h"
#include "key_wait.h"
#include "sample.h"
#include "scheme.h"
#include "shapes.h"
#include "shell.h"
#include "text_page.h"

constexpr MenuItem main_menu[main_menu_items + 1] = {
    {2, 3, " Sample the Vocabulary ", " Select individual words to hear at various speeds.",
     sample_screen},
    {2, 28, " Compose Sentences ", " Edit sentences with multiple speeds and pauses.",
     compose_screen},
    {2, 49, " Help ", "View the online help manual.  ( F1 key )", help_screen},
    {2, 72, "exit", "Exit program.", exit_screen},
    {},
};

std::int16_t exit_requested = 0;

namespace {

constexpr char exit_hot_key = 'x';
constexpr std::int16_t description_row = 4;

char hot_key(const MenuItem& item) {
    // Labels need at least two characters: the key is S in " Sample the Vocabulary " and x in
    // "exit".
    return item.label[1];
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The item's label in `label_attr` and its hot key in `key_attr`.
void draw_item(const MenuItem& item, std::uint16_t label_attr, std::uint16_t key_attr) {
    text_attr = label_attr;
    put_text(item.row, item.column, item.label);
    // The hot key is written over the label just drawn, so it must come second.
    text_attr = key_attr;
    put_chars(item.row, static_cast<std::int16_t>(item.column + 1), 1, &item.label[1]);
}

// The index of the first item whose hot key satisfies `matches`, or -1.
template <typename Match>
std::int16_t find_item(const MenuItem* menu, Match matches) {
    for (std::int16_t i = 0; menu[i].label[0] != '\0'; ++i)
        if (matches(hot_key(menu[i]))) return i;
    return -1;
}

} // namespace

void run_menus(const MenuItem* first) {
    const MenuItem* menu = first;
    std::int16_t index = 0;
    std::int16_t saved_index[menu_levels] = {};
    int depth = 0;
    for (;;) {
        if (menu == main_menu) draw_title();
        index = menu_choose(menu, index);
        const MenuItem* next = menu[index].handler(menu);
        // With the same menu index stays, so the bar opens again on the item just used.
        if (next == menu) continue;
        menu = next;
        if (exit_requested == 1) {
            exit_requested = 0;
            if (depth > 0) --depth;
            // Entering a submenu from item 2 at depth 0 stored 2 in saved_index[0] and set depth
            // to 1; leaving it brings back depth 0 and index 2.
            index = saved_index[depth];
        } else {
            saved_index[depth] = index;
            // Stops at the last slot so that saved_index is not overrun.
            if (depth < menu_levels - 1) ++depth;
            index = 0;
        }
    }
}

std::int16_t menu_choose(const MenuItem* menu, std::int16_t start) {
    const std::int16_t count = draw_menu_bar(menu);
    // The wrap-around below divides by count, so it must not be 0.
    assert(count > 0 && "menu_choose: a menu without items");
    std::int16_t current = start;
    std::int16_t previous = 0;
    for (;;) {
        show_menu_choice(current, previous, menu);
        // Keys pressed while a handler or a redraw was running are dropped, so they cannot pick an
        // item unseen.
        drain_keys();
        const KeyCode key = wait_key(status_clock_row, status_clock_col);
        const char typed = upper(key_char(key));
        switch (scan_code(key)) {
        case scan_esc:
            // Esc acts as if the exit item had been picked; a menu without one ignores it.
            if (const std::int16_t exit = find_item(menu, [](char c) { return c == exit_hot_key; });
                exit >= 0) {
                exit_requested = 1;
                return exit;
            }
            break;
        case scan_tab:
        case scan_right:
        case scan_down:
            previous = current;
            // With four items, index 3 goes on to 0.
            current = static_cast<std::int16_t>((current + 1) % count);
            break;
        case scan_up:
        case scan_left:
            previous = current;
            current = static_cast<std::int16_t>(current == 0 ? count - 1 : current - 1);
            break;
        case scan_home:
            previous = current;
            current = 0;
            break;
        case scan_end:
            previous = current;
            current = static_cast<std::int16_t>(count - 1);
            break;
        case scan_enter:
            if (hot_key(menu[current]) == exit_hot_key) exit_requested = 1;
            return current;
        case scan_f1:
            help_manual();
            break;
        default:
            if (typed >= 'A' && typed <= 'Z') {
                const std::int16_t found =
                    find_item(menu, [typed](char c) { return upper(c) == typed; });
                if (found >= 0) {
                    if (typed == 'X') exit_requested = 1;
                    return found;
                }
            }
            break;
        }
    }
}

std::int16_t draw_menu_bar(const MenuItem* menu) {
    text_attr = normal_attribute();
    // Columns 2 to 79, which leaves columns 1 and 80 as they are.
    clear_row(2, 2, 78);
    std::int16_t count = 0;
    for (; menu[count].label[0] != '\0'; ++count)
        draw_item(menu[count], normal_attribute(), hotkey_attribute());
    text_attr = normal_attribute();
    return count;
}

void show_menu_choice(std::int16_t current, std::int16_t previous, const MenuItem* menu) {
    // Drawn first because previous can equal current, after Home on item 0 for example; the
    // highlight must win.
    draw_item(menu[previous], normal_attribute(), hotkey_attribute());
    text_attr = normal_attribute();
    // A shorter description would otherwise leave the end of a longer one behind it.
    clear_row(description_row, 2, 78);
    put_text(description_row, 3, menu[current].description);
    draw_item(menu[current], selected_attribute(), selected_hotkey_attribute());
    text_attr = normal_attribute();
}

void reset_menus() {
    exit_requested = 0;
}
