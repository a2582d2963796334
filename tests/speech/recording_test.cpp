/*
 * Checks what saving a sentence appends to the file "test" in the current folder, and what happens
 * when it cannot. A test enters a fresh TempDir, saves, then reads the file back as records or raw
 * bytes. Speech must carry on whatever becomes of the file, so several tests look at the voice
 * speed afterwards. Records that fail are counted in a shared loss tally along with the first
 * errno, which later becomes a notice to the user. The last test forks a second process to check
 * the file lock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine_fixture.h"
#include "interpreter.h"
#include "recording.h"
#include "spoken.h"
#include "vocabulary.h"

namespace {

class Recording : public EngineTest {};

const Record haha = word_record(54);

TEST_F(Recording, SavedSentencesAppendTheirRecordsInTheOrderSpoken) {
    struct Case {
        const char* sentence;
        std::vector<Record> records;
    };
    // A bare "sp" or "del" records its default, 7 or 500, and "del10" records 1000. A name that is
    // neither word nor file records word 80, "oops".
    const Case cases[] = {
        {"sp5 haha sp4 haha sp3 haha sp1 haha sp0 haha haha",
         {speed_record(5), haha, speed_record(4), haha, speed_record(3), haha, speed_record(1),
          haha, speed_record(0), haha, haha}},
        {"sp5 Go on  del10  sp7 hit sp6 the sp5 enter sp4 key",
         {speed_record(5), word_record(52), word_record(79), pause_record(1000), speed_record(7),
          word_record(61), speed_record(6), word_record(90), speed_record(5), word_record(50),
          speed_record(4), word_record(68)}},
        {"sp del sp25 del101 nosuchfile",
         {speed_record(7), pause_record(500), speed_record(25), pause_record(100),
          word_record(80)}},
    };
    for (const Case& c : cases) {
        // Saving appends, so each case needs a folder of its own, or it would read the records of
        // the case before.
        TempDir dir;
        save_sentence(c.sentence);
        EXPECT_EQ(recording_on, 0);
        EXPECT_EQ(read_records("test"), c.records) << c.sentence;
    }
}

TEST_F(Recording, RecordsAreLittleEndianAndSoundsHoldTheExactBytes) {
    TempDir dir;
    write_bytes("mine", {0x12, 0x34, 0x56});
    save_sentence("sp-1 del7 mine it");
    // word_end names the last byte itself, hence the + 1.
    const std::vector<std::uint8_t> it(sample_store + word_start[67],
                                       sample_store + word_end[67] + 1);
    // The first 16 bits tell the kind of record: 0 is a speed, 1 a pause, and from 2 up the byte
    // count of a sound. So -1 is FF FF, del7 is 700 or 0x02BC, stored BC 02, and the word of 127
    // bytes starts with 7F 00.
    std::vector<std::uint8_t> expected = {0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xBC, 0x02,
                                          0x03, 0x00, 0x12, 0x34, 0x56, 0x7F, 0x00};
    expected.insert(expected.end(), it.begin(), it.end());
    EXPECT_EQ(read_bytes("test"), expected);
}

TEST_F(Recording, TinySoundFilesGiveRecordsThatReadAsSounds) {
    TempDir dir;
    // A count of 1 would read as a pause, so a single byte is stored as two. 0x81 ends in a 1 bit
    // and is followed by 0xFF, 0x40 ends in a 0 bit and is followed by 0x00.
    write_bytes("none", {});
    write_bytes("one", {0x81});
    write_bytes("zero", {0x40});
    save_sentence("none one zero");
    // Nothing heard, nothing recorded; one byte is held for a second byte at its last sample.
    EXPECT_EQ(read_bytes("test"),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x81, 0xFF, 0x02, 0x00, 0x40, 0x00}));
}

TEST_F(Recording, SavingTwiceAppendsTwice) {
    TempDir dir;
    save_sentence("hello");
    save_sentence("hello");
    EXPECT_EQ(read_records("test"), (std::vector<Record>{word_record(57), word_record(57)}));
}

TEST_F(Recording, NothingIsRecordedOutsideTheSaveAction) {
    TempDir dir;
    speak_sentence("hello sp3 del1");
    EXPECT_FALSE(std::filesystem::exists("test"));
}

TEST_F(Recording, AnUnwritableRecordingFileLosesTheRecordsButNotTheSpeech) {
    TempDir dir;
    // A folder of that name cannot be opened for writing, even by root.
    std::filesystem::create_directory("test");
    save_sentence("sp3 hello del1");
    EXPECT_EQ(voice_speed, 3);
    EXPECT_TRUE(std::filesystem::is_directory("test"));
}

TEST_F(Recording, AReadOnlyFolderRecordsNothingAndSpeaksAllTheSame) {
    TempDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                        std::filesystem::perms::group_read | std::filesystem::perms::others_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
    // Root writes anywhere: speak as nobody for the while.
    const bool root = geteuid() == 0;
    if (root) {
        // Only the effective user changes, so the process can still return to root below. That has
        // to happen before the checks and before the folder is cleared away.
        ASSERT_EQ(seteuid(65534), 0);
    }
    save_sentence("sp3 hello del1");
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(voice_speed, 3);
    EXPECT_FALSE(std::filesystem::exists("test"));
}

// Saves `sentence` while no file may grow past `limit_bytes`, as on a disk that fills up.
void save_on_a_full_disk(rlim_t limit_bytes, const char* sentence) {
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // just fails or comes up short.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering the soft limit alone lets an ordinary user raise it again afterwards. The limit
    // covers every file the process writes, so it is put back straight after the save.
    small.rlim_cur = limit_bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    save_sentence(sentence);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
}

TEST_F(Recording, AFullDiskLeavesOnlyWholeRecords) {
    TempDir dir;
    save_sentence("sp3");
    // The file may grow by 5 bytes more: a 4-byte record fits, then the next does not.
    save_on_a_full_disk(4 + 5, "sp4 sp5 hello sp6");
    EXPECT_EQ(read_bytes("test").size(), 8u);
    EXPECT_EQ(read_records("test"), (std::vector<Record>{speed_record(3), speed_record(4)}));
    EXPECT_EQ(voice_speed, 6);
}

// A file "decoy" of 5 bytes, and "test" a symbolic link to it.
void make_link_to(const char* target) {
    // The ASSERT lines return from this helper alone; the caller goes on after a failure.
    std::FILE* decoy = std::fopen(target, "w");
    ASSERT_NE(decoy, nullptr);
    std::fputs("decoy", decoy);
    std::fclose(decoy);
    ASSERT_EQ(symlink(target, "test"), 0);
}

TEST_F(Recording, RecordsThatCouldNotBeWrittenAreCountedWithTheFirstReason) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* sentence;
        std::uint32_t lost;
        int first_errno;
    };
    // Each token of these sentences makes one record, so a refused file loses as many records as
    // the sentence has tokens.
    const Case cases[] = {
        {"test a folder", [] { std::filesystem::create_directory("test"); }, "sp3 hello del1", 3,
         EISDIR},
        {"test a FIFO", [] { ASSERT_EQ(mkfifo("test", 0600), 0); }, "sp3 hello", 2, EINVAL},
        {"test a link to a file", [] { make_link_to("decoy"); }, "sp3 hello del1", 3, ELOOP},
        {"test a dangling link", [] { ASSERT_EQ(symlink("nowhere", "test"), 0); }, "sp3 hello", 2,
         ELOOP},
        {"test a link to a folder",
         [] {
             std::filesystem::create_directory("folder");
             ASSERT_EQ(symlink("folder", "test"), 0);
         },
         "sp3", 1, ELOOP},
        {"test a second name of a file",
         [] {
             // This makes the decoy and a symbolic link, and the link is then swapped for a hard
             // one. "test" is now a regular file, but with a link count of 2.
             make_link_to("decoy");
             ASSERT_EQ(unlink("test"), 0);
             ASSERT_EQ(link("decoy", "test"), 0);
         },
         "sp3 hello del1", 3, EMLINK},
        {"test a text",
         [] {
             write_bytes("test", {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's', '\n'});
         },
         "sp3 hello", 2, EBADMSG},
        {"test ending inside a sound record",
         [] {
             // The count says 10 bytes but 9 follow.
             std::vector<std::uint8_t> cut = {0x0A, 0x00};
             cut.resize(2 + 9, 0x55);
             write_bytes("test", cut);
         },
         "sp3", 1, EBADMSG},
        {"test ending inside a speed record",
         [] {
             // A speed record takes 4 bytes, and this one stops after 3.
             write_bytes("test", {0x00, 0x00, 0x05});
         },
         "sp3", 1, EBADMSG},
        {"test a sound longer than a record holds",
         [] { write_bytes("test", std::vector<std::uint8_t>(2'002, 0xD0)); }, "sp3", 1, EBADMSG},
        {"a writable file", [] {}, "sp3 hello del1", 0, 0},
        {"test empty", [] { write_bytes("test", {}); }, "sp3 hello del1", 0, 0},
        {"test a whole recording",
         [] {
             // Two whole records: speed 5 in 4 bytes, then a sound of 10 bytes behind its count.
             // Three more make the 5 expected below.
             std::vector<std::uint8_t> whole = {0x00, 0x00, 0x05, 0x00, 0x0A, 0x00};
             whole.resize(4 + 2 + 10, 0x55);
             write_bytes("test", whole);
         },
         "sp3 hello del1", 0, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The tally is shared state, so it must start from zero for each case.
        recording_reset();
        c.prepare();
        // symlink_status does not follow links, so a link to the decoy does not count as a file
        // here; the decoy is checked separately below.
        const bool file_before =
            std::filesystem::is_regular_file(std::filesystem::symlink_status("test"));
        const std::vector<std::uint8_t> before =
            file_before ? read_bytes("test") : std::vector<std::uint8_t>{};
        save_sentence(c.sentence);
        EXPECT_EQ(recording_losses.records, c.lost) << c.what;
        EXPECT_EQ(recording_losses.first_errno, c.first_errno) << c.what;
        // A file refused is left as it was; one taken has the records behind what it held.
        if (file_before && c.lost > 0) {
            EXPECT_EQ(read_bytes("test"), before) << c.what;
        } else if (file_before) {
            const std::vector<std::uint8_t> after = read_bytes("test");
            ASSERT_GT(after.size(), before.size()) << c.what;
            EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << c.what;
            EXPECT_EQ(read_records("test").size(), before.empty() ? 3u : 5u) << c.what;
        }
        // What a link names is left as it was, and nothing is made where it points.
        if (std::filesystem::exists("decoy")) {
            EXPECT_EQ(read_bytes("decoy").size(), 5u) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists("nowhere")) << c.what;
        EXPECT_TRUE(!std::filesystem::exists("folder") || std::filesystem::is_empty("folder"))
            << c.what;
    }
    recording_reset();
    EXPECT_EQ(recording_loss_notice(), "");
    // The tally is set by hand to try the wording for each reason, and the singular for one
    // record.
    recording_losses = {3, EISDIR};
    EXPECT_EQ(recording_loss_notice(),
              "murml: could not save to test: Is a directory; 3 records not saved\n");
    recording_losses = {1, EINVAL};
    EXPECT_EQ(recording_loss_notice(),
              "murml: could not save to test: not a regular file; 1 record not saved\n");
    recording_losses = {2, ELOOP};
    EXPECT_EQ(recording_loss_notice(),
              "murml: could not save to test: a symbolic link; 2 records not saved\n");
    recording_losses = {3, EMLINK};
    EXPECT_EQ(recording_loss_notice(),
              "murml: could not save to test: a hard link; 3 records not saved\n");
    recording_losses = {11, EBADMSG};
    EXPECT_EQ(recording_loss_notice(),
              "murml: could not save to test: not a recording file; 11 records not saved\n");
}

TEST_F(Recording, AFullDiskCountsTheRecordsThatDidNotFit) {
    TempDir dir;
    // With 7 bytes allowed, sp4 takes 4 and just 3 of the 4 bytes of sp5 go in. A short write sets
    // no errno of its own, and the reason expected for it is ENOSPC.
    save_on_a_full_disk(4 + 3, "sp4 sp5 hello sp6");
    EXPECT_EQ(read_records("test"), (std::vector<Record>{speed_record(4)}));
    // sp5 stopped short (taken off again), hello and sp6 did not go in at all.
    EXPECT_EQ(recording_losses.records, 3u);
    EXPECT_EQ(recording_losses.first_errno, ENOSPC);
}

// Another program's save holds the file: this one waits, and its records all come after
// the other's, none between them.
TEST_F(Recording, ASaveWaitsWhileAnotherProgramHoldsTheFile) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = open("test", O_WRONLY | O_APPEND | O_CREAT, 0666);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        // The byte is sent once the lock is held, so the parent cannot start its save too early.
        if (write(ready[1], "x", 1) != 1) _exit(1);
        // Its records one by one, slowly, as a save that speaks them.
        for (const std::uint8_t speed : {std::uint8_t{11}, std::uint8_t{12}, std::uint8_t{13}}) {
            // The pauses keep the lock for about 0.3 seconds, long enough for a save that did not
            // wait to land among these records.
            usleep(100'000);
            const std::uint8_t record[4] = {0, 0, speed, 0};
            if (write(fd, record, sizeof record) != 4) _exit(1);
        }
        // _exit skips destructors and exit handlers, so the child does not clear away the parent's
        // folder. Its end also closes the descriptor, which frees the lock.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    save_sentence("sp3 sp4");
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(read_records("test"),
              (std::vector<Record>{speed_record(11), speed_record(12), speed_record(13),
                                   speed_record(3), speed_record(4)}));
    EXPECT_EQ(recording_losses.records, 0u);
}

} // namespace
