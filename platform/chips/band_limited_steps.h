// Turns a level that changes at exact instants of the machine clock into PCM at the device
// rate without aliasing: every change is added as a band-limited step (an integrated
// windowed sinc), in the manner of blip_buf, then the running level has its DC removed by a
// one-pole high-pass (in single precision: its rounding stays far below the 16-bit output's
// last bit).
//
// Output frame n stands for machine time n * timer_input_hz / rate, delayed by latency_frames
// so that each step's kernel can start before the instant it stands for.
//
// A gentle low-pass stands for the small speaker's cone, which does not follow the edges of
// a 1-bit signal: it takes the harshness out of the images above the sample rate's half
// without touching the voice's band. Being linear, it is folded into each step's kernel, so
// that a frame costs only the DC filter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device_rate.h"
#include "timer_clock.h"

namespace platform::chips {

class BandLimitedSteps {
  public:
    static constexpr int taps = 16;      // the band-limited step's length in output frames
    static constexpr int cone_taps = 24; // how long the cone's ringing is kept
    static constexpr int kernel_taps = taps + cone_taps;
    static constexpr int phases = 64;
    static constexpr int latency_frames = taps / 2;

    static constexpr double cutoff_hz = 18'000.0;     // where the steps' spectrum is cut off
    static constexpr double dc_cutoff_hz = 30.0;      // the high-pass taking the resting level
    static constexpr double cone_cutoff_hz = 6'500.0; // the cone's gentle low-pass

    // For each phase, the differences of the step through the cone.
    using Kernels = std::array<std::array<float, kernel_taps>, phases + 1>;

    explicit BandLimitedSteps(std::uint32_t rate_hz);

    // The kernels at `rate_hz`, computed: a few thousand sines and cosines. At the device's
    // rate the steps take them from a table made from this (device_rate_kernels.inc), so
    // that a start costs none of them.
    static Kernels compute_kernels(std::uint32_t rate_hz);
    // The table's kernels, as the steps at the device's rate use them.
    static const Kernels& device_rate_kernels();

    // Adds a change of the level by `delta` at machine time `when`. A change earlier than the
    // first frame not yet read is moved to that frame.
    void add_step(TimerClocks when, float delta);

    // The number of frames that are final once every change before `until` is in.
    std::size_t frames_ready(TimerClocks until) const;

    // Reads `count` frames (final or not: changes yet to come are lost for them).
    void read(float* out, std::size_t count);

    std::uint64_t frames_read() const { return next_frame_; }

    // Frame index (not delayed) whose time span holds machine time `when`.
    std::uint64_t frame_of(TimerClocks when) const;
    // The first machine time of frame `frame`'s span (not delayed): every change before it
    // must be in before the frames up to `frame` are read.
    TimerClocks time_of_frame(std::uint64_t frame) const;

  private:
    std::uint32_t rate_hz_;
    std::shared_ptr<const Kernels> kernels_;
    std::vector<float> pending_; // deltas for frames next_frame_ ... on
    std::uint64_t next_frame_ = 0;
    // The DC filter, y[n] = d[n] + pole * y[n-1] over the deltas d, in a form that runs on
    // whole vectors: (1 + p z^-1)(1 + p^2 z^-2)(1 + p^4 z^-4) / (1 - p^8 z^-8). Each stage
    // keeps the last values it needs of its input.
    float dc_poles_[4] = {}; // p, p^2, p^4, p^8
    float deltas_tail_[1] = {};
    float stage1_tail_[2] = {};
    float stage2_tail_[4] = {};
    float out_tail_[8] = {};
};

} // namespace platform::chips
