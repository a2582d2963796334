// The host's own clock, as the stream clock alone reads it: a steady clock and waits on
// it. Tests put a fake in its place.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform::board {

class HostClock {
  public:
    virtual ~HostClock() = default;
    // Nanoseconds on a steady clock.
    virtual std::int64_t now_ns() = 0;
    // Waits on `cv` until `woken` holds or `timeout` has passed; returns `woken()`.
    virtual bool wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::chrono::microseconds timeout, const std::function<bool()>& woken) {
        return cv.wait_for(lock, timeout, woken);
    }
    // Sleeps until `input_fd` (when not -1) has input or `timeout` has passed; returns
    // whether it has input.
    virtual bool sleep(int input_fd, std::chrono::microseconds timeout);
};

} // namespace platform::board
