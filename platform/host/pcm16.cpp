#include "pcm16.h"

#include <algorithm>
#include <cmath>

// Eight frames at a time where the processor has AVX2, four elsewhere: the same operations,
// so the same samples.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void to_pcm16(const float* frames, std::size_t count, std::int16_t* to) {
    // Without a branch, so that the loop runs on whole vectors of frames.
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::min(std::max(frames[i], -1.0f), 1.0f) * 32767.0f;
        to[i] = static_cast<std::int16_t>(
            static_cast<std::int32_t>(scaled + std::copysign(0.5f, scaled)));
    }
}
