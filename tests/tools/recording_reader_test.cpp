/*
 * Feeds RecordingReader byte streams built in memory and checks the records, the end and the
 * faults it reports. Each test lays out little-endian 16-bit words by hand, wraps them in a source
 * that remembers its position, and calls next() until the outcome under test. A source answers
 * with a byte count, 0 at the end or -1 for an error, and the tests hold the reader to telling
 * these apart.
 */
#include "recording_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A source over `bytes`, handing out at most `chunk` bytes a call; a read error at
// `fail_at`, when there is one.
ByteSource source_of(const std::vector<std::uint8_t>& bytes, std::size_t chunk = 3,
                     std::size_t fail_at = ~std::size_t{0}) {
    // The lambda below is not mutable, so it could not advance a plain captured count; through the
    // pointer it can, and copies of the source share one position.
    auto at = std::make_shared<std::size_t>(0);
    return [bytes, chunk, fail_at, at](std::uint8_t* buffer, std::uint32_t wanted) {
        // Tested only as a call starts: a chunk that begins before `fail_at` may run past it.
        if (*at >= fail_at) return std::int64_t{-1};
        // The position never passes the size, so the subtraction cannot wrap; at the end it gives
        // 0, and so does the call.
        const std::size_t n = std::min({std::size_t{wanted}, chunk, bytes.size() - *at});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*at), n, buffer);
        *at += n;
        return static_cast<std::int64_t>(n);
    };
}

// A count word, low byte first, then that many filler bytes: 1999 is 0x07CF, stored as CF 07.
std::vector<std::uint8_t> sound_of(std::uint16_t bytes) {
    std::vector<std::uint8_t> record(2u + bytes, 0x55);
    record[0] = static_cast<std::uint8_t>(bytes & 0xFF);
    record[1] = static_cast<std::uint8_t>(bytes >> 8);
    return record;
}

TEST(RecordingReader, ReadsSpeedPauseAndSoundRecordsToTheEnd) {
    // Speed is tag 0 and FFFF, read as signed -1; pause is tag 1 and E8 03, which is 0x03E8 or
    // 1000.
    std::vector<std::uint8_t> file = {0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xE8, 0x03};
    const auto sound = sound_of(1999);
    file.insert(file.end(), sound.begin(), sound.end());
    // At 3 bytes a call, even the first 4-byte record has to be joined from two reads.
    RecordingReader reader(source_of(file));
    VelpRecord record;
    ASSERT_EQ(reader.next(record), RecordingReader::Result::record);
    EXPECT_EQ(record.kind, VelpRecord::Kind::speed);
    EXPECT_EQ(record.speed_number, -1);
    ASSERT_EQ(reader.next(record), RecordingReader::Result::record);
    EXPECT_EQ(record.kind, VelpRecord::Kind::pause);
    EXPECT_EQ(record.pause_ms, 1000);
    ASSERT_EQ(reader.next(record), RecordingReader::Result::record);
    EXPECT_EQ(record.kind, VelpRecord::Kind::sound);
    EXPECT_EQ(record.samples.size(), 1999u);
    EXPECT_EQ(reader.next(record), RecordingReader::Result::end);
}

TEST(RecordingReader, ADamagedFileGivesTheRecordsStartAndTheReason) {
    using Fault = RecordingReader::Fault;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> after_one_speed; // follows a whole 4-byte speed record
        Fault fault;
        const char* reason;
    };
    std::vector<std::uint8_t> short_sound = sound_of(300);
    // The count still says 300, but 198 bytes follow it.
    short_sound.resize(200);
    // The last bytes of some cases also run out early: 0x7FFF has one byte after it and 0xFFFF
    // none, yet the first word decides the fault, not the missing bytes.
    const Case cases[] = {
        {"a lone byte", {0x00}, Fault::cut_off, "the file ends inside a record"},
        {"a pause without its value",
         {0x01, 0x00, 0x10},
         Fault::cut_off,
         "the file ends inside a record"},
        {"a sound cut short", short_sound, Fault::cut_off, "the file ends inside a record"},
        {"a count of 2000", sound_of(2000), Fault::sound_too_long,
         "a sound record longer than 1,999 bytes"},
        {"a count of 0x7FFF",
         {0xFF, 0x7F, 0x00},
         Fault::sound_too_long,
         "a sound record longer than 1,999 bytes"},
        {"a first word of 0x8000",
         {0x00, 0x80, 0x00, 0x00},
         Fault::unknown_tag,
         "an unknown record tag"},
        {"a first word of 0xFFFF", {0xFF, 0xFF}, Fault::unknown_tag, "an unknown record tag"},
    };
    for (const Case& c : cases) {
        // The zero fill supplies the speed tag and the high byte of its value.
        std::vector<std::uint8_t> file(4 + c.after_one_speed.size()); // speed 5 first
        file[2] = 0x05;
        std::copy(c.after_one_speed.begin(), c.after_one_speed.end(), file.begin() + 4);
        RecordingReader reader(source_of(file));
        VelpRecord record;
        ASSERT_EQ(reader.next(record), RecordingReader::Result::record) << c.what;
        EXPECT_EQ(reader.next(record), RecordingReader::Result::fault) << c.what;
        // The offset is where the bad record starts, not where reading stopped: the short sound's
        // file runs to byte 204.
        EXPECT_EQ(reader.fault_offset(), 4u) << c.what;
        EXPECT_EQ(reader.fault(), c.fault) << c.what;
        EXPECT_STREQ(RecordingReader::describe(reader.fault()), c.reason) << c.what;
    }
}

TEST(RecordingReader, AReadErrorIsNotTakenForTheEnd) {
    const std::vector<std::uint8_t> file = {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00};
    // The error falls exactly between two records, where a return of 0 would have been a proper
    // end.
    RecordingReader reader(source_of(file, 4, 4));
    VelpRecord record;
    ASSERT_EQ(reader.next(record), RecordingReader::Result::record);
    EXPECT_EQ(reader.next(record), RecordingReader::Result::fault);
    EXPECT_EQ(reader.fault(), RecordingReader::Fault::read_error);
}

TEST(RecordingReader, AsksTheSourceInBlocksNotRecordByRecord) {
    // 100,000 speed records, 400,000 bytes: the whole file in a few blocks, its end once.
    const std::vector<std::uint8_t> file(400'000, 0x00);
    int calls = 0;
    // The chunk is the whole file, so the size the reader asks for decides how many calls there
    // are.
    ByteSource counted = [inner = source_of(file, file.size()), &calls](std::uint8_t* buffer,
                                                                        std::uint32_t bytes) {
        ++calls;
        return inner(buffer, bytes);
    };
    RecordingReader reader(counted);
    VelpRecord record;
    int records = 0;
    while (reader.next(record) == RecordingReader::Result::record) ++records;
    EXPECT_EQ(records, 100'000);
    // The loop stops on a fault as well as at the end; this tells which it was.
    EXPECT_EQ(reader.fault(), RecordingReader::Fault::none);
    // The division rounds down, so the 2 are the last, partial block and the read that returns 0.
    // Blocks of 65,536 bytes, for example, would take 6 full reads, one of 6,784 bytes and one of
    // 0: 8 calls.
    EXPECT_EQ(calls, static_cast<int>(file.size() / RecordingReader::read_block_bytes) + 2);
}

} // namespace
