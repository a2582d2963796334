// The one machine clock, as the processor sees it. Two clocks move the machine on here: the
// virtual clock (as fast as the host computes, only while the program waits) and the stream
// clock (the same on the program's thread, paced by a sound device that takes written frames;
// it follows the host's clock when its device stalls); the page has its own. Power-on
// wires one. Internal to the platform.
#pragma once

#include <atomic>
#include <cstdint>

#include "timer_clock.h"

namespace platform::board {

class MachineClock {
  public:
    // Says whether input waits at the host; a plain function, as a halt is taken for every
    // sample of a word.
    using KeyCheck = bool (*)();
    virtual ~MachineClock() = default;
    // hlt: returns after the next interrupt, key or millisecond of machine time. Returns at
    // once when `key_arrived` says input is waiting at the host.
    virtual void halt(KeyCheck key_arrived) = 0;
    // Halts until `flag` is 0 (an interrupt handler clears it), as halt() in a loop would.
    virtual void halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) {
        while (flag.load() != 0) halt(key_arrived);
    }
    // The processor spends `clocks` of its time in a counted loop.
    virtual void spend(TimerClocks clocks) = 0;
    // Something the program waits for arrived from the host (a key): a halt returns.
    virtual void wake() {}
    // The program is about to look at the keyboard: the machine may be no further ahead of
    // what has been heard than while a key can end its waits, so that keys typed while a
    // sound is heard are read as typed then.
    virtual void before_keys() {}
    // The program waits for the host (a key, input on a pipe): the clock may hand on its
    // output and, when nothing sounds, rest its device.
    virtual void idle_begin() {}
    virtual void idle_end() {}
    // Plays out everything sent to the speaker, then lets go of the output.
    virtual void power_off() = 0;
};

MachineClock& machine_clock();
// Wires the clock (nullptr: the virtual clock with no output). The caller keeps it alive.
void set_machine_clock(MachineClock* clock);

} // namespace platform::board
