// Where the virtual clock sends the PCM of the speaker (a WAV file, a test's capture).
#pragma once

#include <cstddef>

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Takes `count` mono frames at the device rate, full scale 1.
    virtual void write(const float* frames, std::size_t count) = 0;
};
