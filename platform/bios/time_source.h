// Where the machine learns the time of day: the host's clock, or a fixed time in tests.
#pragma once

#include <ctime>

namespace platform::bios {

class TimeSource {
  public:
    virtual ~TimeSource() = default;
    virtual std::tm local_now() = 0;        // local calendar time, to the second
    virtual int now_ms_within_second() = 0; // 0-999
    virtual int hundredths() { return now_ms_within_second() / 10; }
};

TimeSource& time_source();
// Replaces the time source (nullptr: the host's clock again). The caller keeps it alive.
void set_time_source(TimeSource* source);

class HostTimeSource final : public TimeSource {
  public:
    std::tm local_now() override;
    int now_ms_within_second() override;
};

} // namespace platform::bios
