#include "wav_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>

#include "pcm16.h"

namespace platform::host::sound {

namespace {

// Samples gathered before they go to the file in one write.
constexpr std::size_t write_batch_samples = 32'768;

void put16(std::uint8_t*& out, std::uint32_t v) {
    *out++ = static_cast<std::uint8_t>(v);
    *out++ = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t*& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put_tag(std::uint8_t*& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(tag[i]);
}

// The file an ending signal finishes: its descriptor (-1 for none), where its header lies and
// its rate. Set while a seekable file is open.
std::atomic<int> signal_fd{-1};
std::atomic<std::int64_t> signal_start{0};
std::atomic<std::uint32_t> signal_rate_hz{0};

// Every signal whose default action ends the process and that can be caught. SIGXFSZ is not
// one of them: the programs ignore it, so that a file grown to its limit fails its write
// (EFBIG) and is told like a full disk.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// What each signal did before, by its number (the real-time signals too).
struct sigaction previous_actions[NSIG];

// Safe in a signal handler: the header from the file's length as it stands. Returns the
// file's descriptor, no longer armed, or -1 when no file was open.
int finish_header_from_length() {
    const int fd = signal_fd.exchange(-1);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0) return fd;
    const std::int64_t start = signal_start.load();
    const std::int64_t data = info.st_size - start - static_cast<std::int64_t>(wav_header_bytes);
    const auto header =
        wav_header(signal_rate_hz.load(), data > 0 ? static_cast<std::uint64_t>(data) : 0, true);
    if (pwrite(fd, header.data(), header.size(), start) < 0) {
        // Nothing more can be done on the way out.
    }
    return fd;
}

// Safe in a signal handler: a handler that returned let the program go on writing, so the
// header says "length unknown" again until the file is closed.
void rearm_header(int fd) {
    const auto header = wav_header(signal_rate_hz.load(), 0, false);
    if (pwrite(fd, header.data(), header.size(), signal_start.load()) < 0) {
        // The sizes written stay; the file is closed with its own.
    }
    signal_fd = fd;
}

void on_ending_signal(int signal_number, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const int fd = finish_header_from_length();
    errno = saved_errno;
    if (signal_number > 0 && signal_number < NSIG) {
        const struct sigaction& before = previous_actions[signal_number];
        const bool has_handler = (before.sa_flags & SA_SIGINFO) != 0 ||
                                 (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN);
        if (has_handler) {
            if ((before.sa_flags & SA_SIGINFO) != 0) {
                before.sa_sigaction(signal_number, info, context);
            } else {
                before.sa_handler(signal_number);
            }
            // One that ends the program puts the default action back before it returns.
            struct sigaction now {};
            if (fd >= 0 && sigaction(signal_number, nullptr, &now) == 0 &&
                (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == on_ending_signal)
                rearm_header(fd);
            errno = saved_errno;
            return;
        }
    }
    // The default action, once this handler has returned and the signal is unblocked.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Calls `each` with every signal that ends the program and can be caught.
template <typename Each>
void for_each_ending_signal(Each each) {
    for (const int signal_number : ending_signals) each(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        each(signal_number);
#endif
}

} // namespace

std::array<std::uint8_t, wav_header_bytes> wav_header(std::uint32_t rate_hz,
                                                      std::uint64_t data_bytes, bool length_known) {
    std::uint32_t data_size = wav_unknown_size;
    std::uint32_t riff_size = wav_unknown_size;
    if (length_known) {
        data_size = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(data_bytes & ~std::uint64_t{1}, wav_largest_data_bytes));
        riff_size = 36 + data_size;
    }
    std::array<std::uint8_t, wav_header_bytes> header{};
    std::uint8_t* out = header.data();
    put_tag(out, "RIFF");
    put32(out, riff_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate_hz);
    put32(out, rate_hz * 2);
    put16(out, 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_size);
    return header;
}

bool WavWriter::open(const std::string& path, std::uint32_t rate_hz) {
    close();
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        owns_fd_ = false;
    } else {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) return false;
        owns_fd_ = true;
    }
    rate_hz_ = rate_hz;
    error_ = 0;
    samples_.clear();
    // A header can be gone back to only in a regular file that is not appended to (where
    // every write lands at the end).
    struct stat info {};
    const int flags = fcntl(fd_, F_GETFL);
    start_ = lseek(fd_, 0, SEEK_CUR);
    seekable_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
                (flags & O_APPEND) == 0 && start_ >= 0;
    // "Length unknown" until the end: a file cut short where no signal could be caught
    // (SIGKILL, a power cut) is then read to its last sample.
    const auto header = wav_header(rate_hz_, 0, false);
    write_bytes(header.data(), header.size());
    if (seekable_) {
        signal_start = start_;
        signal_rate_hz = rate_hz_;
        signal_fd = fd_;
    }
    return true;
}

void WavWriter::write(const float* frames, std::size_t count) {
    if (fd_ < 0 || error_ != 0) return;
    const std::size_t first = samples_.size();
    samples_.resize(first + count);
    to_pcm16(frames, count, samples_.data() + first);
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = first; i < samples_.size(); ++i) {
            const auto u = static_cast<std::uint16_t>(samples_[i]);
            samples_[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(u << 8 | u >> 8));
        }
    }
    if (samples_.size() >= write_batch_samples) flush();
}

bool WavWriter::flush() {
    write_bytes(samples_.data(), samples_.size() * sizeof(std::int16_t));
    samples_.clear();
    return error_ == 0;
}

void WavWriter::write_bytes(const void* data, std::size_t bytes) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (bytes > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, at, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return;
        }
        at += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

bool WavWriter::close() {
    if (fd_ < 0) return true;
    flush();
    if (seekable_) {
        signal_fd = -1;
        // After a failed write too (a full disk): the header counts what reached the file.
        const int write_error = error_;
        errno = 0;
        const std::int64_t end = lseek(fd_, 0, SEEK_END);
        const std::int64_t data = end - start_ - static_cast<std::int64_t>(wav_header_bytes);
        const auto header =
            wav_header(rate_hz_, data > 0 ? static_cast<std::uint64_t>(data) : 0, true);
        if ((end < 0 || pwrite(fd_, header.data(), header.size(), start_) !=
                            static_cast<ssize_t>(header.size())) &&
            write_error == 0)
            error_ = errno != 0 ? errno : EIO;
    }
    if (owns_fd_ && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    owns_fd_ = false;
    return error_ == 0;
}

void WavWriter::finish_on_ending_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    for_each_ending_signal([&action](int signal_number) {
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) != 0) return;
        // A signal ignored from the start (nohup) stays ignored; one already ours stays so.
        if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;
        if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction == on_ending_signal) return;
        previous_actions[signal_number] = before;
        sigaction(signal_number, &action, nullptr);
    });
}

} // namespace platform::host::sound
