// Sound out through a PulseAudio server (PipeWire's too), to which the program's own thread
// writes: libpulse is loaded when a sound device is wanted, and its main loop runs on the
// program's thread, inside the device's waits (no thread of its own).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "stream_device.h"

namespace platform::host::sound {

enum class PulseOpening {
    opened,
    no_server, // no libpulse, no server, or one that turned the stream down: try another way
    no_answer, // a server that did not answer in time (frozen): no way will do better
};

// A stream of mono float frames at the device rate whose latency, from a write to its
// sound, is `buffer_frames`, and which asks for more `request_frames` at a time (the server
// keeps about that much in its own buffers). Waits for the server at most 2 s. nullptr, and
// why in `opening` and `error`, when none opens.
std::unique_ptr<board::StreamDevice> open_pulse_device(std::size_t buffer_frames,
                                                       std::size_t request_frames,
                                                       PulseOpening& opening, std::string& error);

} // namespace platform::host::sound
