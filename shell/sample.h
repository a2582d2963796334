// The Sample screen: every word of the vocabulary in a ten-row pick list, spoken on Enter,
// and the speed gauge that F9 and F10 change while the list is shown.
#pragma once

#include "menu.h"

// The Sample item's handler: frame, screen, the pick list over word_table until Esc or X,
// frame again; returns the main menu.
const MenuItem* sample_screen(const MenuItem* menu);
// Everything of the screen but the list's lines: title, key line, word box, vocabulary,
// speed box and gauge.
void draw_sample_screen();
// One step slower (F10) or faster (F9), kept within 0-20, with timing_value to match; the
// gauge is redrawn.
void speed_plus();
void speed_minus();
// voice_speed + 1 marks ">" from row 21, column 42, the rest of columns 42-62 blank, in the
// current attribute.
void draw_speed_gauge();
