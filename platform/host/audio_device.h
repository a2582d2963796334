// Real-time sound out. A device pulls frames from a frame source on a thread of its own,
// which makes it the machine's master clock while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "band_limited_steps.h"
#include "frame_source.h"

constexpr int device_buffer_frames = 2048; // 42.7 ms a callback
// The longest latency a sound server gives a client (PulseAudio's, when a recorder of its
// monitor asks for that much); the server asks for no frames meanwhile.
constexpr std::int64_t sound_server_latency_ns = 2'000'000'000;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The device went away (its sound server ended); frames are still asked for, in time.
    virtual bool lost() { return false; }
    // How long the device may go without asking, beyond the frames it has asked for: what
    // its buffers and latency may hold. A sound server may sit on the first buffer that long
    // before it asks steadily, or ask in bursts that far apart.
    virtual std::int64_t latency_ns() const { return 0; }
};

// The default output device through SDL, pulling from `source`. nullptr, and why in
// `error`, when none opens. Whatever the audio libraries print while they look for a device
// is kept off stderr.
std::unique_ptr<AudioDevice> open_sound_device(FrameSource& source, std::string& error);

// A device that hears nothing but asks `source` for frames at the pace of the host's clock.
std::unique_ptr<AudioDevice> open_silent_device(FrameSource& source);
