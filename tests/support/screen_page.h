// Reading the emulated text page back in tests, and a machine started the way the
// interactive shell finds it.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

// The characters of `count` cells from (row, col), 1-based, as they stand on the page.
std::string screen_text(int row, int col, int count);
// A whole row of 80 characters.
std::string screen_row(int row);
std::uint8_t screen_char(int row, int col);
std::uint8_t screen_attr(int row, int col);
// The cursor, 1-based.
int cursor_row();
int cursor_col();
std::uint16_t cursor_shape();
// Fills every cell of the page with `c` in attribute `attr`.
void fill_page(char c, std::uint8_t attr);

// Powers on a test machine in virtual time and sets up what start-up sets: video_mode, the
// screen scheme and cursor shapes for it, the processor class and the regular speed. Resets
// the screen kit's own state.
void start_screen_machine(std::int16_t mode = 3);
void stop_screen_machine();

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { start_screen_machine(); }
    void TearDown() override { stop_screen_machine(); }
};
