/*
 * Loads a whole file into packed_buffer and hands it to play_packed, closing the handle before
 * anything is spoken, "oops" included.
 */
#include "sound_file.h"

#include "interpreter.h"
#include "pc.h"
#include "vocabulary.h"

void play_sound_file(const char* name) {
    const FileHandle file = file_open_read(name);
    if (file == no_file) {
        speak_token("oops");
        return;
    }
    const std::int64_t length = file_length(file);
    if (length < 0 || length >= packed_buffer_bytes) {
        file_close(file);
        speak_token("oops");
        return;
    }
    const std::int64_t read = file_read(file, packed_buffer, static_cast<std::uint32_t>(length));
    file_close(file);
    // A file that shrank after its length was taken gives a short read, which is not played.
    if (read != length) {
        speak_token("oops");
        return;
    }
    play_packed(static_cast<std::uint16_t>(length));
}
