/*
 * Tests the file calls against the real file system: which names open for reading or appending,
 * what a handle does once closed, and when a read waits for input. Each test has its own temporary
 * folder. Handles are compared with and used as plain descriptor numbers, so the tests depend on
 * the two being the same.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "machine_clock.h"
#include "pc.h"

using namespace platform;
using namespace platform::board;

namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed at the end.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "murml-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        // Closes what a test that stopped at a failed ASSERT left open, before its folder goes.
        file_close_all();
        fs::remove_all(dir_);
    }
    std::string at(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// The iterator's own descriptor is listed in /proc/self/fd as well, so the count includes it;
// compare two counts rather than reading one by itself.
std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

bool is_open(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

void write_text(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

TEST_F(Files, OnlyARegularFileOpensByItsOwnNameAndARefusalLeavesNothingOpen) {
    struct Case {
        const char* what;
        std::function<std::string(const fs::path&)> make; // in a folder: the name to open
        int read_errno;                                   // 0: file_open_read opens it
        int append_errno;                                 // 0: file_open_append opens it
    };
    // Reading and appending differ in four rows. Appending makes a missing file, but refuses a
    // link, dangling or not, and a file with a second name, so that it cannot change a file known
    // by another name. Reading follows a link and accepts a second name.
    const Case cases[] = {
        {"a file",
         [](const fs::path& dir) {
             write_text((dir / "file").string(), "abc");
             return (dir / "file").string();
         },
         0, 0},
        {"a missing file", [](const fs::path& dir) { return (dir / "missing").string(); }, ENOENT,
         0},
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directory((dir / "folder").string());
             return (dir / "folder").string();
         },
         EISDIR, EISDIR},
        {"a pipe nobody writes or reads",
         [](const fs::path& dir) {
             // With nobody at the other end, an ordinary blocking open of a pipe would hang, so
             // this row also shows that both calls return.
             EXPECT_EQ(mkfifo((dir / "fifo").string().c_str(), 0600), 0);
             return (dir / "fifo").string();
         },
         EINVAL, EINVAL},
        {"a device", [](const fs::path&) { return std::string("/dev/null"); }, EINVAL, EINVAL},
        {"a link to a file",
         [](const fs::path& dir) {
             write_text((dir / "target").string(), "abc");
             fs::create_symlink((dir / "target").string(), (dir / "link").string());
             return (dir / "link").string();
         },
         0, ELOOP},
        {"a link to nothing",
         [](const fs::path& dir) {
             fs::create_symlink((dir / "nothing").string(), (dir / "dangling").string());
             return (dir / "dangling").string();
         },
         ENOENT, ELOOP},
        {"a file of two names",
         [](const fs::path& dir) {
             write_text((dir / "precious").string(), "abc");
             fs::create_hard_link((dir / "precious").string(), (dir / "other").string());
             return (dir / "other").string();
         },
         0, EMLINK},
    };
    for (const Case& c : cases) {
        // Each row starts with an empty folder, so a file that one row made is not there for the
        // next.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string name = c.make(dir_);
        // Counted after make has run and again after both closes, so a refusal that kept a
        // descriptor shows up as a difference.
        const std::size_t descriptors = open_descriptors();
        errno = 0;
        const FileHandle read = file_open_read(name.c_str());
        // errno counts only when the open failed, since a call that succeeds may leave any value
        // there; 0 in the table stands for "opened".
        EXPECT_EQ(read == no_file ? errno : 0, c.read_errno) << c.what << ", to read";
        file_close(read);
        errno = 0;
        const FileHandle append = file_open_append(name.c_str());
        EXPECT_EQ(append == no_file ? errno : 0, c.append_errno) << c.what << ", to append";
        file_close(append);
        EXPECT_EQ(open_descriptors(), descriptors) << c.what;
    }
    EXPECT_FALSE(fs::exists(at("nothing"))) << "a link's target is never made";
}

TEST_F(Files, AHandleClosedOnceIsNeverClosedAgain) {
    write_text(at("file"), "abc");
    const FileHandle file = file_open_read(at("file").c_str());
    ASSERT_NE(file, no_file);
    EXPECT_EQ(file_length(file), 3);
    file_close(file);
    EXPECT_EQ(file_length(file), -1);
    // The same number, now another's: neither a second close nor closing all may take it.
    const int other = open(at("file").c_str(), O_RDONLY | O_CLOEXEC);
    // The system gives out the lowest free number, so this open gets the one just closed. The
    // checks below mean nothing without that, hence ASSERT.
    ASSERT_EQ(other, file);
    file_close(file);
    file_close_all();
    EXPECT_TRUE(is_open(other));
    EXPECT_TRUE(is_open(standard_input));
    // Closed directly, because this descriptor did not come from file_open_read or
    // file_open_append.
    close(other);
}

// Counts the program's waits for the host; the first one's input arrives as it begins.
class WaitingClock final : public MachineClock {
  public:
    explicit WaitingClock(int writer) : writer_(writer) {}
    void halt(KeyCheck) override {}
    void spend(TimerClocks) override {}
    void power_off() override {}
    void idle_begin() override {
        ++begun;
        // Writing from inside the call that begins the wait puts the input in the pipe before the
        // read goes on, so the test needs no second thread.
        EXPECT_EQ(write(writer_, "de", 2), 2);
    }
    void idle_end() override { ++ended; }
    int begun = 0;
    int ended = 0;

  private:
    int writer_;
};

TEST_F(Files, AReadOfWhatArrivesGivesWhatHasComeAndWaitsForTheHostOnlyWhenNothingHas) {
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    const auto [reader, writer] = pipe_ends;
    WaitingClock clock(writer);
    set_machine_clock(&clock);
    char buffer[100];
    ASSERT_EQ(write(writer, "abc", 3), 3);
    EXPECT_EQ(file_read_some(reader, buffer, sizeof buffer), 3) << "what has come, at once";
    // The three bytes were enough although the buffer holds 100: a read does not wait to fill it.
    EXPECT_EQ(clock.begun, 0);
    EXPECT_EQ(file_read_some(reader, buffer, sizeof buffer), 2) << "what came while it waited";
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(clock.begun, 1);
    EXPECT_EQ(clock.ended, 1);
    // An empty pipe whose last writer is gone reports its end, so the next read gives 0. If it
    // waited instead, idle_begin would write to the closed descriptor and fail its own check.
    close(writer);
    EXPECT_EQ(file_read_some(reader, buffer, sizeof buffer), 0) << "the end";
    // The clock is a local of this test, so the pointer to it is withdrawn before it is destroyed.
    set_machine_clock(nullptr);
    close(reader);
}

} // namespace
