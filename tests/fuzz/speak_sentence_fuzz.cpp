// speak_sentence with any text of up to 81 characters, the longest any caller passes. That
// bounds an input's cost: the slowest, eleven pauses of ten seconds or sixteen sound files of
// 1,999 bytes on an 8088, is two minutes of machine time and well under a second to compute.
#include <cstddef>
#include <cstdint>

#include "fuzz_engine.h"
#include "interpreter.h"
#include "speak_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_initialize();
    make_sound_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string sentence = text_of(data, size, sentence_chars);
    // A copy, to find out whether speak_sentence writes through the pointer it is given.
    const std::string before = sentence; // NOLINT(performance-unnecessary-copy-initialization)
    begin_speaking(data[0]);
    speak_sentence(sentence.c_str());
    end_speaking(data[0]);
    fuzz_check(sentence == before, "speak_sentence changed the caller's sentence");
    return 0;
}
