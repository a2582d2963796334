// The speaker's frames on their way out of the machine, as each clock that hands them on
// takes them: in batches, once a batch is final; the steps' latency skipped at the start,
// so that the output lines up with the machine clock (frame for frame the WAV file's); and
// at the end what that latency still holds, up to the machine's last instant.
#pragma once

#include <cstddef>
#include <vector>

#include "timer_clock.h"

namespace platform::board {

class FramePath {
  public:
    // Frames taken at a time: few enough to stay in the cache, enough that the cost of a
    // call does not count.
    static constexpr std::size_t batch_frames = 1024;

    // Machine time at which the next batch is final.
    TimerClocks due() const { return due_; }
    // Appends to `out` the frames final up to machine time `until`, once there are a batch
    // of them (all of them when `all`).
    void take(TimerClocks until, bool all, std::vector<float>& out);
    // Drops them instead: nobody hears them, and the output goes on from the machine's
    // present.
    void drop(TimerClocks until, bool all);
    // Appends the frames that the steps' latency still holds at `until`, the machine's last
    // instant.
    void take_end(TimerClocks until, std::vector<float>& out);

    // For a clock that takes frames in quanta of its own (the page's audio, 128 at a time):
    // the machine time at which `count` more frames are final, and those frames, read as
    // they come (no latency skipped: that audio starts wherever it is woken).
    TimerClocks end_of_next(std::size_t count) const;
    void read_next(float* out, std::size_t count);
    // Machine time at which the frames that the steps' latency holds at `until` are final.
    static TimerClocks end_of_latency(TimerClocks until);

  private:
    // Frames final up to `until`, with due_ moved on to the next batch; 0 while they are
    // fewer than a batch and not `all`.
    std::size_t ready(TimerClocks until, bool all);

    TimerClocks due_ = 0;
    std::vector<float> scratch_;
};

} // namespace platform::board
