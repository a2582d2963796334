#include "host_clock.h"

#include <poll.h>

namespace platform::board {

bool HostClock::sleep(int input_fd, std::chrono::microseconds timeout) {
    pollfd fd{input_fd, POLLIN, 0};
    // Rounded up: a wait that ends early only comes back to sleep again.
    const auto timeout_ms = static_cast<int>((timeout.count() + 999) / 1000);
    return poll(&fd, input_fd >= 0 ? 1 : 0, timeout_ms) > 0 && (fd.revents & POLLIN) != 0;
}

} // namespace platform::board
