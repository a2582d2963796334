// Reads a recording file record by record, trusting nothing in it: every count is checked
// against what is left of the file before a byte of the record is used.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "recording_format.h"

struct VelpRecord {
    enum class Kind { speed, pause, sound } kind = Kind::sound;
    std::int16_t speed_number = 0;
    std::uint16_t pause_ms = 0;
    std::vector<std::uint8_t> samples;
};

// Reads up to `bytes` bytes into `buffer` and returns how many came (0 at the end), -1 on a
// read error.
using ByteSource = std::function<std::int64_t(std::uint8_t* buffer, std::uint32_t bytes)>;

// The source is read in blocks of read_block_bytes, whatever the records' sizes: a file of
// millions of 4-byte records costs a read for every 16,384 of them, not two for each.
class RecordingReader {
  public:
    static constexpr std::uint32_t read_block_bytes = 65'536;

    explicit RecordingReader(ByteSource source) : source_(std::move(source)) {}

    enum class Result { record, end, fault };
    // The next record; `fault` for a record cut off, a count out of range or a read error,
    // at fault_offset(), for the reason fault().
    Result next(VelpRecord& record);
    std::uint64_t fault_offset() const { return record_start_; }

    enum class Fault {
        none,
        cut_off,        // the file ends inside a record
        sound_too_long, // a first word of 2,000 to 0x7FFF
        unknown_tag,    // a first word of 0x8000 or more
        read_error,
    };
    Fault fault() const { return fault_; }
    // The reason in words, as velp says it.
    static const char* describe(Fault fault);

  private:
    bool read_exactly(std::uint8_t* buffer, std::uint32_t bytes, bool& at_end);
    Result fail(Fault fault) {
        fault_ = fault;
        return Result::fault;
    }

    ByteSource source_;
    std::vector<std::uint8_t> block_; // what the source gave last
    std::size_t block_used_ = 0;      // how much of it the records have taken
    bool source_ended_ = false;       // the source gave 0 or -1: it is not asked again
    std::uint64_t offset_ = 0;
    std::uint64_t record_start_ = 0;
    Fault fault_ = Fault::none;
    bool read_failed_ = false;
};
