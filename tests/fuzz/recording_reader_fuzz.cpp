// velp's record reader over any file, read in pieces of any size, with a read error at any
// point.
//
// The first byte gives the largest piece that one read returns (1-128); the second, when it
// is not 0xFF, the offset (times 16) at which reading fails. The rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "recording_reader.h"

namespace {

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = data[0] % 128u + 1;
    const std::size_t fail_at = data[1] == 0xFF ? SIZE_MAX : std::size_t{data[1]} * 16;
    const std::uint8_t* file = data + 2;
    const std::size_t file_size = size - 2;

    std::size_t at = 0;
    bool failed = false;
    RecordingReader reader([&](std::uint8_t* buffer, std::uint32_t bytes) -> std::int64_t {
        if (at >= fail_at) {
            failed = true;
            return -1;
        }
        const std::size_t n = std::min({static_cast<std::size_t>(bytes), piece, file_size - at});
        std::copy_n(file + at, n, buffer);
        at += n;
        return static_cast<std::int64_t>(n);
    });

    std::size_t record_bytes = 0;
    VelpRecord record;
    for (;;) {
        const RecordingReader::Result result = reader.next(record);
        if (result == RecordingReader::Result::end) {
            check(record_bytes == file_size, "the end came before the file's end");
            check(!failed, "a read error was taken for the end");
            return 0;
        }
        if (result == RecordingReader::Result::fault) {
            check(reader.fault_offset() == record_bytes, "the fault is not where its record began");
            return 0;
        }
        switch (record.kind) {
        case VelpRecord::Kind::speed:
        case VelpRecord::Kind::pause:
            record_bytes += 4;
            break;
        case VelpRecord::Kind::sound:
            check(record.samples.size() >= 2 && record.samples.size() < sound_record_limit,
                  "a sound record's count out of range");
            check(std::equal(record.samples.begin(), record.samples.end(), file + record_bytes + 2),
                  "a sound record's samples are not the file's bytes");
            record_bytes += 2 + record.samples.size();
            break;
        }
        check(record_bytes <= file_size, "a record reaches past the file's end");
    }
}
