// The interactive shell on a fresh test machine: colour mode, the regular speed, the shell's
// state as at program start, the manual's save area and a clock that stands still.
#pragma once

#include <string>
#include <vector>

#include "screen_page.h"
#include "still_clock.h"
#include "text_page.h"

class ShellTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    StillClock clock{1990, 1, 2, 2, 9, 5, 3};
};

// The whole text page, characters and attributes.
std::vector<std::uint8_t> page_snapshot();
// The text of `table`'s record, blank-padded to `width` characters.
std::string padded(const char* text, int width);
