#include "virtual_clock.h"

#include "board.h"

namespace platform::board {

void VirtualClock::halt(KeyCheck) {
    board::advance_to(board::halt_end(next_ms_edge_));
    // Checked here, as most halts end before a batch of frames is complete.
    if (machine_now() >= frames_.due()) output_frames_until(machine_now());
}

void VirtualClock::halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) {
    while (flag.load() != 0) {
        if (!board::timer_interrupts()) {
            halt(key_arrived);
            continue;
        }
        // Between the edges nothing happens but the millisecond moving on: the run goes from
        // edge to edge up to the next batch of frames.
        board::run_timer_while(frames_.due(), flag);
        if (machine_now() >= frames_.due()) output_frames_until(machine_now());
    }
}

void VirtualClock::spend(TimerClocks clocks) {
    board::advance_to(machine_now() + clocks);
    output_frames_until(machine_now());
}

void VirtualClock::idle_begin() {
    // Every frame that is final, not only whole batches: the rest of a word would otherwise
    // wait for the next sound.
    output_frames_until(machine_now(), true);
    if (sink_ != nullptr) sink_->flush();
}

void VirtualClock::output_frames_until(TimerClocks until, bool all) {
    scratch_.clear();
    frames_.take(until, all, scratch_);
    send();
}

void VirtualClock::send() {
    if (sink_ != nullptr && !scratch_.empty()) sink_->write(scratch_.data(), scratch_.size());
}

void VirtualClock::power_off() {
    output_frames_until(machine_now(), true);
    // Whatever the latency still holds, up to the machine's last instant.
    scratch_.clear();
    frames_.take_end(machine_now(), scratch_);
    send();
}

} // namespace platform::board
