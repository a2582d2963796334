// murml: makes the computer speak. With words on the command line it says them and ends;
// with none, it speaks the words that standard input brings when that is no terminal, and
// otherwise starts the interactive shell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "interpreter.h"
#include "pc.h"
#include "process_start.h"
#include "shell.h"
#include "startup.h"
#include "token_stream.h"
#include "vocabulary.h"

namespace {

constexpr char usage_text[] =
    "usage: murml TOKEN...   speaks each token in turn, then ends\n"
    "       murml            the full-screen interface (Sample, Compose, Help, exit)\n"
    "       ... | murml      speaks the tokens read from standard input\n"
    "       murml --words    lists the 105 recorded words, one a line\n"
    "\n"
    "Tokens (letter case does not matter):\n"
    "  WORD          one of the 105 recorded words: oh, 1 to 19, 20 to 90, 100, 1000, am,\n"
    "                pm, and everyday words from a to you (murml hello there)\n"
    "  time          says the time of day\n"
    "  sp0 .. sp20   the speed of the voice: sp0 fastest, sp7 regular, sp20 slowest\n"
    "  del0 .. del100  a pause of so many tenths of a second; a key ends it\n"
    "  FILE          any other token: a sound file to play, or \"oops\"\n"
    "\n"
    "--help, --version and --words count only as the sole argument; a sound file of\n"
    "that name plays as ./--help. Settings come from the environment (MURML_AUDIO,\n"
    "MURML_CPU).\n"
    "The manual: man murml\n";

// Standard output, flushed: 0, or 1 with one line when it could not be written.
int finish_standard_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "murml: standard output: %s\n", std::strerror(errno));
    return 1;
}

// The program's entry: speaks each argument after the program's name and returns 0; with no
// argument it speaks the tokens of standard input when `tokens_from_input` (0, or 1 when
// the input cannot be read), and otherwise starts the interactive shell, which ends the
// program itself.
int murml_main(int argc, char** argv, bool tokens_from_input) {
    startup();
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) speak_token(argv[i]);
        return 0;
    }
    if (tokens_from_input) {
        if (!speak_stream(standard_input)) {
            std::fprintf(stderr, "murml: standard input: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    shell_start();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!process_start()) {
        std::fprintf(stderr, "murml: /dev/null: %s\n", std::strerror(errno));
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage_text, stdout);
        return finish_standard_output();
    }
    // The words in word_table's order, the Sample screen's; the shell completions are made
    // from this list.
    if (argc == 2 && std::strcmp(argv[1], "--words") == 0) {
        for (int word = 0; word < recorded_words; ++word) std::puts(word_table[word].text);
        return finish_standard_output();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("murml (Murmelin) %s\n", MURML_VERSION);
        return finish_standard_output();
    }
    const bool tokens_from_input = argc <= 1 && !file_is_console(standard_input);
    MachineConfig config = config_from_environment("murml", argc <= 1 && !tokens_from_input);
    config.tokens_from_input = tokens_from_input;
    for (int i = 1; i < argc; ++i)
        if (names_sound_file(argv[i]))
            config.inputs.push_back({argv[i], std::string("the sound file ") + argv[i]});
    if (tokens_from_input) config.inputs.push_back({"", "standard input"});
    pc_power_on(config);
    const int status = murml_main(argc, argv, tokens_from_input);
    dos_exit(status);
}
