#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine_fixture.h"
#include "interpreter.h"
#include "recording.h"
#include "spoken.h"
#include "vocabulary.h"

namespace {

const Record haha = word_record(54);

TEST_F(EngineTest, SavedSentencesAppendTheirRecordsInTheOrderSpoken) {
    struct Case {
        const char* sentence;
        std::vector<Record> records;
    };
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
        TempDir dir;
        save_sentence(c.sentence);
        EXPECT_EQ(recording_on, 0);
        EXPECT_EQ(read_records("test"), c.records) << c.sentence;
    }
}

TEST_F(EngineTest, RecordsAreLittleEndianAndSoundsHoldTheExactBytes) {
    TempDir dir;
    write_bytes("mine", {0x12, 0x34, 0x56});
    save_sentence("sp-1 del7 mine it");
    const std::vector<std::uint8_t> it(sample_store + word_start[67],
                                       sample_store + word_end[67] + 1);
    std::vector<std::uint8_t> expected = {0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xBC, 0x02,
                                          0x03, 0x00, 0x12, 0x34, 0x56, 0x7F, 0x00};
    expected.insert(expected.end(), it.begin(), it.end());
    EXPECT_EQ(read_bytes("test"), expected);
}

TEST_F(EngineTest, TinySoundFilesGiveRecordsThatReadAsSounds) {
    TempDir dir;
    write_bytes("none", {});
    write_bytes("one", {0x81});
    write_bytes("zero", {0x40});
    save_sentence("none one zero");
    // Nothing heard, nothing recorded; one byte is held for a second byte at its last sample.
    EXPECT_EQ(read_bytes("test"),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x81, 0xFF, 0x02, 0x00, 0x40, 0x00}));
}

TEST_F(EngineTest, SavingTwiceAppendsTwice) {
    TempDir dir;
    save_sentence("hello");
    save_sentence("hello");
    EXPECT_EQ(read_records("test"), (std::vector<Record>{word_record(57), word_record(57)}));
}

TEST_F(EngineTest, NothingIsRecordedOutsideTheSaveAction) {
    TempDir dir;
    speak_sentence("hello sp3 del1");
    EXPECT_FALSE(std::filesystem::exists("test"));
}

TEST_F(EngineTest, AnUnwritableRecordingFileLosesTheRecordsButNotTheSpeech) {
    TempDir dir;
    std::filesystem::create_directory("test");
    save_sentence("sp3 hello del1");
    EXPECT_EQ(voice_speed, 3);
    EXPECT_TRUE(std::filesystem::is_directory("test"));
}

TEST_F(EngineTest, AReadOnlyFolderRecordsNothingAndSpeaksAllTheSame) {
    TempDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                        std::filesystem::perms::group_read | std::filesystem::perms::others_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
    // Root writes anywhere: speak as nobody for the while.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    save_sentence("sp3 hello del1");
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(voice_speed, 3);
    EXPECT_FALSE(std::filesystem::exists("test"));
}

TEST_F(EngineTest, AFullDiskLeavesOnlyWholeRecords) {
    TempDir dir;
    save_sentence("sp3");
    // The file may grow by 5 bytes more: a 4-byte record fits, then the next does not.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4 + 5;
    setrlimit(RLIMIT_FSIZE, &small);
    save_sentence("sp4 sp5 hello sp6");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(read_bytes("test").size(), 8u);
    EXPECT_EQ(read_records("test"), (std::vector<Record>{speed_record(3), speed_record(4)}));
    EXPECT_EQ(voice_speed, 6);
}

} // namespace
