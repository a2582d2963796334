// The host's steady clock, for the real-time clock.
#include "host_clock.h"

#include <poll.h>

namespace {

class SteadyHostClock final : public HostClock {
  public:
    std::int64_t now_ns() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

SteadyHostClock steady;

} // namespace

bool HostClock::sleep(int input_fd, std::chrono::microseconds timeout) {
    pollfd fd{input_fd, POLLIN, 0};
    // Rounded up: a wait that ends early only comes back to sleep again.
    const auto timeout_ms = static_cast<int>((timeout.count() + 999) / 1000);
    return poll(&fd, input_fd >= 0 ? 1 : 0, timeout_ms) > 0 && (fd.revents & POLLIN) != 0;
}

HostClock& steady_host_clock() {
    return steady;
}
