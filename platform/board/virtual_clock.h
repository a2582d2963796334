// Virtual time: no device; machine time advances as fast as the host can compute, and only
// while the program waits for a sound or a pause (a wait for a key adds none). The speaker's
// PCM goes to a frame sink, or nowhere. Tests and batch rendering run on it.
#pragma once

#include <vector>

#include "frame_path.h"
#include "frame_sink.h"
#include "machine_clock.h"

namespace platform::board {

class VirtualClock final : public MachineClock {
  public:
    // `sink` may be nullptr (no sound out); the caller keeps it alive.
    explicit VirtualClock(FrameSink* sink) : sink_(sink) {}

    void halt(KeyCheck key_arrived) override;
    void halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) override;
    void spend(TimerClocks clocks) override;
    // The program waits for the host (a key, input on a pipe): the sound made so far goes
    // out, so that a reader of a pipe hears it now.
    void idle_begin() override;
    // Sends the rest, up to the machine's last instant and through the steps' latency. The
    // sink stays open: its owner closes it.
    void power_off() override;

  private:
    // Renders and hands over the frames that are final up to machine time `until`, once
    // there are a batch of them (or all of them, when `all`).
    void output_frames_until(TimerClocks until, bool all = false);
    void send();

    FrameSink* sink_;
    TimerClocks next_ms_edge_ = 0; // when the millisecond clock next moves
    FramePath frames_;
    std::vector<float> scratch_;
};

} // namespace platform::board
