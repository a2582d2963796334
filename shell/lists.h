// A table of text lines in a window of the screen: a read-only viewer that pages and scrolls,
// and a pick list with a cursor bar and a callback on Enter. Both end on Esc or X (scan code
// alone, so in any shift state) with their window blanked and everything around it kept.
// Tables end at an empty record and hold at least as many lines as the window has rows; a
// shorter table is shown with blank rows under its end, and the bar never goes below its
// last line.
#pragma once

#include <cstdint>

#include "text_line.h"

// Called with the selected record's text.
using PickCallback = void (*)(const char* text);

// Up and Down scroll by a line, PgUp and PgDn by a window (a last page is aligned to the end
// of the table), Home and End go to the ends. Waits with the status clock at row 2,
// column 55 and acts on keys typed ahead.
void list_view(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
               const TextLine* table);

// The viewer's keys move the bar, which stays on its window row on PgUp and PgDn and makes
// the lines move under it at the window's edges; Enter calls `on_enter`, F1 shows the manual,
// F9 and F10 change the speed. Drops keys typed ahead before each wait, with the status clock
// at row 24, column 55. Returns the record selected when the user left.
const TextLine& list_pick(std::int16_t row, std::int16_t col, std::int16_t width,
                          std::int16_t height, const TextLine* table, PickCallback on_enter);

// Writes `height` records from `first` on into the window's rows, each row blanked first, in
// the normal combination.
void fill_window(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
                 std::int16_t first, const TextLine* table);

// Rewrites `width` (at most 81) characters of the row in the selected combination: the
// cursor bar. Leaves text_attr normal.
void mark_row(std::int16_t row, std::int16_t col, std::int16_t width);
