// The interactive shell: everything the user sees when murml runs without words.
#pragma once

// Sets up the full-screen interface, greets the user and runs the menus; never returns.
[[noreturn]] void shell_start();
