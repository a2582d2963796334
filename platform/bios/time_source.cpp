#include "time_source.h"

#include <time.h>

namespace platform::bios {

namespace {
HostTimeSource host_time;
TimeSource* current = &host_time;
} // namespace

TimeSource& time_source() {
    return *current;
}
void set_time_source(TimeSource* source) {
    current = source != nullptr ? source : &host_time;
}

std::tm HostTimeSource::local_now() {
    // The same clock as the one the waits for the next second use: time() reads a coarse
    // clock that can lag a few milliseconds and show the second before.
    timespec precise{};
    clock_gettime(CLOCK_REALTIME, &precise);
    const std::time_t now = precise.tv_sec;
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int HostTimeSource::now_ms_within_second() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>(now.tv_nsec / 1'000'000);
}

} // namespace platform::bios
