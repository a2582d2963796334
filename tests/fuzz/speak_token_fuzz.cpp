// speak_token with any token: a word, "time", a speed or pause command, or a sound file's
// name. One token makes at most one pause (ten seconds of machine time at most) or one sound.
#include <cstddef>
#include <cstdint>

#include "fuzz_engine.h"
#include "interpreter.h"
#include "speak_fuzz.h"

namespace {
// Longer tokens reach no branch that shorter ones do not.
constexpr std::size_t max_token_chars = 64;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_initialize();
    make_sound_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string token = text_of(data, size, max_token_chars);
    begin_speaking(data[0]);
    speak_token(token.c_str());
    end_speaking(data[0]);
    return 0;
}
