// Where the virtual clock sends the PCM of the speaker (a WAV file, a test's capture).
#pragma once

#include <cstddef>

namespace platform::board {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Takes `count` mono frames at the device rate, full scale 1.
    virtual void write(const float* frames, std::size_t count) = 0;
    // Hands on what it has gathered: a reader of a pipe or file then has every frame
    // written. False when it could not.
    virtual bool flush() { return true; }
};

} // namespace platform::board
