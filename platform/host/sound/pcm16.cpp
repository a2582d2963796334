#include "pcm16.h"

#include <algorithm>
#include <cmath>

// The C library's header returns C's _Bool, which g++ takes in C++ and clang++ does not: a
// build with clang (the fuzz targets') converts four frames at a time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) &&                             \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define MURML_PCM16_AVX2 1
#endif

namespace platform::host::sound {

namespace {

// Without a branch, so that the loop runs on whole vectors of frames.
[[gnu::always_inline]] inline void convert(const float* frames, std::size_t count,
                                           std::int16_t* to) {
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::min(std::max(frames[i], -1.0f), 1.0f) * 32767.0f;
        to[i] = static_cast<std::int16_t>(
            static_cast<std::int32_t>(scaled + std::copysign(0.5f, scaled)));
    }
}

#ifdef MURML_PCM16_AVX2
[[gnu::target("avx2")]] void convert_avx2(const float* frames, std::size_t count,
                                          std::int16_t* to) {
    convert(frames, count, to);
}
#endif

} // namespace

// Eight frames at a time where the processor has AVX2, four elsewhere: the same operations,
// so the same samples. The C library has asked the processor what it has at its start;
// asking again (cpuid) is a trap into the host on a virtual machine.
void to_pcm16(const float* frames, std::size_t count, std::int16_t* to) {
#ifdef MURML_PCM16_AVX2
    static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
    if (avx2) {
        convert_avx2(frames, count, to);
        return;
    }
#endif
    convert(frames, count, to);
}

} // namespace platform::host::sound
