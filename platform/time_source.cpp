/*
 * Keeps one replaceable source of local time and milliseconds; handing a null to set_time_source
 * brings the host's clock back.
 */
#include "time_source.h"

#include <time.h>

namespace {
HostTimeSource host_time;
TimeSource* current = &host_time;
} // namespace

TimeSource& time_source() { return *current; }
void set_time_source(TimeSource* source) { current = source != nullptr ? source : &host_time; }

std::tm HostTimeSource::local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int HostTimeSource::now_ms_within_second() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds run from 0 to 999,999,999, so the quotient stays within 0 to 999.
    return static_cast<int>(now.tv_nsec / 1'000'000);
}
