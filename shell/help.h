// The online manual: a full-screen viewer over manual_lines, reached from the menu and with
// F1 from the menu bar, the pick list and the form editor. It puts the screen back exactly as
// it found it.
#pragma once

#include "menu.h"
#include "text_line.h"

constexpr int manual_line_count = 85;
constexpr int manual_line_chars = 76;
// 85 lines of exactly 76 characters, then the empty record.
extern const TextLine manual_lines[manual_line_count + 1];

// Saves the screen into screen_buffer_0, shows the manual from its first line in the window
// rows 4-24, columns 3-78, until Esc or X, and restores the screen. The cursor is left
// where it was. F1 is not handled inside, so calls never nest.
void help_manual();

// The Help item's handler: the manual, then the main menu again.
const MenuItem* help_screen(const MenuItem* menu);
