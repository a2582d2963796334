/*
 * Checks which files are played when a token names one, by counting speaker writes or by recording
 * what was spoken. A regular file under 2,000 bytes plays whole at 8 samples a byte, while larger
 * ones and things that are not regular files give "oops".
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "board_log.h"
#include "engine_fixture.h"
#include "interpreter.h"
#include "spoken.h"
#include "testing.h"
#include "vocabulary.h"

using namespace platform;
using namespace platform::board;

namespace {

class SoundFile : public EngineTest {};

std::size_t samples_sent() {
    std::size_t sent = 0;
    // The comparison adds 1 for a write to the speaker port and 0 for others.
    for (const PortWrite& w : port_log()) sent += w.port == 0x61;
    return sent;
}

std::vector<std::uint8_t> pattern(std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    // The cast wraps at 256: 11, 48, 85 and so on, and index 7 gives 270, stored as 14.
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return out;
}

TEST_F(SoundFile, SoundFilesUnderTwoThousandBytesPlayWhole) {
    TempDir dir;
    for (std::size_t bytes : {1999u, 500u, 2u}) {
        write_bytes("sound", pattern(bytes));
        clear_port_log();
        speak_token("sound");
        EXPECT_EQ(samples_sent(), bytes * 8) << bytes;
    }
    write_bytes("empty", {});
    clear_port_log();
    speak_token("empty");
    EXPECT_EQ(samples_sent(), 0u);
}

TEST_F(SoundFile, WhatCannotBePlayedSaysOopsAtOnce) {
    TempDir dir;
    write_bytes("big", pattern(2000));
    // 65,536 would be 0 if the size were cut to 16 bits.
    write_bytes("huge", pattern(65536));
    std::filesystem::create_directory("folder");
    // Opening a FIFO to read normally blocks until a writer comes, so a plain open would hang
    // here.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string long_name(100000, 'a');
    for (const std::string name : {"big", "huge", "folder", "fifo", "missing", "/dev/zero",
                                   "/dev/null", "/dev/stdin", long_name.c_str()}) {
        EXPECT_EQ(recorded_while([&] { speak_token(name.c_str()); }),
                  std::vector<Record>{word_record(80)})
            << name.substr(0, 20);
    }
}

TEST_F(SoundFile, ManyRefusedFilesLeaveNoneOpen) {
    TempDir dir;
    write_bytes("big", pattern(4000));
    write_bytes("small", pattern(10));
    // 2,000 is above the usual limit of 1,024 open files, so handles left open would make the
    // small file fail.
    for (int i = 0; i < 2000; ++i) speak_token("big");
    clear_port_log();
    speak_token("small");
    EXPECT_EQ(samples_sent(), 80u);
}

} // namespace
