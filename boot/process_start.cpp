#include "process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

bool process_start() {
#ifdef __EMSCRIPTEN__
    // The page has no standard streams to lose and no file size limit.
    return true;
#endif
    // In order: each open takes the lowest free descriptor, the closed stream's own.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held < 0) return false;
        if (held != fd) {
            // Another thread opened something meanwhile; there is none this early.
            close(held);
            errno = EBADF;
            return false;
        }
    }
    signal(SIGXFSZ, SIG_IGN);
    return true;
}
