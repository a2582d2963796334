// The PC's board: the first megabyte of memory, the processor's interrupt flag, the vector
// table, the interval timer, the interrupt controller and the speaker, all at one machine
// time. The board has no thread and no clock of its own: a clock (virtual_clock.h,
// stream_clock.h) moves it on with board::advance_to, and the board calls no clock. Internal
// to the platform.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "band_limited_steps.h"
#include "pc.h"
#include "pic.h"
#include "pit.h"
#include "speaker.h"
#include "timer_clock.h"

namespace platform::board {

struct Board {
    TimerClocks now = 0;
    TimerClocks cpu_time = 0; // the processor's own time in counted loops (real time)
    bool interrupts_enabled = true;
    std::array<InterruptHandler, 256> vectors{};
    chips::Pit pit;
    chips::Pic pic;
    chips::Speaker speaker;
    chips::BandLimitedSteps steps{device_rate_hz}; // the speaker's level as PCM at the device rate
    TimerClocks last_sound = 0;
    bool sound_made = false;
};

extern Board state;

// Power-on state: memory cleared, the BIOS's vectors and chips, machine time 0, no watch on
// the speaker.
void reset();

// Called before each change of the speaker, where a clock asked for it (one whose device
// rests wakes it before the sound); nullptr for none.
using SoundWatch = void (*)();
void watch_sound(SoundWatch on_sound);

// Advances machine time to `until`, taking every timer edge on the way and running the
// handlers of the interrupts they raise.
void advance_to(TimerClocks until);

// Whether the timer's edges interrupt the processor now (interrupts enabled, its line
// unmasked).
bool timer_interrupts();

// Whether the program's own handler is on the timer's interrupt (a word plays from it), not
// the BIOS's: nothing the program does can answer a key until it gives the timer back.
bool program_owns_timer();

// Whether all has been quiet for a second with the BIOS's handler on the timer: a device may
// rest.
bool quiet();

// Takes the timer's edges one by one, as halts would, up to the first at or after `until`,
// or until `flag` is 0 after one of them (its handler cleared it). Only while
// board::timer_interrupts().
void run_timer_while(TimerClocks until, const std::atomic<std::int16_t>& flag);

// Runs the handlers of every interrupt the controller may deliver now.
void deliver_interrupts();

// Where a halt ends in virtual time: the next timer edge that can interrupt, or the next
// millisecond, kept in `next_ms_edge` from one halt to the next.
TimerClocks halt_end(TimerClocks& next_ms_edge);

// When something the processor does now happens: in a counted loop its own time, which may
// run ahead of the machine's.
TimerClocks event_time();

// Puts the BIOS's handler on the timer's interrupt (at power-on): the program owns the timer
// while another is there.
void set_bios_timer_handler(InterruptHandler handler);

// The machine's time, as the BIOS's millisecond clock and the clocks read it.
TimerClocks machine_now();

// Whether the speaker has moved since power-on.
bool sound_made();

} // namespace platform::board
