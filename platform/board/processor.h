// The processor: its few privileged operations are pc.h's. Internal to the platform.
#pragma once

#include "host.h"
#include "machine_clock.h"

namespace platform::board {

// Puts the processor's own state (flags, cycles owed) to power-on, as a processor of class
// `cpu`.
void processor_reset(CpuClass cpu);

// What a halt asks of the keyboard's side, which the BIOS wires when it attaches a source of
// keys: that source's showing of what changed before a wait, and whether a key arrived.
// `arrived` is always given; `shows_before_wait` false spares every halt the call to
// `before_wait` (a word's every sample is one).
struct HaltKeys {
    void (*before_wait)() = nullptr;
    MachineClock::KeyCheck arrived = nullptr;
    bool shows_before_wait = false;
};
void processor_watch_keys(const HaltKeys& keys);

} // namespace platform::board
