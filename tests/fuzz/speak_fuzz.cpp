/*
 * Prepares and checks one fuzz input. The first byte is a set of flags for begin_speaking, and
 * end_speaking must get the same byte to know whether a recording is due; the bytes after it
 * become the text. A recording is read back through RecordingReader until its end, and a fault
 * aborts the run.
 */
#include "speak_fuzz.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fuzz_engine.h"
#include "recording.h"
#include "recording_reader.h"

namespace {

// What murml records, velp must read back to its end without damage.
void check_recording_reads_whole() {
    const std::string bytes = fuzz_recording();
    std::size_t at = 0;
    RecordingReader reader([&](std::uint8_t* buffer, std::uint32_t wanted) -> std::int64_t {
        // At the end of the bytes n is 0, which tells the reader that the file is over.
        const std::size_t n = std::min<std::size_t>(wanted, bytes.size() - at);
        bytes.copy(reinterpret_cast<char*>(buffer), n, at);
        at += n;
        return static_cast<std::int64_t>(n);
    });
    VelpRecord record;
    for (;;) {
        const RecordingReader::Result result = reader.next(record);
        fuzz_check(result != RecordingReader::Result::fault,
                   "the recording file does not read back as whole records");
        if (result == RecordingReader::Result::end) return;
    }
}

void write_file(const char* name, std::size_t bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    // A fixed pattern, the same in every run: the bytes start 11, 48, 85 and wrap modulo 256.
    for (std::size_t i = 0; i < bytes; ++i) file.put(static_cast<char>(i * 37 + 11));
}

} // namespace

void make_sound_files() {
    write_file("snd", 100);
    write_file("edge", 1'999);
    write_file("long", 2'000);
    write_file("one", 1);
    write_file("empty", 0);
    std::filesystem::create_directory("folder");
}

std::string text_of(const std::uint8_t* data, std::size_t size, std::size_t max_chars) {
    std::string text;
    // Starts at 1 to skip the flags byte, so a 1-byte input gives "". The bytes 03 'a' '/' 'b' 00
    // 'c' give "a_b".
    for (std::size_t i = 1; i < size && data[i] != 0 && text.size() < max_chars; ++i)
        text.push_back(data[i] == '/' ? '_' : static_cast<char>(data[i]));
    return text;
}

void begin_speaking(std::uint8_t flags) {
    fuzz_engine_power_on((flags & 2) != 0 ? CpuClass::i8088 : CpuClass::host);
    // Must follow the power-on, which turns recording off.
    recording_on = static_cast<std::int16_t>(flags & 1);
}

void end_speaking(std::uint8_t flags) {
    fuzz_engine_power_off();
    if ((flags & 1) != 0) check_recording_reads_whole();
}
