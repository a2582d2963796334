// The machine's board: memory, processor state, timer, interrupt controller, speaker, and
// the one machine clock that drives them. Internal to the platform.
#pragma once

#include <cstdint>
#include <functional>

#include "host.h"
#include "pc.h"
#include "timer_clock.h"

// Machine time now, in timer clocks.
TimerClocks machine_now();

// Advances machine time to `until`, taking every timer edge on the way and running the
// handlers of the interrupts they raise. The caller holds machine_lock().
void machine_advance_to(TimerClocks until);

const MachineConfig& machine_config();
bool machine_virtual_time();

// Hooks for the other host devices.
struct MachineHooks {
    std::function<void()> before_wait; // present the display before the program waits
    std::function<bool()> key_waiting; // input has arrived at the terminal, not yet in the buffer
    std::function<void()> power_off;   // give the terminal back
};
MachineHooks& machine_hooks();

// Wakes a halt() waiting on the program's thread (a key arrived, the device ran).
void machine_wake();

// The program waits for the host (a key, or input on a pipe). In virtual time, the sound made
// so far goes out to the WAV file, so that a reader of a pipe hears it now. In real time,
// when nothing sounds: after a second of quiet the sound device
// is closed, to cost nothing while the program idles, and the machine follows the host's
// clock; it opens again as soon as the program waits for anything else or makes a sound.
void machine_idle_begin();
void machine_idle_end();

// Called by the audio device on its thread: renders `frames` frames into `out`, advancing the
// machine by exactly their length.
void machine_render_audio(float* out, std::size_t frames);
