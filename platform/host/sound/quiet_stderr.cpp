/*
 * Swaps the process-wide descriptor 2 and restores it from a duplicate, so overlapping objects
 * must end in reverse order.
 */
#include "quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::host::sound {

QuietStderr::QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved duplicate nothing is redirected, as it could not be undone.
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
}

QuietStderr::~QuietStderr() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

} // namespace platform::host::sound
