#include "recording.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interpreter.h"
#include "pc.h"
#include "vocabulary.h"

std::int16_t recording_on = 0;
RecordingLosses recording_losses;

namespace {

void say_losses() {
    const std::string line = recording_loss_notice();
    if (!line.empty()) std::fputs(line.c_str(), stderr);
}

void note_loss(int error) {
    if (recording_losses.records++ == 0) {
        recording_losses.first_errno = error;
        static bool told_at_exit = false;
        if (!told_at_exit) std::atexit(say_losses);
        told_at_exit = true;
    }
}

void put_word(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The save in progress, and its hold on the file from its first record on.
bool saving = false;
FileHandle save_hold = no_file;

void append_record(const std::uint8_t* record, std::uint32_t bytes) {
    // Waits here, before the save's first record, while another program's save holds the
    // file. One that cannot be held is tried again at the next record; each record that
    // cannot be written is counted below.
    if (saving && save_hold == no_file) save_hold = file_open_held(recording_file_name);
    const FileHandle file = file_open_append(recording_file_name);
    if (file == no_file) {
        note_loss(errno);
        return;
    }
    if (!file_append_whole(file, record, bytes)) note_loss(errno);
    file_close(file);
}

} // namespace

void record_speed(std::int16_t speed) {
    std::uint8_t record[tagged_record_bytes];
    put_word(record, record_tag_speed);
    put_word(record + 2, static_cast<std::uint16_t>(speed));
    append_record(record, sizeof record);
}

void record_pause(std::uint16_t pause_ms) {
    std::uint8_t record[tagged_record_bytes];
    put_word(record, record_tag_pause);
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
        recorded = sound_record_smallest;
    }
    put_word(record, recorded);
    append_record(record, 2u + recorded);
}

void save_sentence(const char* sentence) {
    saving = true;
    recording_on = 1;
    speak_sentence(sentence);
    recording_on = 0;
    saving = false;
    if (save_hold != no_file) file_close(save_hold);
    save_hold = no_file;
}

std::string recording_loss_notice() {
    if (recording_losses.records == 0) return "";
    const int error = recording_losses.first_errno;
    const std::uint32_t lost = recording_losses.records;
    const char* reason = error == EINVAL  ? "not a regular file"
                         : error == ELOOP ? "a symbolic link"
                                          : std::strerror(error);
    return std::string("murml: could not save to ") + recording_file_name + ": " + reason + "; " +
           std::to_string(lost) + (lost == 1 ? " record" : " records") + " not saved\n";
}

void recording_reset() {
    recording_on = 0;
    recording_losses = {};
}
