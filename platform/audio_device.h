// Real-time sound out. A device pulls frames from the machine on a thread of its own, which
// makes it the machine's master clock while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr std::uint32_t device_rate_hz = 48'000;
constexpr int device_buffer_frames = 2048;  // 42.7 ms a callback

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The device went away (its sound server ended); frames are still asked for, in time.
    virtual bool lost() { return false; }
};

// Lets go of a device that has stopped answering without waiting for it: closing it would
// wait for its thread, which may never come back from a frozen sound server. The process's
// end takes it away.
void abandon_device(std::unique_ptr<AudioDevice> device);

// The default output device through SDL. nullptr, and why in `error`, when none opens.
// Whatever the audio libraries print while they look for a device is kept off stderr.
std::unique_ptr<AudioDevice> open_sound_device(std::string& error);

// A device that hears nothing but asks for frames at the pace of the host's clock.
std::unique_ptr<AudioDevice> open_silent_device();
