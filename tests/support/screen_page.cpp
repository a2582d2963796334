/*
 * Reads and fills the text page straight in video memory, asks the BIOS for the cursor, and brings
 * a test machine up and down around that. Rows and columns are 1-based for callers and turned into
 * 0-based offsets in one helper, without a range check.
 */
#include "screen_page.h"

#include <cstddef>

#include "interpreter.h"
#include "pc.h"
#include "power.h"
#include "recording.h"
#include "scheme.h"
#include "startup.h"
#include "testing.h"
#include "text_page.h"

using namespace platform;
using namespace platform::board;
using namespace platform::power;

namespace {
const std::uint8_t* cell(int row, int col) {
    // A row is 80 cells of two bytes, character then attribute, so (2, 3) lies at 160 + 4 = 164.
    return video_page() + std::ptrdiff_t{row - 1} * 160 + std::ptrdiff_t{col - 1} * 2;
}
} // namespace

std::string screen_text(int row, int col, int count) {
    std::string text;
    for (std::ptrdiff_t i = 0; i < count; ++i) text += static_cast<char>(cell(row, col)[2 * i]);
    return text;
}

std::string screen_row(int row) {
    return screen_text(row, 1, 80);
}
std::uint8_t screen_char(int row, int col) {
    return cell(row, col)[0];
}
std::uint8_t screen_attr(int row, int col) {
    return cell(row, col)[1];
}
int cursor_row() {
    return bios_get_cursor(0).row + 1;
}
int cursor_col() {
    return bios_get_cursor(0).column + 1;
}
std::uint16_t cursor_shape() {
    return bios_get_cursor(0).shape;
}

void fill_page(char c, std::uint8_t attr) {
    std::uint8_t* page = video_page();
    // 2000 cells are 25 rows of 80.
    for (std::ptrdiff_t i = 0; i < 2000; ++i) {
        page[2 * i] = static_cast<std::uint8_t>(c);
        page[2 * i + 1] = attr;
    }
}

void start_screen_machine(std::int16_t mode) {
    machine_power_on_for_test();
    // The mode comes before the scheme, which is chosen for it.
    video_mode = mode;
    reset_screen_scheme();
    choose_screen_scheme();
    reset_display();
    cpu_is_at = test_cpu_class();
    set_speed(regular_speed);
    recording_on = 0;
}

void stop_screen_machine() {
    machine_power_off_for_test();
}
