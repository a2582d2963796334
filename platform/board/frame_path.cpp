/*
 * Moves finished speaker frames from the board's shared steps to a clock's output, or discards
 * them. Taking and dropping share one test of how many frames are final. Reading advances the
 * steps' read count, from which the next due time and the latency still to skip are worked out.
 */
#include "frame_path.h"

#include <algorithm>

#include "board.h"

namespace platform::board {

std::size_t FramePath::ready(TimerClocks until, bool all) {
    if (!all && until < due_) return 0;
    const chips::BandLimitedSteps& steps = state.steps;
    const std::size_t ready = steps.frames_ready(until);
    // Counted from the end of the ready frames: with 2000 read and 1100 ready, the next due time
    // is that of frame 4124.
    due_ = steps.time_of_frame(steps.frames_read() + ready + batch_frames);
    return !all && ready < batch_frames ? 0 : ready;
}

void FramePath::take(TimerClocks until, bool all, std::vector<float>& out) {
    const std::size_t count = ready(until, all);
    if (count == 0) return;
    chips::BandLimitedSteps& steps = state.steps;
    const std::uint64_t first = steps.frames_read();
    const std::size_t old_size = out.size();
    out.resize(old_size + count);
    steps.read(out.data() + old_size, count);
    // The steps lag by their latency; the output starts that much later.
    if (first < chips::BandLimitedSteps::latency_frames) {
        // Capped at `count`, as a short first read may not cover the latency; the next call, with
        // a larger `first`, cuts the rest.
        const auto skip = static_cast<std::ptrdiff_t>(
            std::min<std::uint64_t>(chips::BandLimitedSteps::latency_frames - first, count));
        const auto at = out.begin() + static_cast<std::ptrdiff_t>(old_size);
        out.erase(at, at + skip);
    }
}

void FramePath::drop(TimerClocks until, bool all) {
    const std::size_t count = ready(until, all);
    chips::BandLimitedSteps& steps = state.steps;
    // Read in parts, so that scratch_ never holds more than one batch.
    for (std::size_t done = 0; done < count;) {
        const std::size_t part = std::min(count - done, batch_frames);
        scratch_.resize(part);
        steps.read(scratch_.data(), part);
        done += part;
    }
}

void FramePath::take_end(TimerClocks until, std::vector<float>& out) {
    chips::BandLimitedSteps& steps = state.steps;
    const std::uint64_t end_frame = steps.frame_of(until) + chips::BandLimitedSteps::latency_frames;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (end_frame <= steps.frames_read()) return;
    const std::size_t old_size = out.size();
    out.resize(old_size + static_cast<std::size_t>(end_frame - steps.frames_read()));
    steps.read(out.data() + old_size, out.size() - old_size);
}

TimerClocks FramePath::end_of_next(std::size_t count) const {
    const chips::BandLimitedSteps& steps = state.steps;
    return steps.time_of_frame(steps.frames_read() + count);
}

void FramePath::read_next(float* out, std::size_t count) {
    state.steps.read(out, count);
}

TimerClocks FramePath::end_of_latency(TimerClocks until) {
    const chips::BandLimitedSteps& steps = state.steps;
    // One frame past the end that take_end reads up to.
    return steps.time_of_frame(steps.frame_of(until) + chips::BandLimitedSteps::latency_frames + 1);
}

} // namespace platform::board
