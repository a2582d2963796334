#include "display.h"

// Until the terminal presenter is in, the display shows nothing.
void display_attach() {}
