// Recording what is spoken: while recording_on is 1 every element the engine speaks is
// appended to the file "test" as one record, in the layout of recording_format.h.
#pragma once

#include <cstdint>
#include <string>

#include "recording_format.h"

extern std::int16_t recording_on;

// The hooks, called only while recording_on is 1. Each opens the file, appends its record
// whole (or not at all) and closes it; a file that will not open loses that record only.
// Each record is appended in one write at the file's end, so that another program's append
// never splits it.
void record_speed(std::int16_t speed);
void record_pause(std::uint16_t pause_ms);
// The item in packed_buffer, sample_count / 8 bytes. A sound of 0 bytes gives no record; one
// of 1 byte is recorded as 2, its last sample held for the second, since a count of 0 or 1
// would read as a speed or a pause.
void record_sound();

// The save action: speaks `sentence` with recording on, so that its records are appended to
// "test" in the order spoken. The one writer of recording_on. The save holds "test" from its
// first record to its last: a save in another program waits, before its own first record,
// for it to end, so that two saves never mix their records. A "test" that is there but is no
// recording file (its records do not read to its end: a text, or one that ends inside a
// record) is not appended to, as one that cannot be opened: its records are counted lost.
void save_sentence(const char* sentence);

// The records that the saves of this run could not write, and the errno of the first. At
// the program's end, once the screen has been given back, one line on stderr tells them.
struct RecordingLosses {
    std::uint32_t records = 0;
    int first_errno = 0;
};
extern RecordingLosses recording_losses;

// The line that tells the losses ("" when none); tests reset them with recording_reset.
std::string recording_loss_notice();
void recording_reset();
