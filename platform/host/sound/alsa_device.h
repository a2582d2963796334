// Sound out through ALSA's default device (a card, its mixer, or a plugin such as ALSA's
// PulseAudio or PipeWire one), written by the program's own thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "stream_device.h"

namespace platform::host::sound {

enum class AlsaOpening {
    opened,
    refused,   // no library, no device, or not at the device rate: another way may play
    no_answer, // the device (a sound server behind a plugin) did not answer in time
};

// A stream of mono float frames at the device rate, about `buffer_frames` ahead of the card
// and asked for `request_frames` at a time (the device may round both). Waits for the device
// at most 2 s. nullptr, with why in `error` and `opening`, when none opens.
std::unique_ptr<board::StreamDevice> open_alsa_device(std::size_t buffer_frames,
                                                      std::size_t request_frames,
                                                      AlsaOpening& opening, std::string& error);

} // namespace platform::host::sound
