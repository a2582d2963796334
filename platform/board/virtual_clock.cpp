#include "virtual_clock.h"

#include "board.h"

namespace {
// Frames rendered at a time: few enough to stay in the cache, enough that the cost of a
// call does not count.
constexpr std::size_t virtual_batch_frames = 1024;
} // namespace

void VirtualClock::halt(KeyCheck) {
    board_advance_to(board_halt_end(next_ms_edge_));
    // Checked here, as most halts end before a batch of frames is complete.
    if (board.now >= output_due_) output_frames_until(board.now);
}

void VirtualClock::halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) {
    while (flag.load() != 0) {
        if (!board_timer_interrupts()) {
            halt(key_arrived);
            continue;
        }
        // Between the edges nothing happens but the millisecond moving on: the run goes from
        // edge to edge up to the next batch of frames.
        board_run_timer_while(output_due_, flag);
        if (board.now >= output_due_) output_frames_until(board.now);
    }
}

void VirtualClock::spend(TimerClocks clocks) {
    board_advance_to(board.now + clocks);
    output_frames_until(board.now);
}

void VirtualClock::idle_begin() {
    if (sink_ != nullptr) sink_->flush();
}

void VirtualClock::send(std::size_t skip) {
    if (sink_ != nullptr && skip < scratch_.size())
        sink_->write(scratch_.data() + skip, scratch_.size() - skip);
}

void VirtualClock::output_frames_until(TimerClocks until, bool all) {
    if (!all && until < output_due_) return;
    BandLimitedSteps& steps = board.steps;
    const std::size_t ready = steps.frames_ready(until);
    const std::uint64_t due_frame = steps.frames_read() + ready + virtual_batch_frames;
    output_due_ = steps.time_of_frame(due_frame);
    if (ready == 0 || (!all && ready < virtual_batch_frames)) return;
    scratch_.resize(ready);
    steps.read(scratch_.data(), ready);
    const std::uint64_t first = steps.frames_read() - ready;
    // The steps lag by their latency; the output starts that much later, so it lines up
    // with the machine clock.
    const std::size_t skip =
        first < BandLimitedSteps::latency_frames
            ? static_cast<std::size_t>(BandLimitedSteps::latency_frames - first)
            : 0;
    send(skip);
}

void VirtualClock::power_off() {
    output_frames_until(board.now, true);
    // Whatever the latency still holds, up to the machine's last instant.
    BandLimitedSteps& steps = board.steps;
    const std::uint64_t end_frame = steps.frame_of(board.now) + BandLimitedSteps::latency_frames;
    if (end_frame > steps.frames_read()) {
        scratch_.resize(static_cast<std::size_t>(end_frame - steps.frames_read()));
        steps.read(scratch_.data(), scratch_.size());
        send(0);
    }
}
