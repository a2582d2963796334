// 16-bit PCM from the machine's frames (full scale 1), as the WAV file and the sound server
// take them: clamped, scaled by 32767 and rounded half away from zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::host::sound {

void to_pcm16(const float* frames, std::size_t count, std::int16_t* to);

} // namespace platform::host::sound
