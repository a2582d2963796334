#include "realtime_clock.h"

#include <algorithm>

#include "board.h"

namespace {

// How far the processor may run ahead of the device in a counted loop.
constexpr TimerClocks cpu_lead_clocks = timer_input_hz / 50; // 20 ms
// How long the device's thread waits for the program to answer an interrupt.
constexpr auto program_answer_limit = std::chrono::microseconds(1500);
// After the last change of the speaker, how much more the device is fed before it closes,
// so that its own buffers play out.
constexpr TimerClocks drain_tail_clocks = timer_input_hz / 8; // 125 ms

std::int64_t ns_of_frames(std::size_t frames) {
    return static_cast<std::int64_t>(frames) * 1'000'000'000LL / device_rate_hz;
}

// Kept where the process can still see them, to its very end (no destructor runs on the
// list), so leak checkers know they are meant.
std::vector<AudioDevice*>* const abandoned_devices = new std::vector<AudioDevice*>;

} // namespace

void abandon_device(std::unique_ptr<AudioDevice> device) {
    abandoned_devices->push_back(device.release());
}

RealTimeClock::RealTimeClock(HostClock& host, DeviceOpener open, Notice notice)
    : host_(host), open_(std::move(open)), notice_(std::move(notice)) {}

RealTimeClock::~RealTimeClock() {
    if (device_) device_->stop();
}

void RealTimeClock::start() {
    device_ = open_(*this);
    reset_promise(host_.now_ns());
    device_->start();
}

void RealTimeClock::reset_promise(std::int64_t now_ns) {
    played_until_ns_ = now_ns;
    hold_ns_ = 0;
    host_drive_ns_ = 0;
}

void RealTimeClock::note_request(std::size_t frames) {
    // A late request is no debt: the device plays these frames from now on.
    const std::int64_t now_ns = host_.now_ns();
    const std::int64_t late_ns = now_ns - played_until_ns_.load();
    const std::int64_t until_ns = std::max(played_until_ns_.load(), now_ns) + ns_of_frames(frames);
    played_until_ns_ = until_ns;
    hold_ns_ = std::max({hold_ns_.load(), until_ns - now_ns, late_ns});
}

bool RealTimeClock::device_stalled() {
    const std::int64_t latency_ns = device_ ? device_->latency_ns() : 0;
    const std::int64_t hold_ns = std::max({hold_ns_.load(), latency_ns, least_hold_ns});
    return host_.now_ns() > played_until_ns_.load() + hold_ns;
}

void RealTimeClock::report_lost() {
    if (lost_reported_) return;
    lost_reported_ = true;
    notice_("the sound device stopped playing; going on without sound");
}

void RealTimeClock::drive_from_host_clock() {
    if (!device_asleep_ && !device_stalled()) {
        if (device_ && device_->lost()) report_lost();
        return;
    }
    const std::int64_t now_ns = host_.now_ns();
    BoardLock lock;
    if (!device_asleep_) report_lost();
    // The machine goes on from where the device's sound ran out.
    if (host_drive_ns_ == 0 || host_drive_ns_ < played_until_ns_.load())
        host_drive_ns_ = played_until_ns_.load();
    if (now_ns <= host_drive_ns_) return;
    const std::int64_t elapsed_ns = now_ns - host_drive_ns_;
    host_drive_ns_ = now_ns;
    const auto clocks = static_cast<TimerClocks>(elapsed_ns) * timer_input_hz / 1'000'000'000u;
    board_advance_to(board.now + clocks);
    // The frames the device did not take are dropped, so that it starts from the machine's
    // present if it comes back.
    const std::size_t ready = board.steps.frames_ready(board.now);
    scratch_.resize(ready);
    board.steps.read(scratch_.data(), ready);
}

void RealTimeClock::wake_device() {
    if (!device_asleep_) return;
    drive_from_host_clock();
    device_ = open_(*this);
    reset_promise(host_.now_ns());
    device_asleep_ = false;
    device_->start();
}

void RealTimeClock::wait_for_device(std::chrono::milliseconds timeout) {
    std::unique_lock lock(wake_mutex_);
    const std::uint64_t seen = wake_count_;
    ++program_waits_;
    program_waiting_ = true;
    program_cv_.notify_all();
    host_.wait(wake_cv_, lock, timeout, [this, seen] { return wake_count_ != seen; });
    program_waiting_ = false;
}

void RealTimeClock::wake() {
    {
        std::lock_guard lock(wake_mutex_);
        ++wake_count_;
    }
    wake_cv_.notify_all();
}

void RealTimeClock::render(float* out, std::size_t frames) {
    note_request(frames);
    // The device asks for large buffers, which costs it little; the machine runs through them
    // in short slices, and after each one the program, if it was waiting for the device, may
    // answer what happened before the machine goes on: so the next word follows the last one
    // as closely as a slice, not a buffer. A program that does not come back to its wait in
    // time is not waited for again until it does.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t slice = std::min(render_slice_frames, frames - done);
        {
            BoardLock lock;
            // Every change before the end of these frames must be in before they are read.
            board_advance_to(board.steps.time_of_frame(board.steps.frames_read() + slice));
            board.steps.read(out + done, slice);
        }
        done += slice;
        std::unique_lock lock(wake_mutex_);
        const bool waiting = program_waiting_;
        const std::uint64_t waits = program_waits_;
        ++wake_count_;
        wake_cv_.notify_all();
        if (waiting && waits != not_waited_for_ && done < frames) {
            if (!host_.wait(program_cv_, lock, program_answer_limit,
                            [this, waits] { return program_waits_ != waits; }))
                not_waited_for_ = program_waits_;
        }
    }
}

void RealTimeClock::halt(KeyCheck key_arrived) {
    wake_device();
    if (key_arrived && key_arrived()) return;
    wait_for_device(std::chrono::milliseconds(100)); // the device wakes it sooner
    drive_from_host_clock();
}

void RealTimeClock::spend(TimerClocks clocks) {
    wake_device();
    {
        BoardLock lock;
        board.cpu_time = board_event_time() + clocks;
    }
    while (board.cpu_time > machine_now() + cpu_lead_clocks) {
        wait_for_device(std::chrono::milliseconds(20));
        drive_from_host_clock();
    }
}

void RealTimeClock::before_sound() {
    if (device_asleep_) wake_device();
}

void RealTimeClock::idle_begin() {
    if (!device_ || device_asleep_) return;
    {
        BoardLock lock;
        // Only when all is quiet: a second since the last sound, and no handler of the
        // program's on the timer.
        if (board.now - board.last_sound < timer_input_hz ||
            board.vectors[pic_first_vector] != &bios_timer_tick)
            return;
    }
    if (device_stalled()) return; // a device that stopped answering is not closed
    device_->stop();
    device_.reset();
    BoardLock lock;
    device_asleep_ = true;
    host_drive_ns_ = host_.now_ns();
}

void RealTimeClock::idle_end() {
    if (device_asleep_) drive_from_host_clock();
}

void RealTimeClock::power_off() {
    device_asleep_ = false;
    if (!device_) return;
    // A device that keeps its promise reaches the end; one that stalls hands over to the
    // host's clock, which reaches it in at most the tail's time.
    const TimerClocks target = board.sound_made ? board.last_sound + drain_tail_clocks : 0;
    while (machine_now() < target) {
        wait_for_device(std::chrono::milliseconds(20));
        drive_from_host_clock();
    }
    if (device_stalled()) {
        abandon_device(std::move(device_));
    } else {
        device_->stop();
        device_.reset();
    }
}
