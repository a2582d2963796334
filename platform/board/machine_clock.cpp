#include "machine_clock.h"

#include "virtual_clock.h"

namespace platform::board {

namespace {
// Until power-on wires one: the virtual clock with no output.
VirtualClock silent_clock(nullptr);
MachineClock* wired_clock = &silent_clock;
} // namespace

MachineClock& machine_clock() {
    return *wired_clock;
}
void set_machine_clock(MachineClock* clock) {
    wired_clock = clock != nullptr ? clock : &silent_clock;
}

} // namespace platform::board
