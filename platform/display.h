// The text display of the interactive mode, shown on the host's terminal.
#pragma once

// Takes the terminal for the display: checks that there is one and that it is large enough,
// starts showing the active text page, and routes the terminal's keys into the keyboard
// buffer. Installs the machine's hooks for presenting and for giving the terminal back.
void display_attach();
