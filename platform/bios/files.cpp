// DOS file handles on the host's files.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "machine_clock.h"
#include "pc.h"

namespace {
std::set<int> open_files;
}

FileHandle file_open_read(const char* name) {
    // O_NONBLOCK: opening a pipe with no writer must not wait for one.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return no_file;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return no_file;
    }
    open_files.insert(fd);
    return fd;
}

FileHandle file_open_append(const char* name) {
    // O_NOFOLLOW: records never go through a symbolic link into the file it names, nor
    // create the file that a dangling one names (ELOOP).
    const int fd = open(
        name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0) {
        // A FIFO that nobody reads.
        if (errno == ENXIO) errno = EINVAL;
        return no_file;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return no_file;
    }
    // A file of several names (hard links) is another name's file as much as this one's.
    if (info.st_nlink > 1) {
        close(fd);
        errno = EMLINK;
        return no_file;
    }
    open_files.insert(fd);
    return fd;
}

FileHandle file_open_held(const char* name) {
    const FileHandle file = file_open_append(name);
    if (file == no_file) return no_file;
    while (flock(file, LOCK_EX) != 0 && errno == EINTR) {}
    return file;
}

std::int64_t file_length(FileHandle file) {
    struct stat info {};
    if (fstat(file, &info) != 0) return -1;
    return info.st_size;
}

std::int64_t file_read(FileHandle file, void* buffer, std::uint32_t bytes) {
    std::uint32_t done = 0;
    while (done < bytes) {
        const ssize_t n = read(file, static_cast<char*>(buffer) + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

std::int64_t file_read_some(FileHandle file, void* buffer, std::uint32_t bytes) {
    // A read that has to wait for the writer is the program's wait for the host, as for a key.
    pollfd arrived{file, POLLIN, 0};
    const bool waits = file >= 0 && poll(&arrived, 1, 0) == 0;
    if (waits) platform::board::machine_clock().idle_begin();
    ssize_t n = 0;
    for (;;) {
        n = read(file, buffer, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A handle left non-blocking by whoever made it: wait for it as for any other.
            pollfd ready{file, POLLIN, 0};
            poll(&ready, 1, -1);
            continue;
        }
        break;
    }
    if (waits) platform::board::machine_clock().idle_end();
    return n;
}

bool file_append_whole(FileHandle file, const void* data, std::uint32_t bytes) {
    // One write, so that another writer's append falls before or after the whole, never
    // into it.
    ssize_t n = 0;
    do {
        n = write(file, data, bytes);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(bytes)) return true;
    if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return false;
    }
    // A part of a record is worse than none: every reader would lose its way. The part is
    // this write's own, from `end` back: it is taken off only while nothing follows it.
    const off_t end = lseek(file, 0, SEEK_CUR);
    struct stat info {};
    if (end >= n && fstat(file, &info) == 0 && info.st_size == end &&
        ftruncate(file, end - n) != 0) {
        // Nothing more can be done for the file; its reader reports the fault.
    }
    errno = ENOSPC; // what a write that stops short means
    return false;
}

void file_close(FileHandle file) {
    if (open_files.erase(file) > 0) close(file);
}

void file_close_all() {
    for (const int fd : open_files) close(fd);
    open_files.clear();
}

bool file_is_console(FileHandle file) {
    return isatty(file) == 1;
}
