// Sound out through SDL (ALSA and the other ways SDL knows): the program's thread queues the
// frames, SDL's own thread hands them to the sound card.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "stream_device.h"

namespace platform::host::sound {

// A stream of mono float frames at the device rate that queues at most `buffer_frames`
// ahead of the card. Waits for the device at most 2 s (a frozen sound server behind ALSA may
// never answer). nullptr, and why in `error`, when none opens. SDL's own PulseAudio and
// ALSA drivers are not tried: the program speaks to a sound server and to ALSA itself first.
// SDL_AUDIODRIVER, where the user sets it, chooses as SDL has it. Let go, a device of SDL's
// ALSA driver stays open (silent) until the process ends.
std::unique_ptr<board::StreamDevice> open_sdl_device(std::size_t buffer_frames, std::string& error);

} // namespace platform::host::sound
