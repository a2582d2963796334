// A local calendar clock that stands still until a test moves it; it takes the machine's
// time source for as long as it lives.
#pragma once

#include <ctime>

#include "time_source.h"

class StillClock final : public platform::bios::TimeSource {
  public:
    StillClock(int year, int month, int day, int weekday, int hour, int minute, int second) {
        now.tm_year = year - 1900;
        now.tm_mon = month - 1;
        now.tm_mday = day;
        now.tm_wday = weekday;
        now.tm_hour = hour;
        now.tm_min = minute;
        now.tm_sec = second;
        platform::bios::set_time_source(this);
    }
    ~StillClock() override { platform::bios::set_time_source(nullptr); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;
    std::tm local_now() override { return now; }
    int now_ms_within_second() override { return 0; }
    std::tm now{};
};
