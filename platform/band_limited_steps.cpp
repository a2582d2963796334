/*
 * Turns timed level changes into audio frames without the aliasing of hard edges. The constructor
 * tabulates a smoothed step for each fractional start position; add_step adds the scaled
 * differences to pending_, and read sums them back into a level and filters it. Index 0 of
 * pending_ stands for frame next_frame_, which ties the two together: read moves both on by what
 * it delivers.
 */
#include "band_limited_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Blackman-windowed sinc, integrated numerically into a step, sampled at `taps` frames for
// each fractional start position.
double windowed_sinc(double x, double cutoff, double half_width) {
    if (std::abs(x) >= half_width) return 0.0;
    const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / half_width) +
                     0.08 * std::cos(2 * std::numbers::pi * x / half_width);
    // The quotient is 0/0 at x = 0, so its limit is used there.
    const double s = x == 0.0 ? 2 * cutoff
                              : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
    return s * w;
}

} // namespace

BandLimitedSteps::BandLimitedSteps(std::uint32_t rate_hz, double cutoff_hz, double dc_cutoff_hz,
                                   double cone_cutoff_hz)
    : rate_hz_(rate_hz) {
    const double cutoff = cutoff_hz / rate_hz;  // cycles per frame
    const double half = taps / 2.0;
    constexpr int sub = 32;  // integration steps per frame
    for (int phase = 0; phase <= phases; ++phase) {
        const double offset = static_cast<double>(phase) / phases;  // step lies this far into frame
        // step(t) = integral of the impulse up to t; kernel centre at half + offset.
        double sum = 0.0;
        double previous = 0.0;
        double total = 0.0;
        double values[taps] = {};
        for (int frame = 0; frame < taps; ++frame) {
            for (int k = 0; k < sub; ++k) {
                const double t = frame - 1.0 + (k + 0.5) / sub;  // frame - 1 .. frame
                // Midpoint rule: each frame adds 32 slices to the running integral, so
                // values[frame] holds the step's height at that frame.
                sum += windowed_sinc(t - (half - 1.0 + offset), cutoff, half) / sub;
            }
            values[frame] = sum;
        }
        total = values[taps - 1];
        for (int frame = 0; frame < taps; ++frame) {
            // Dividing by the last value makes the differences of each phase add up to 1, even
            // where a late phase pushes the window's tail past the last tap. A step therefore ends
            // up moving the level by its full delta.
            const double value = values[frame] / total;
            kernel_[phase][frame] = static_cast<float>(value - previous);
            previous = value;
        }
    }
    dc_pole_ = std::exp(-2.0 * std::numbers::pi * dc_cutoff_hz / rate_hz);
    if (cone_cutoff_hz > 0.0) {
        // The bilinear transform's low-pass with Q = 1/sqrt(2).
        const double w = 2.0 * std::numbers::pi * cone_cutoff_hz / rate_hz;
        const double alpha = std::sin(w) / std::numbers::sqrt2;
        const double a0 = 1.0 + alpha;
        b_[0] = (1.0 - std::cos(w)) / 2.0 / a0;
        b_[1] = (1.0 - std::cos(w)) / a0;
        b_[2] = b_[0];
        a_[0] = -2.0 * std::cos(w) / a0;
        a_[1] = (1.0 - alpha) / a0;
    }
}

std::uint64_t BandLimitedSteps::frame_of(TimerClocks when) const {
    // The product is formed in 128 bits so that a long-running clock times the rate cannot wrap.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(when) * rate_hz_) / timer_input_hz);
}

void BandLimitedSteps::add_step(TimerClocks when, float delta) {
    const auto scaled = static_cast<unsigned __int128>(when) * rate_hz_;
    std::uint64_t frame = static_cast<std::uint64_t>(scaled / timer_input_hz);
    // The remainder gives the position within the frame. At 48,000 frames and 1,193,182 clocks a
    // second with 64 phases, clock 1000 gives frame 40, remainder 272,720 and phase 14.
    int phase = static_cast<int>((scaled % timer_input_hz) * phases / timer_input_hz);
    // A step for a frame already read is moved to the start of the next unread one; otherwise the
    // unsigned subtraction below would wrap to a huge index.
    if (frame < next_frame_) {
        frame = next_frame_;
        phase = 0;
    }
    const std::size_t start = frame - next_frame_;
    if (pending_.size() < start + taps) pending_.resize(start + taps, 0.0f);
    for (int tap = 0; tap < taps; ++tap) pending_[start + static_cast<std::size_t>(tap)] += delta * kernel_[phase][tap];
}

std::size_t BandLimitedSteps::frames_ready(TimerClocks until) const {
    const std::uint64_t last = frame_of(until);
    // The frame that contains `until` is left out, since later steps can still fall into it.
    return last > next_frame_ ? static_cast<std::size_t>(last - next_frame_) : 0;
}

void BandLimitedSteps::read(float* out, std::size_t count) {
    const std::size_t have = std::min(count, pending_.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Past the pending differences the level holds, while the filters keep running on it.
        if (i < have) level_ += pending_[i];
        const double x = level_ - dc_in_ + dc_pole_ * dc_out_;
        dc_in_ = level_;
        dc_out_ = x;
        const double y = b_[0] * x + b_[1] * x_[0] + b_[2] * x_[1] - a_[0] * y_[0] - a_[1] * y_[1];
        // The older value moves first, or both slots would hold the newest one.
        x_[1] = x_[0];
        x_[0] = x;
        y_[1] = y_[0];
        y_[0] = y;
        out[i] = static_cast<float>(y);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(have));
    next_frame_ += count;
}
