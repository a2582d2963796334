// What an audio device pulls its frames from: the real-time clock.
#pragma once

#include <cstddef>

class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Called on the device's thread: fills `out` with `frames` mono frames at the device rate.
    virtual void render(float* out, std::size_t frames) = 0;
};
