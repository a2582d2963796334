// Real time: the audio device is the master clock. For each buffer it asks for, machine time
// advances by exactly the buffer's length, IRQ 0 fires at every divisor boundary on the way,
// and the speaker's levels of that span become its PCM.
//
// The device is the master only while it keeps its promise. It asks ahead of what it plays,
// or late by as much as its latency: a sink with a long latency sits on its first buffer for
// a second or two, or asks in large, rare bursts. The device's position is the frames it
// asked for, played from the moment of each request; it has stalled when that position falls
// behind the host's clock by more than the device can hold: the most it has held ahead or
// been late, its own latency, and never less than `least_hold_ns`. A stalled or vanished
// device (a sound server killed or frozen) hands the machine over to the host's clock, so
// the program never hangs on it.
//
// This is the one part of the machine that reads host time, through a HostClock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_device.h"
#include "frame_source.h"
#include "host_clock.h"
#include "machine_clock.h"

class RealTimeClock final : public MachineClock, public FrameSource {
  public:
    using DeviceOpener = std::function<std::unique_ptr<AudioDevice>(FrameSource&)>;
    using Notice = std::function<void(const char*)>;

    // `open` gives a device pulling from this clock (a silent one when no sound device
    // opens); `notice` prints one line to the user. Nothing starts before start().
    RealTimeClock(HostClock& host, DeviceOpener open, Notice notice);
    ~RealTimeClock() override;

    // Opens the device and starts it.
    void start();

    // How much a device is trusted to hold at the least, whatever it has shown: a busy host
    // may let a healthy device's thread wait that long.
    static constexpr std::int64_t least_hold_ns = 250'000'000;
    // The device's buffers are run through in slices of this many frames (10.7 ms).
    static constexpr std::size_t render_slice_frames = 512;

    void render(float* out, std::size_t frames) override;

    void halt(KeyCheck key_arrived) override;
    void spend(TimerClocks clocks) override;
    void before_sound() override;
    void wake() override;
    void idle_begin() override;
    void idle_end() override;
    // Feeds the device until the last sound has been through its buffers (a stalled device
    // is left at once, without waiting on its thread), then closes it.
    void power_off() override;

    bool device_stalled();
    // The program's thread waits for the device now.
    bool program_waiting() {
        std::lock_guard lock(wake_mutex_);
        return program_waiting_;
    }

  private:
    void reset_promise(std::int64_t now_ns);
    void note_request(std::size_t frames);
    void drive_from_host_clock();
    void wake_device();
    void wait_for_device(std::chrono::milliseconds timeout);
    void report_lost();

    HostClock& host_;
    DeviceOpener open_;
    Notice notice_;
    std::unique_ptr<AudioDevice> device_;
    bool device_asleep_ = false; // closed while the program idles
    bool lost_reported_ = false;
    std::vector<float> scratch_;

    // The device's promise, written on its thread: it has sound until host time
    // played_until_ns_, and has held at most hold_ns_ ahead of the host's clock or been that
    // late.
    std::atomic<std::int64_t> played_until_ns_{0};
    std::atomic<std::int64_t> hold_ns_{0};
    std::int64_t host_drive_ns_ = 0; // host time up to which the stalled machine has gone on

    // The program's thread waiting for the device: how many times it began to, and whether
    // it waits now. The device's thread reads them to let the program answer an interrupt
    // before the machine goes on (see render).
    std::mutex wake_mutex_;
    std::condition_variable wake_cv_;
    std::uint64_t wake_count_ = 0;
    std::uint64_t program_waits_ = 0;
    bool program_waiting_ = false;
    std::condition_variable program_cv_;
    std::uint64_t not_waited_for_ = ~std::uint64_t{0};
};

// Lets go of a device that has stopped answering without waiting for it: closing it would
// wait for its thread, which may never come back from a frozen sound server. The process's
// end takes it away.
void abandon_device(std::unique_ptr<AudioDevice> device);
