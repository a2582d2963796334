// The interactive shell: everything the user sees when murml runs without words. This part
// holds its start and its two ends, the main frame every screen is drawn in, and the title
// picture.
//
// Main frame, as draw_main_frame leaves it:
//   row 1       top border            row 2   the menu bar
//   row 3       divider               row 4   the highlighted item's description
//   row 5       divider               rows 6-22  the work area
//   row 23      divider, down tee at column 53
//   row 24      product banner (columns 2-51), a line at 53, the status clock from 55
//   row 25      bottom border, up tee at column 53
#pragma once

#include "menu.h"
#include "text_page.h"

// The two whole-screen save buffers, taken by shell_start and released by exit_screen.
extern ScreenBuffer* screen_buffer_0; // the screen that lies under the help manual
extern ScreenBuffer* screen_buffer_3; // reserved: held for the whole run, no screen uses it

constexpr char greeting_sentence[] = "sp7 hello del10 sp5 murm talk del sp6 is sp10 ok sp7 del";
constexpr char farewell_sentence[] = "sp4 good sp12 buy del sp5 murm talk";
constexpr char no_memory_buffer_0[] = "Not enough memory for screen buffer 0.";
constexpr char no_memory_buffer_3[] = "Not enough memory for screen buffer 3.";

constexpr int title_lines = 17;
constexpr int title_chars = 76;
// A computer: monitor on rows 6-15, base on rows 16-22, from column 3; code page 437.
extern const char title_picture[title_lines][title_chars + 1];

constexpr int banner_chars = 50;
extern const char product_banner[banner_chars + 1];

// Takes both screen buffers, hides the cursor, draws the frame and the title, speaks the
// greeting and runs the menus. Never returns: the program ends in exit_screen or fatal_exit.
[[noreturn]] void shell_start();

// The main frame in the normal combination, its whole inside blanked first.
void draw_main_frame();
// The title picture over the work area, rows 6-22, columns 3-78.
void draw_title();

// The exit item's handler: clears the screen, says goodbye, releases the buffers and ends
// the program with status 0.
[[noreturn]] const MenuItem* exit_screen(const MenuItem* menu);

// Clears the screen and ends the program with `message`, ": " and the text of errno on the
// standard error stream, and errno as the exit status. An errno of 0 is taken for ENOMEM,
// the one failure that leads here, so that the failure never ends with status 0.
[[noreturn]] void fatal_exit(const char* message);
