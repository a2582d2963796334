// The host's steady clock, for the stream clock.
#include "steady_clock.h"

namespace platform::host::sound {

namespace {

class SteadyHostClock final : public board::HostClock {
  public:
    std::int64_t now_ns() override { return steady_now_ns(); }
};

SteadyHostClock steady;

} // namespace

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

board::HostClock& steady_host_clock() {
    return steady;
}

} // namespace platform::host::sound
