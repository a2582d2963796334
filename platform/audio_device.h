// Real-time sound out. A device pulls frames from the machine on a thread of its own, which
// makes it the machine's master clock while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr std::uint32_t device_rate_hz = 48'000;
constexpr int device_buffer_frames = 512;  // 10.7 ms a callback

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The default output device through SDL. nullptr, and why in `error`, when none opens.
// Whatever the audio libraries print while they look for a device is kept off stderr.
std::unique_ptr<AudioDevice> open_sound_device(std::string& error);

// A device that hears nothing but asks for frames at the pace of the host's clock.
std::unique_ptr<AudioDevice> open_silent_device();
