#include "recording.h"

#include <algorithm>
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
    // Only the first loss keeps its errno; later ones just raise the count. The static flag
    // outlives recording_reset, so a first loss after a reset does not register say_losses again.
    if (recording_losses.records++ == 0) {
        recording_losses.first_errno = error;
        static bool told_at_exit = false;
        if (!told_at_exit) std::atexit(say_losses);
        told_at_exit = true;
    }
}

// Stores the low byte first whatever the host's byte order: 0x07CF becomes CF 07.
void put_word(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The save in progress, and its hold on the file from its first record on.
bool saving = false;
FileHandle save_hold = no_file;
// Whether the file was found to be a recording file, once in a save; and if it was not, why
// (EBADMSG, or the errno of a read that failed).
bool save_checked = false;
int save_refusal = 0;

// 0 when the file's records read to its end as velp reads them (an empty file too), else
// EBADMSG, or the errno of a read that failed: a text, or a file that ends inside a record,
// whose reader would lose its way before what a save appends.
int whole_recording(const char* name) {
    const FileHandle file = file_open_read(name);
    if (file == no_file) return 0; // made by the append, or refused there
    static std::uint8_t block[4'096];
    std::uint8_t head[2] = {};
    std::uint32_t head_bytes = 0;
    std::uint32_t record_left = 0; // bytes of the record under way still to come
    int refusal = 0;
    for (;;) {
        const std::int64_t got = file_read(file, block, sizeof block);
        if (got < 0) refusal = errno != 0 ? errno : EIO;
        if (got <= 0) break;
        for (std::int64_t at = 0; at < got;) {
            if (record_left > 0) {
                const std::uint32_t taken =
                    static_cast<std::uint32_t>(std::min<std::int64_t>(record_left, got - at));
                record_left -= taken;
                at += taken;
                continue;
            }
            head[head_bytes++] = block[at++];
            if (head_bytes < 2) continue;
            head_bytes = 0;
            const std::uint16_t first = record_word(head);
            if (first == record_tag_speed || first == record_tag_pause) {
                record_left = tagged_record_bytes - 2;
            } else if (first < sound_record_limit) {
                record_left = first;
            } else {
                refusal = EBADMSG;
                break;
            }
        }
        if (refusal != 0) break;
    }
    file_close(file);
    if (refusal == 0 && (record_left > 0 || head_bytes > 0)) refusal = EBADMSG;
    return refusal;
}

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
    // Once a save may append, it looks first at what is there (behind the other program's
    // save it waited for, if any): a file that is no recording is not appended to.
    if (saving && !save_checked) {
        save_checked = true;
        save_refusal = whole_recording(recording_file_name);
    }
    if (saving && save_refusal != 0) {
        note_loss(save_refusal);
    } else if (!file_append_whole(file, record, bytes)) {
        note_loss(errno);
    }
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
        // The byte's last sample is its bit 0. For 0x35 that bit is 1, so the second byte is 0xFF
        // and the record reads 02 00 35 FF.
        record[3] = (packed_buffer[0] & 0x01) != 0 ? 0xFF : 0x00;
        recorded = sound_record_smallest;
    }
    put_word(record, recorded);
    append_record(record, 2u + recorded);
}

void save_sentence(const char* sentence) {
    saving = true;
    save_checked = false;
    save_refusal = 0;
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
    const char* reason = error == EINVAL    ? "not a regular file"
                         : error == ELOOP   ? "a symbolic link"
                         : error == EMLINK  ? "a hard link"
                         : error == EBADMSG ? "not a recording file"
                                            : std::strerror(error);
    return std::string("murml: could not save to ") + recording_file_name + ": " + reason + "; " +
           std::to_string(lost) + (lost == 1 ? " record" : " records") + " not saved\n";
}

void recording_reset() {
    recording_on = 0;
    recording_losses = {};
}
