#include "band_limited_steps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace platform::chips {

namespace {

// Blackman-windowed sinc, integrated numerically into a step, sampled at `taps` frames for
// each fractional start position.
double windowed_sinc(double x, double cutoff, double half_width) {
    if (std::abs(x) >= half_width) return 0.0;
    const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / half_width) +
                     0.08 * std::cos(2 * std::numbers::pi * x / half_width);
    const double s = x == 0.0
                         ? 2 * cutoff
                         : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
    return s * w;
}

} // namespace

BandLimitedSteps::Kernels BandLimitedSteps::compute_kernels(std::uint32_t rate_hz) {
    Kernels made{};
    // The band-limited step S(x), x in frames from the kernel's start, is the running
    // integral of the impulse; it is sampled on a grid `fine` times finer than the phases.
    const double cutoff = cutoff_hz / rate_hz; // cycles per frame
    const double half = taps / 2.0;
    constexpr int fine = 4;
    constexpr int per_frame = phases * fine;
    std::vector<double> step(static_cast<std::size_t>(taps * per_frame + 1), 0.0);
    double sum = 0.0;
    for (int k = 1; k <= taps * per_frame; ++k) {
        const double x = (k - 0.5) / per_frame; // midpoint of the grid cell
        sum += windowed_sinc(x - half, cutoff, half) / per_frame;
        step[static_cast<std::size_t>(k)] = sum;
    }
    const double total = sum;
    // The cone's impulse response: a second-order Butterworth low-pass (the bilinear
    // transform's, Q = 1/sqrt(2)).
    double cone[cone_taps + 1] = {1.0};
    {
        const double w = 2.0 * std::numbers::pi * cone_cutoff_hz / rate_hz;
        const double alpha = std::sin(w) / std::numbers::sqrt2;
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 - std::cos(w)) / 2.0 / a0, b1 = (1.0 - std::cos(w)) / a0, b2 = b0;
        const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int n = 0; n <= cone_taps; ++n) {
            const double x = n == 0 ? 1.0 : 0.0;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            cone[n] = y;
        }
    }
    // A step at `offset` frames into frame 0 is S shifted right by the offset: frame f holds
    // S measured at the frame's end, minus the frame before; then the cone is run over it.
    for (int phase = 0; phase <= phases; ++phase) {
        double previous = 0.0;
        double differences[taps] = {};
        for (int frame = 0; frame < taps; ++frame) {
            const int at = (frame + 1) * per_frame - phase * fine; // grid index of the frame's end
            const double value =
                at <= 0 ? 0.0
                        : step[static_cast<std::size_t>(std::min(at, taps * per_frame))] / total;
            differences[frame] = value - previous;
            previous = value;
        }
        // Whatever the kernel's window left out lands in its last tap.
        differences[taps - 1] += 1.0 - previous;
        auto& kernel = made[static_cast<std::size_t>(phase)];
        double kernel_sum = 0.0;
        for (int frame = 0; frame < kernel_taps; ++frame) {
            double v = 0.0;
            for (int k = 0; k < taps; ++k) {
                if (frame - k >= 0 && frame - k <= cone_taps) v += differences[k] * cone[frame - k];
            }
            kernel[static_cast<std::size_t>(frame)] = static_cast<float>(v);
            kernel_sum += v;
        }
        // So that every step ends exactly at its height, whatever of the cone's tail was cut.
        kernel[kernel_taps - 1] += static_cast<float>(1.0 - kernel_sum);
    }
    return made;
}

const BandLimitedSteps::Kernels& BandLimitedSteps::device_rate_kernels() {
    static constexpr Kernels table = {{
#include "device_rate_kernels.inc"
    }};
    return table;
}

namespace {

// The kernels of every phase at `rate_hz`: the table's at the device's rate, else computed
// once for each rate the process uses, and shared.
std::shared_ptr<const BandLimitedSteps::Kernels> shared_kernels(std::uint32_t rate_hz) {
    if (rate_hz == device_rate_hz)
        return {std::shared_ptr<const BandLimitedSteps::Kernels>(),
                &BandLimitedSteps::device_rate_kernels()};
    static std::mutex mutex;
    static std::map<std::uint32_t, std::shared_ptr<const BandLimitedSteps::Kernels>> made;
    std::lock_guard lock(mutex);
    auto& kernels = made[rate_hz];
    if (!kernels)
        kernels = std::make_shared<const BandLimitedSteps::Kernels>(
            BandLimitedSteps::compute_kernels(rate_hz));
    return kernels;
}

} // namespace

BandLimitedSteps::BandLimitedSteps(std::uint32_t rate_hz)
    : rate_hz_(rate_hz), kernels_(shared_kernels(rate_hz)) {
    double pole = std::exp(-2.0 * std::numbers::pi * dc_cutoff_hz / rate_hz);
    for (float& power : dc_poles_) {
        power = static_cast<float>(pole);
        pole *= pole;
    }
}

std::uint64_t BandLimitedSteps::frame_of(TimerClocks when) const {
    return when * rate_hz_ / timer_input_hz;
}

TimerClocks BandLimitedSteps::time_of_frame(std::uint64_t frame) const {
    return static_cast<TimerClocks>(
        (static_cast<unsigned __int128>(frame) * timer_input_hz + rate_hz_ - 1) / rate_hz_);
}

void BandLimitedSteps::add_step(TimerClocks when, float delta) {
    const std::uint64_t scaled = when * rate_hz_;
    std::uint64_t frame = static_cast<std::uint64_t>(scaled / timer_input_hz);
    int phase = static_cast<int>((scaled % timer_input_hz) * phases / timer_input_hz);
    if (frame < next_frame_) {
        frame = next_frame_;
        phase = 0;
    }
    const std::size_t start = frame - next_frame_;
    // Grown by a margin of zeros (which change no frame), not at every step.
    if (pending_.size() < start + kernel_taps)
        pending_.resize(start + 2 * std::size_t{kernel_taps}, 0.0f);
    float* to = pending_.data() + start;
    const float* kernel = (*kernels_)[static_cast<std::size_t>(phase)].data();
    for (int tap = 0; tap < kernel_taps; ++tap) to[tap] += delta * kernel[tap];
}

std::size_t BandLimitedSteps::frames_ready(TimerClocks until) const {
    const std::uint64_t last = frame_of(until);
    return last > next_frame_ ? static_cast<std::size_t>(last - next_frame_) : 0;
}

void BandLimitedSteps::read(float* out, std::size_t count) {
    const std::size_t have = std::min(count, pending_.size());
    const float* deltas = pending_.data();
    const float p1 = dc_poles_[0], p2 = dc_poles_[1], p4 = dc_poles_[2], p8 = dc_poles_[3];
    // A block at a time, each stage in an array led by its input's tail, so that every loop
    // is a plain one over the block that the compiler turns into vector operations.
    constexpr std::size_t block = 256;
    float in[8 + block], stage1[8 + block], stage2[8 + block], y[8 + block];
    for (std::size_t done = 0; done < count; done += block) {
        const std::size_t n = std::min(block, count - done);
        in[7] = deltas_tail_[0];
        std::copy_n(stage1_tail_, 2, stage1 + 6);
        std::copy_n(stage2_tail_, 4, stage2 + 4);
        std::copy_n(out_tail_, 8, y);
        // Past the last delta the level no longer changes: the filter decays. (There may be
        // no deltas at all, and no pointer into them.)
        const std::size_t given = done < have ? std::min(n, have - done) : 0;
        if (given > 0) std::copy_n(deltas + done, given, in + 8);
        std::fill(in + 8 + given, in + 8 + n, 0.0f);
        for (std::size_t i = 8; i < 8 + n; ++i) stage1[i] = in[i] + p1 * in[i - 1];
        for (std::size_t i = 8; i < 8 + n; ++i) stage2[i] = stage1[i] + p2 * stage1[i - 2];
        for (std::size_t i = 8; i < 8 + n; ++i)
            y[i] = stage2[i] + p4 * stage2[i - 4] + p8 * y[i - 8];
        std::copy_n(y + 8, n, out + done);
        deltas_tail_[0] = in[7 + n];
        std::copy_n(stage1 + 6 + n, 2, stage1_tail_);
        std::copy_n(stage2 + 4 + n, 4, stage2_tail_);
        std::copy_n(y + n, 8, out_tail_);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(have));
    next_frame_ += count;
}

} // namespace platform::chips
