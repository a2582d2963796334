// The host's own clock, as the stream clock alone reads it: a steady clock and sleeps on
// it. Tests put a fake in its place.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform::board {

class HostClock {
  public:
    virtual ~HostClock() = default;
    // Nanoseconds on a steady clock.
    virtual std::int64_t now_ns() = 0;
    // Sleeps until `input_fd` (when not -1) has input or `timeout` has passed; returns
    // whether it has input.
    virtual bool sleep(int input_fd, std::chrono::microseconds timeout);
};

} // namespace platform::board
