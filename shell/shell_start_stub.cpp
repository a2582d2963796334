#include "pc.h"
#include "shell.h"

// The interactive shell is not in yet: without words to say there is nothing to do.
void shell_start() { dos_exit(0); }
