#include "process_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs `body` in a child and returns its exit status (-1 when it did not exit).
template <typename Body>
int in_child(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool is_dev_null(int fd) {
    struct stat held {};
    struct stat null {};
    return fstat(fd, &held) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(held.st_mode) &&
           held.st_rdev == null.st_rdev;
}

// A closed standard stream is taken before anything opens: the next file the program opens
// lands above the three, and the stream still fails as a closed one would. Open streams are
// left as they are.
TEST(ProcessStart, ClosedStandardStreamsAreHeldAndStillFail) {
    struct Case {
        std::vector<int> closed;
    };
    const Case cases[] = {{{0}}, {{1}}, {{2}}, {{0, 2}}, {{1, 2}}, {{0, 1, 2}}, {{}}};
    const std::string path =
        (std::filesystem::temp_directory_path() / ("process_start." + std::to_string(getpid())))
            .string();
    for (const Case& c : cases) {
        std::string what = "closed:";
        for (const int fd : c.closed) what += " " + std::to_string(fd);
        const int status = in_child([&c, &path] {
            struct stat before[3]{};
            for (int fd = 0; fd < 3; ++fd) fstat(fd, &before[fd]);
            for (const int fd : c.closed) close(fd);
            if (!process_start()) return 10;
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file < 3) return 11;
            for (int fd = 0; fd < 3; ++fd) {
                const bool was_closed =
                    std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
                struct stat now {};
                if (fstat(fd, &now) != 0) return 20 + fd;
                if (!was_closed) {
                    if (now.st_ino != before[fd].st_ino || now.st_dev != before[fd].st_dev)
                        return 30 + fd;
                    continue;
                }
                if (!is_dev_null(fd)) return 40 + fd;
                char byte = 'x';
                errno = 0;
                const ssize_t n = fd == STDIN_FILENO ? read(fd, &byte, 1) : write(fd, &byte, 1);
                if (n != -1 || errno != EBADF) return 50 + fd;
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << what;
    }
    std::filesystem::remove(path);
}

// A write past the file size limit fails with EFBIG, and the program goes on to tell it.
TEST(ProcessStart, AFileSizeLimitIsAWriteError) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("process_limit." + std::to_string(getpid())))
            .string();
    const int status = in_child([&path] {
        if (!process_start()) return 10;
        const rlimit limit{4'096, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0) return 12;
        const std::vector<char> block(8'192, 'x');
        if (write(file, block.data(), block.size()) != 4'096) return 13;
        errno = 0;
        return write(file, block.data(), block.size()) == -1 && errno == EFBIG ? 0 : 14;
    });
    EXPECT_EQ(status, 0) << "-1: ended by a signal";
    std::filesystem::remove(path);
}

} // namespace
