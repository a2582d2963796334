#include "recording.h"

#include <cstring>

#include "interpreter.h"
#include "pc.h"
#include "vocabulary.h"

std::int16_t recording_on = 0;

namespace {

void put_word(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void append_record(const std::uint8_t* record, std::uint32_t bytes) {
    const FileHandle file = file_open_append(recording_file_name);
    if (file == no_file) return;
    file_append_whole(file, record, bytes);
    file_close(file);
}

} // namespace

void record_speed(std::int16_t speed) {
    std::uint8_t record[4];
    put_word(record, 0);
    put_word(record + 2, static_cast<std::uint16_t>(speed));
    append_record(record, sizeof record);
}

void record_pause(std::uint16_t pause_ms) {
    std::uint8_t record[4];
    put_word(record, 1);
    put_word(record + 2, pause_ms);
    append_record(record, sizeof record);
}

void record_sound() {
    const std::uint16_t n = static_cast<std::uint16_t>(sample_count / 8);
    if (n == 0) return;
    static std::uint8_t record[2 + packed_buffer_bytes];
    std::memcpy(record + 2, packed_buffer, n);
    std::uint16_t recorded = n;
    if (n == 1) {
        record[3] = (packed_buffer[0] & 0x01) != 0 ? 0xFF : 0x00;
        recorded = 2;
    }
    put_word(record, recorded);
    append_record(record, 2u + recorded);
}

void save_sentence(const char* sentence) {
    recording_on = 1;
    speak_sentence(sentence);
    recording_on = 0;
}
