// The rate of the PCM that the speaker becomes, which every sound device and the page play:
// the one rate of the machine's output, read by every layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr std::uint32_t device_rate_hz = 48'000;

constexpr std::int64_t ns_of_frames(std::size_t frames) {
    return static_cast<std::int64_t>(frames) * 1'000'000'000LL / device_rate_hz;
}
constexpr std::size_t frames_of_ns(std::int64_t ns) {
    return static_cast<std::size_t>(ns * device_rate_hz / 1'000'000'000LL);
}

} // namespace platform
