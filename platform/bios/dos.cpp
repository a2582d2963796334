// DOS and BIOS services that have nothing of their own to model: time and memory (the
// program's exit is power-off's, at the edge).
#include <cstdlib>

#include "board.h"
#include "pc.h"
#include "time_source.h"

using namespace platform::bios;

DosTime dos_get_time() {
    const std::tm now = time_source().local_now();
    DosTime time;
    time.hour = static_cast<std::uint8_t>(now.tm_hour);
    time.minute = static_cast<std::uint8_t>(now.tm_min);
    time.second = static_cast<std::uint8_t>(now.tm_sec);
    time.hundredths = static_cast<std::uint8_t>(time_source().hundredths());
    return time;
}

std::tm local_calendar_time() {
    return time_source().local_now();
}

std::uint32_t millisecond_clock() {
    return static_cast<std::uint32_t>(platform::ms_from_clocks(platform::board::machine_now()));
}

// Returns null when memory runs out; the block goes back through far_free.
void* far_alloc(std::uint32_t bytes) {
    return std::malloc(bytes);
}
void far_free(void* block) {
    std::free(block);
}
