// A sound device that takes written frames (a sound server's stream, SDL's queue): what the
// stream clock asks of it. The back ends in host/ implement it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform::board {

// The longest latency a sound server gives a client (PulseAudio's, when a recorder of its
// monitor asks for that much); the server asks for no frames meanwhile.
constexpr std::int64_t sound_server_latency_ns = 2'000'000'000;

class StreamDevice {
  public:
    virtual ~StreamDevice() = default;
    // Frames it takes now without waiting, after what it has told so far.
    virtual std::size_t writable() = 0;
    // Takes `count` mono frames at the device rate (at most writable()).
    virtual void write(const float* frames, std::size_t count) = 0;
    // Waits until the device may take more or tell something, `input_fd` (when not -1) has
    // input, or `timeout` has passed; returns whether `input_fd` has input.
    virtual bool wait(int input_fd, std::chrono::microseconds timeout) = 0;
    // It still holds written frames of its own to pass on: until it has, only its waits
    // move them (a sound library sends through its own loop).
    virtual bool sending() = 0;
    // Its server went away, or failed it.
    virtual bool lost() = 0;
    // Drops what it holds and stops asking for frames (rest), or asks again (resume).
    virtual void rest() = 0;
    virtual void resume() = 0;
    // How long until the last frame it was given is heard, as it tells now; -1 when it
    // cannot tell.
    virtual std::int64_t play_out_ns() = 0;
    // Plays out what it was given; drained() once it has.
    virtual void drain() = 0;
    virtual bool drained() = 0;
    // How long it may go without taking anything while it plays what it holds.
    virtual std::int64_t latency_ns() const = 0;
    // The frames it holds when it has no room: what it plays before it has room again.
    virtual std::size_t buffer_frames() const = 0;
    // How far below that it plays before it surely has room again: a server's request, the
    // card's buffer that SDL hands on at a time.
    virtual std::size_t frames_until_room() const = 0;
    // Its room comes by time alone (it keeps its own pace in front of a server that takes
    // every piece at once), not by a word of the server's that may come late.
    virtual bool paces_itself() const { return false; }
};

} // namespace platform::board
