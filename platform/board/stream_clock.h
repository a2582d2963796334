// Real time on a device that takes written frames (a sound server's stream): the program's
// own thread runs the machine, and the device is the master clock.
//
// As in virtual time, a halt ends at the next millisecond or interruptible timer edge and a
// counted loop advances the machine by its clocks, so the device hears the WAV render's
// frames, one for one, with no gap between words. Where a key can end a wait (a pause, a
// wait for a key), the machine may run at most the device's buffer and one chunk ahead of
// what it has played; that far ahead, the program's thread sleeps until the device has
// played a request's worth (without hearing the server tell of every piece its sink takes),
// then in the device's wait until the device takes more, a key arrives at the terminal or a
// timeout passes. While nothing can answer a key (the program's own handler is on the timer:
// a word plays; or a counted loop runs; or no key can come, with no terminal whose keys the
// program hears), the device is given up to `word_lead_frames` more than its buffer holds,
// in chunks of `word_chunk_frames`, and the program sleeps through what it was given beyond
// its room, which the device cannot have played sooner, without hearing its every request;
// before the program next looks at the keyboard, the device plays that out, so that keys
// typed while a word is heard are read as typed then. The program is never woken for
// nothing: nothing but it moves the machine.
//
// The device is the master only while it keeps taking frames. One that takes nothing for
// longer than it can hold (its buffer, its latency, never less than `least_hold_ns`) has
// stalled, and one whose server went away is lost: either way the machine follows the host's
// clock from then on, without sound, and says so once. While the program waits for a key and
// all has been quiet for a second, the device rests (its stream paused) and the machine
// follows the host's clock; the next sound wakes it.
//
// This part of the machine reads host time through a HostClock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "device_rate.h"
#include "frame_path.h"
#include "host_clock.h"
#include "machine_clock.h"
#include "stream_device.h"

namespace platform::board {

class StreamClock final : public MachineClock {
  public:
    using Notice = std::function<void(const char*)>;
    // The terminal's input, which ends a wait for the device; -1 when there is none.
    using InputFd = int (*)();

    // `device` may be nullptr (none answered): the machine then follows the host's clock.
    // `chunk_frames`: how many frames the machine runs ahead of the device's buffer before
    // it hands them over at once.
    StreamClock(HostClock& host, std::unique_ptr<StreamDevice> device, std::size_t chunk_frames,
                Notice notice, InputFd input_fd);
    ~StreamClock() override;

    // How much a device is trusted to hold at the least, whatever it says.
    static constexpr std::int64_t least_hold_ns = 250'000'000;
    // How much more than its buffer the device is given while nothing can answer a key, and
    // in pieces of how many frames: each piece is a message that wakes a sound server. The
    // program wakes about twice a lead; with its buffer, a lead stays below the 2 s that a
    // sound server is trusted to go without taking anything.
    static constexpr std::size_t word_lead_frames = device_rate_hz * 16 / 10; // 1.6 s
    static constexpr std::size_t word_chunk_frames = device_rate_hz * 4 / 10; // 400 ms

    void halt(KeyCheck key_arrived) override;
    void halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) override;
    void spend(TimerClocks clocks) override;
    void before_keys() override;
    void idle_begin() override;
    void idle_end() override;
    // Hands over everything up to the last sound and its tail and waits until the device has
    // played it (a stalled device is left at once), then lets the device go.
    void power_off() override;

    // The speaker is about to move while the device rests: it plays again, from the host's
    // present.
    void wake_for_sound();

    // The device plays now (neither rests, nor stalled, nor lost).
    bool streaming() const { return mode_ == Mode::streaming; }

  private:
    enum class Mode { streaming, resting, without_device };

    // After the machine moved on: hands its frames to the device once a batch is due (ahead
    // by a word's lead when nothing can answer a key), or keeps pace with the host's clock.
    void send_or_pace(KeyCheck key_arrived, bool counted_loop);
    // Whether a key may change what the machine does next, so that it keeps close to what the
    // device has played.
    bool keys_answered(bool counted_loop) const;
    // Takes the frames that are final up to the machine's present, in batches (all of them
    // when `all`): into pending_ while streaming, else they are dropped.
    void collect(bool all);
    // Hands pending_ to the device, beyond its buffer by up to `lead` frames; waits while
    // more than a chunk is left.
    void feed(KeyCheck key_arrived, bool all, std::size_t lead);
    // Waits for the device, at most until it has held all it can (then it is given up);
    // watches the terminal when `input_fd` is not -1. `for_room`: what is waited for is room,
    // which a full device has only once it has played a request's worth. Returns whether a
    // key arrived, and false with the device given up.
    bool wait_for_device(std::int64_t now_ns, int input_fd, bool for_room);
    // Waits for the device until `done(room it has)` says so, or it is given up.
    template <typename Done>
    void wait_until(bool for_room, Done done);
    // Without the device: keeps the machine no further ahead of the host's clock than a
    // chunk, sleeping until it is not.
    void pace(KeyCheck key_arrived);
    // The machine goes on from now by the host's clock; `at_ns` is host time now.
    void follow_host_clock(std::int64_t at_ns);
    // Moves the machine on to the host's present, dropping its frames.
    void catch_up();
    void give_up_device();
    // After the last frames were given: returns once the device has played them.
    void play_out();
    // Whether the device still takes frames as it can; gives it up when not.
    bool device_still_plays();
    // Notes the device's room and progress at `now_ns`; false, with the device given up, when
    // it is lost.
    bool look_at_device(std::int64_t now_ns);
    void set_mode(Mode mode);
    std::int64_t hold_ns() const;
    // The device has `room` now: more than before is progress.
    void note_room(std::size_t room, std::int64_t now_ns);
    // The device has room again at `now_ns`: all it was given beyond its buffer is played.
    void room_again(std::int64_t now_ns);
    std::int64_t host_ns_of(TimerClocks when) const;
    std::size_t pending() const { return pending_.size() - pending_start_; }

    HostClock& host_;
    std::unique_ptr<StreamDevice> device_;
    std::size_t chunk_frames_;
    Notice notice_;
    InputFd input_fd_;
    Mode mode_ = Mode::without_device; // set by set_mode

    std::vector<float> pending_; // frames pending_start_ on are not yet with the device
    std::size_t pending_start_ = 0;
    TimerClocks next_ms_edge_ = 0;
    FramePath frames_;

    // The device's progress: the room it had at the last look, and when it last made more.
    std::size_t room_ = 0;
    std::int64_t progress_ns_ = 0;
    bool written_ = false; // since the device started
    bool playing_ = false; // it has taken more since
    // Frames given beyond the room it had at room_seen_ns_, not yet known to be played: its
    // buffer holds them on top of its own length, until it has room again.
    std::size_t given_beyond_room_ = 0;
    std::int64_t room_seen_ns_ = 0;

    // Following the host's clock: machine time host_base_clocks_ was host time host_base_ns_.
    TimerClocks host_base_clocks_ = 0;
    std::int64_t host_base_ns_ = 0;
};

} // namespace platform::board
