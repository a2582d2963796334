/*
 * Checks the WAV files that the writer leaves behind, mostly by reading the bytes back and
 * comparing the two size fields of the 44-byte header with the samples that follow. While a file
 * is open, both fields hold 0xFFFFFFFF for an unknown length; closing a regular file, or a signal
 * that ends the process, puts the real sizes in, and a pipe keeps the unknown ones. Tests that
 * need a file size limit or a signal run the writer in a forked child, which reports by its exit
 * status or by the signal that ended it, and the parent then reads the file.
 */
#include "wav_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::host::sound;

namespace {

// The top byte is converted before its shift, because as an int a value of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t le32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
           static_cast<std::uint32_t>(at[3]) << 24;
}

struct Sizes {
    std::uint32_t riff = 0;
    std::uint32_t data = 0;
    bool operator==(const Sizes&) const = default;
};
// Lets a failed comparison print both sizes by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Sizes& sizes) {
    return out << "RIFF " << sizes.riff << ", data " << sizes.data;
}
// The RIFF size is at offset 4 and the data size at 40. The first counts everything after itself,
// so it is the data size plus the 36 header bytes that follow it.
Sizes sizes_of(const std::uint8_t* header) {
    return {le32(header + 4), le32(header + 40)};
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process number keeps test runs that go on at the same time out of each other's files.
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + "." + std::to_string(getpid())))
        .string();
}

TEST(WavHeader, SizesStayConsistentUpToTheLargestAndBeyond) {
    struct Case {
        std::uint64_t data_bytes;
        bool length_known;
        Sizes sizes;
    };
    // The largest data size is 0xFFFFFFDA: with 36 added it gives 0xFFFFFFFE, which is even and
    // still differs from the 0xFFFFFFFF of an unknown length. Cut to 32 bits, 5 GiB would have
    // read as 1 GiB.
    const Case cases[] = {
        {0, true, {36, 0}},
        {96'000, true, {96'036, 96'000}},
        {1'001, true, {1'036, 1'000}}, // a torn last sample is not counted
        {wav_largest_data_bytes, true, {wav_largest_data_bytes + 36, wav_largest_data_bytes}},
        {0xFFFFFFFFull, true, {0xFFFFFFFEu, wav_largest_data_bytes}},
        {5ull << 30, true, {0xFFFFFFFEu, 0xFFFFFFDAu}}, // 5 GiB: clamped, not wrapped
        {0, false, {0xFFFFFFFFu, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        const auto header = wav_header(48'000, c.data_bytes, c.length_known);
        EXPECT_EQ(sizes_of(header.data()), c.sizes) << c.data_bytes;
        EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 40), "data");
        EXPECT_EQ(le32(header.data() + 24), 48'000u);
    }
}

TEST(WavWriter, ARegularFileGetsItsSizesAtClose) {
    const std::string path = temp_path("wav_writer_regular");
    WavWriter wav;
    ASSERT_TRUE(wav.open(path, 48'000));
    EXPECT_FALSE(wav.streaming());
    // Each frame becomes one 16-bit sample, so 50,000 frames make 100,000 bytes of data.
    const std::vector<float> frames(50'000, 0.5f);
    wav.write(frames.data(), frames.size());
    EXPECT_TRUE(wav.close());
    const auto bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 44u + 100'000u);
    EXPECT_EQ(sizes_of(bytes.data()), (Sizes{100'036, 100'000}));
    std::filesystem::remove(path);
}

TEST(WavWriter, FramesBecomeSamplesRoundedHalfAwayFromZeroAndClamped) {
    struct Case {
        float frame;
        std::int16_t sample;
    };
    // The scale is 32,767 both ways, so -1.0 gives -32,767 and -32,768 does not occur. Dividing by
    // 32,767 places a frame at or beside a rounding boundary: 0.5 goes to 1 and 0.4 to 0. A
    // quarter is 8,191.75, which rounds to 8,192.
    const Case cases[] = {
        {0.0f, 0},         {-0.0f, 0},          {0.4f / 32767, 0}, {-0.4f / 32767, 0},
        {0.5f / 32767, 1}, {-0.5f / 32767, -1}, {1.5f / 32767, 2}, {-1.5f / 32767, -2},
        {0.25f, 8192},     {-0.25f, -8192},     {1.0f, 32767},     {-1.0f, -32767},
        {1.75f, 32767},    {-3.0f, -32767},     {1e30f, 32767},    {-1e30f, -32767},
    };
    // Enough frames for the conversion's whole vectors and a remainder.
    std::vector<float> frames;
    for (int copy = 0; copy < 5; ++copy)
        for (const Case& c : cases) frames.push_back(c.frame);
    const std::string path = temp_path("wav_writer_samples");
    WavWriter wav;
    ASSERT_TRUE(wav.open(path, 48'000));
    wav.write(frames.data(), frames.size());
    ASSERT_TRUE(wav.close());
    const auto bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 44 + 2 * frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto sample =
            static_cast<std::int16_t>(bytes[44 + 2 * i] | bytes[44 + 2 * i + 1] << 8);
        // The 16 cases repeat in order, so the remainder of the index finds the expected sample
        // wherever a frame falls in the conversion.
        EXPECT_EQ(sample, cases[i % std::size(cases)].sample) << "frame " << frames[i];
    }
    std::filesystem::remove(path);
}

TEST(WavWriter, APipeGetsTheStreamingHeaderAndNothingAfterTheLastFrame) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string path = "/dev/fd/" + std::to_string(fds[1]);
    WavWriter wav;
    ASSERT_TRUE(wav.open(path, 48'000));
    // Opening the path gave the writer a descriptor of its own. This one has to go, or the read
    // loop below would wait for an end of file that never comes.
    close(fds[1]);
    EXPECT_TRUE(wav.streaming());
    const std::vector<float> frames(1'000, -0.25f);
    // The 2,044 bytes fit in the pipe's buffer, so the writer can finish before anyone reads.
    wav.write(frames.data(), frames.size());
    EXPECT_TRUE(wav.close());
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (ssize_t n = 0; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    close(fds[0]);
    ASSERT_EQ(bytes.size(), 44u + 2'000u);
    EXPECT_EQ(sizes_of(bytes.data()), (Sizes{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST(WavWriter, AFailedWriteIsToldAtClose) {
    WavWriter wav;
    // The device opens normally and then refuses each write with ENOSPC, so the failure has to be
    // remembered until the close.
    ASSERT_TRUE(wav.open("/dev/full", 48'000));
    const std::vector<float> frames(1'000, 0.0f);
    wav.write(frames.data(), frames.size());
    EXPECT_FALSE(wav.close());
    EXPECT_EQ(wav.error(), ENOSPC);
}

TEST(WavWriter, WhileOpenTheHeaderSaysLengthUnknown) {
    const std::string path = temp_path("wav_writer_running");
    WavWriter wav;
    ASSERT_TRUE(wav.open(path, 48'000));
    const std::vector<float> frames(50'000, 0.5f);
    wav.write(frames.data(), frames.size());
    // Brings the samples written so far into the file without closing it, so the full length can
    // be checked under a header that still says unknown.
    ASSERT_TRUE(wav.flush());
    // What a reader sees of a render killed now.
    const auto running = read_file(path);
    ASSERT_EQ(running.size(), 44u + 100'000u);
    EXPECT_EQ(sizes_of(running.data()), (Sizes{0xFFFFFFFFu, 0xFFFFFFFFu}));
    ASSERT_TRUE(wav.close());
    EXPECT_EQ(sizes_of(read_file(path).data()), (Sizes{100'036, 100'000}));
    std::filesystem::remove(path);
}

// Writes frames in a child until a file size limit stops them, as a full disk does.
TEST(WavWriter, AFileThatStopsGrowingGetsTheSizesOfWhatItHolds) {
    const std::string path = temp_path("wav_writer_full");
    // The size limit holds for a whole process, so it is set in a child and the parent stays free
    // to write.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the child at the limit; ignored, it lets the write
        // fail with EFBIG instead.
        signal(SIGXFSZ, SIG_IGN);
        // A limit that falls inside a batch of samples, and on an odd byte.
        const rlimit limit{44 + 70'001, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        WavWriter wav;
        if (!wav.open(path, 48'000)) _exit(1);
        const std::vector<float> frames(100'000, 0.5f);
        wav.write(frames.data(), frames.size());
        // Success here means that the close failed for the expected reason. _exit() leaves without
        // running the exit handlers and static destructors copied from the parent.
        _exit(!wav.close() && wav.error() == EFBIG ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the close did not fail with EFBIG";
    const auto bytes = read_file(path);
    // The writes stopped somewhere up to the limit; the header counts whole samples of it.
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_LE(bytes.size(), 44u + 70'001u);
    // Clearing the lowest bit drops half a sample: if 70,001 bytes arrived, the data size is
    // 70,000 and the RIFF size 70,036.
    const auto data = static_cast<std::uint32_t>(bytes.size() - 44) & ~1u;
    EXPECT_EQ(sizes_of(bytes.data()), (Sizes{data + 36, data}));
    std::filesystem::remove(path);
}

// A signal in the middle: the process ends by the signal, and the header counts the frames
// that reached the file. Every signal that ends a program and can be caught, whether or not
// a handler was there before.
TEST(WavWriter, EverySignalThatEndsTheProgramFinishesTheHeader) {
    struct Case {
        int signal_number;
        bool handler_before; // one that ends the program itself, as the terminal's do
    };
    const Case cases[] = {
        {SIGTERM, false},   {SIGINT, false},   {SIGHUP, false},   {SIGQUIT, false},
        {SIGQUIT, true},    {SIGPIPE, false},  {SIGUSR1, false},  {SIGUSR2, false},
        {SIGALRM, false},   {SIGABRT, false},  {SIGXCPU, false},  {SIGPROF, false},
        {SIGVTALRM, false}, {SIGRTMIN, false}, {SIGRTMAX, false}, {SIGTERM, true},
    };
    for (const Case& c : cases) {
        const std::string path = temp_path("wav_writer_signal");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Where the core of SIGQUIT and SIGABRT would go: nowhere.
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // Installed before finish_on_ending_signals(), so that the writer finds a handler
            // already in place. This one restores the default action and raises the signal again,
            // which ends the process by that same signal.
            if (c.handler_before) {
                signal(c.signal_number, [](int signal_number) {
                    signal(signal_number, SIG_DFL);
                    raise(signal_number);
                });
            }
            WavWriter wav;
            if (!wav.open(path, 48'000)) _exit(1);
            WavWriter::finish_on_ending_signals();
            const std::vector<float> frames(100'000, 0.5f);
            wav.write(frames.data(), frames.size());
            // There is no flush or close before this, so the sizes found later can only come from
            // the handling of the signal. The exit below is reached only if the process survives,
            // and the parent then sees no signal.
            raise(c.signal_number);
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(c.signal_number);
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        const auto bytes = read_file(path);
        ASSERT_GT(bytes.size(), 44u) << strsignal(c.signal_number);
        // Taken from the file's real length rather than from the 200,000 bytes written, since
        // samples still in memory may be lost.
        const auto data = static_cast<std::uint32_t>(bytes.size() - 44);
        EXPECT_EQ(sizes_of(bytes.data()), (Sizes{data + 36, data})) << strsignal(c.signal_number);
        std::filesystem::remove(path);
    }
}

// A handler before ours that lets the program go on: the header says "length unknown" again,
// and the file gets its sizes when it is closed.
TEST(WavWriter, ASignalThatIsHandledLeavesTheFileRunning) {
    const std::string path = temp_path("wav_writer_handled");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // It returns without ending anything, so the process runs on after the raise.
        signal(SIGUSR1, [](int) {});
        WavWriter wav;
        if (!wav.open(path, 48'000)) _exit(1);
        WavWriter::finish_on_ending_signals();
        const std::vector<float> frames(40'000, 0.5f);
        wav.write(frames.data(), frames.size());
        raise(SIGUSR1);
        if (!wav.flush()) _exit(2);
        const auto running = read_file(path);
        if (running.size() != 44 + 80'000 ||
            sizes_of(running.data()) != Sizes{0xFFFFFFFFu, 0xFFFFFFFFu})
            _exit(3);
        // These frames must follow the first 80,000 bytes and not overwrite them; the close then
        // counts 160,000.
        wav.write(frames.data(), frames.size());
        _exit(wav.close() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's status tells which step went wrong: 1 the open, 2 the flush, 3 the file as it
    // stood after the signal, 4 the close.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sizes_of(read_file(path).data()), (Sizes{160'036, 160'000}));
    std::filesystem::remove(path);
}

} // namespace
