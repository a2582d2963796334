// murml: makes the computer speak. With words on the command line it says them and ends;
// without, it starts the interactive shell.
#include "host.h"
#include "interpreter.h"
#include "pc.h"
#include "shell.h"
#include "startup.h"

int murml_main(int argc, char** argv) {
    startup();
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) speak_token(argv[i]);
        return 0;
    }
    shell_start();
    return 0;
}

int main(int argc, char** argv) {
    pc_power_on(config_from_environment("murml", argc <= 1));
    const int status = murml_main(argc, argv);
    dos_exit(status);
}
