/*
 * Polls the BIOS keyboard and keeps a clock running on the screen while it waits. key_ready peeks
 * and read_key takes, and both pass their codes through bios_key, so a 0 from key_ready means an
 * empty buffer; wait_key and drain_keys loop on that.
 */
#include "key_wait.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "pc.h"
#include "scheme.h"
#include "text_page.h"

namespace {

constexpr const char* weekday_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(std::size(weekday_names) == 7 && std::size(month_names) == 12);

KeyCode bios_key(std::uint16_t code) {
    // Without this swap a waiting key of code 0 would look like an empty buffer: drain_keys would
    // stop early and wait_key would go on looping.
    return code == 0 ? key_null : code;
}

// Keeps a field of the host's calendar inside the range its name table covers.
int in_range(int value, int count) {
    // A value outside the table falls back to entry 0, so a tm_wday of 9 prints as Sun.
    return value >= 0 && value < count ? value : 0;
}

} // namespace

KeyCode key_ready() {
    std::uint16_t code = 0;
    if (!bios_peek_key(code)) return 0;
    return bios_key(code);
}

KeyCode read_key() {
    return bios_key(bios_read_key());
}

void drain_keys() {
    while (key_ready() != 0) read_key();
}

KeyCode wait_key(std::int16_t row, std::int16_t col) {
    while (key_ready() == 0) {
        show_clock(row, col);
        release_time_slice();
    }
    return read_key();
}

void format_clock(char* text) {
    const std::tm now = local_calendar_time();
    // Room for any int the host's calendar holds; the status line takes the first 24.
    char formatted[80];
    std::snprintf(formatted, sizeof formatted, "%s %s %02d %02d:%02d:%02d %04d",
                  weekday_names[in_range(now.tm_wday, 7)], month_names[in_range(now.tm_mon, 12)],
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, now.tm_year + 1900);
    // The minimum field widths and separators add up to 24, so the copy stays inside the formatted
    // text; a longer result loses its tail.
    std::memcpy(text, formatted, clock_text_chars);
    text[clock_text_chars] = '\0';
}

void show_clock(std::int16_t row, std::int16_t col) {
    char text[clock_text_chars + 1];
    format_clock(text);
    // put_text colours from the shared text_attr, so a caller in the middle of drawing must get
    // its own value back.
    const std::uint16_t saved_attr = text_attr;
    text_attr = normal_attribute();
    put_text(row, col, text);
    text_attr = saved_attr;
}
