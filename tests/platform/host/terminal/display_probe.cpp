// display_probe: the display of the interactive mode, driven as the program drives it, for
// the end-to-end tests. Shows all 256 characters (rows 1-8, 32 to a row, each row closed by
// '|'), a row of attributes, and the BIOS code of every key it reads. Keys:
//   q  clears the screen, writes "probe ended" and ends with status 0
//   f  clears the screen, writes a message to standard error and ends with status 3
//   e  clears the screen, writes "ended by exit" and ends through the C library's exit(4)
//   c  steps the cursor shape: 0x0607, 0x0007, 0x2020 (hidden), again
// With the argument "clock" it waits for keys as the shell's screens do, redrawing the date
// and time at row 24, column 55 while no key is waiting (for measuring an idle screen).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host.h"
#include "pc.h"

namespace {

std::uint8_t* page() {
    const std::uint8_t mode = *far_pointer(0x0040, 0x0049);
    return far_pointer(mode == 7 ? 0xB000 : 0xB800, 0);
}

void put(int row, int column, const char* text, std::uint8_t attribute) {
    std::uint8_t* cell = page() + std::ptrdiff_t{row} * 160 + std::ptrdiff_t{column} * 2;
    for (; *text != '\0'; ++text, cell += 2) {
        cell[0] = static_cast<std::uint8_t>(*text);
        cell[1] = attribute;
    }
}

void clear_page(std::uint8_t attribute) {
    for (std::ptrdiff_t i = 0; i < 2000; ++i) {
        page()[2 * i] = ' ';
        page()[2 * i + 1] = attribute;
    }
}

void draw() {
    clear_page(0x07);
    for (int code = 0; code < 256; ++code) {
        std::uint8_t* cell =
            page() + std::ptrdiff_t{code / 32} * 160 + std::ptrdiff_t{code % 32} * 2;
        cell[0] = static_cast<std::uint8_t>(code);
        cell[1] = 0x07;
    }
    for (int row = 0; row < 8; ++row) put(row, 32, "|", 0x07);
    // One cell of each attribute worth seeing, each an 'A'.
    const std::uint8_t attributes[] = {0x13, 0x31, 0x1B, 0x3B, 0x70, 0x0F, 0x01, 0x00, 0x4E, 0x87};
    put(9, 0, "attributes:", 0x07);
    for (int i = 0; i < 10; ++i) {
        char text[2] = {'A', '\0'};
        put(9, 12 + i, text, attributes[i]);
    }
    put(11, 0, "keys read: 0   last: none", 0x07);
    bios_set_cursor_position(0, 12, 10);
}

// The shell's key wait: the clock is redrawn on every poll that finds no key.
std::uint16_t wait_key_with_clock() {
    std::uint16_t key = 0;
    while (!bios_peek_key(key)) {
        const std::tm now = local_calendar_time();
        char text[32];
        std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &now);
        put(23, 54, text, 0x13);
        release_time_slice();
    }
    return bios_read_key();
}

} // namespace

int main(int argc, char** argv) {
    const bool clock = argc > 1 && std::strcmp(argv[1], "clock") == 0;
    pc_power_on(config_from_environment("display_probe", true));
    draw();
    const std::uint16_t shapes[] = {0x0607, 0x0007, 0x2020};
    int shape = 0;
    bios_set_cursor_shape(shapes[shape]);
    for (int count = 1;; ++count) {
        const std::uint16_t key = clock ? wait_key_with_clock() : bios_read_key();
        char text[64];
        std::snprintf(text, sizeof text, "keys read: %d   last: %04X    ", count, key);
        put(11, 0, text, 0x07);
        if (key == 0x1071) {
            clear_page(0x07);
            put(0, 0, "probe ended", 0x07);
            bios_set_cursor_position(0, 1, 0);
            dos_exit(0);
        }
        if (key == 0x2166) {
            clear_page(0x00);
            std::fprintf(stderr, "display_probe: a fatal message that stays\n");
            dos_exit(3);
        }
        if (key == 0x1265) {
            clear_page(0x07);
            put(0, 0, "ended by exit", 0x07);
            std::exit(4);
        }
        if (key == 0x2E63) bios_set_cursor_shape(shapes[++shape % 3]);
    }
}
