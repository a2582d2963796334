// The sound-file path with any file: the input is written to a file and played, once plainly
// and once while recording, whose record must hold what was played.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_engine.h"
#include "recording.h"
#include "sound_file.h"
#include "vocabulary.h"

namespace {

constexpr char sound_name[] = "sound";

std::uint16_t word_at(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(sound_name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const std::int16_t recording : {std::int16_t{0}, std::int16_t{1}}) {
        fuzz_engine_power_on(CpuClass::host);
        recording_on = recording;
        play_sound_file(sound_name);
        fuzz_engine_power_off();
    }

    // One sound record: the file itself, or "oops" for one of 2,000 bytes or more.
    const std::string record = fuzz_recording();
    if (size == 0) {
        fuzz_check(record.empty(), "an empty sound file left a record");
        return 0;
    }
    fuzz_check(record.size() >= 2, "a sound file left no record");
    const std::uint16_t count = word_at(record, 0);
    fuzz_check(record.size() == 2u + count, "the record's count is not its length");
    if (size >= static_cast<std::size_t>(packed_buffer_bytes)) {
        const std::size_t oops_bytes = std::size_t{word_end[word_oops]} - word_start[word_oops] + 1;
        fuzz_check(count == oops_bytes, "a long sound file is not recorded as \"oops\"");
    } else if (size == 1) {
        fuzz_check(count == 2 && record[2] == static_cast<char>(data[0]),
                   "a 1-byte sound file is not recorded as 2 bytes");
    } else {
        fuzz_check(count == size &&
                       record.compare(2, size, reinterpret_cast<const char*>(data), size) == 0,
                   "the record is not the sound file's bytes");
    }
    return 0;
}
