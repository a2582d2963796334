/*
 * Plays a vocabulary word in stages: its packed bytes are copied to packed_buffer, spread to one
 * sample a byte in bit_buffer, and handed to play_bits. The buffers and the three atomics are
 * shared, so they describe a single item at a time. Whoever calls play_packed must have filled
 * packed_buffer first.
 */
#include "vocabulary.h"

#include <cstring>

#include "interpreter.h"
#include "output.h"
#include "recording.h"

// ORDER VOCABULARY
const TextLine word_table[recorded_words + 2] = {
    {"oh"},   {"1"},      {"2"},     {"3"},     {"4"},      {"5"},     {"6"},     {"7"},
    {"8"},    {"9"},      {"10"},    {"11"},    {"12"},     {"13"},    {"14"},    {"15"},
    {"16"},   {"17"},     {"18"},    {"19"},    {"20"},     {"30"},    {"40"},    {"50"},
    {"60"},   {"70"},     {"80"},    {"90"},    {"100"},    {"1000"},  {"am"},    {"pm"},
    {"tin"},  {"a"},      {"about"}, {"after"}, {"and"},    {"any"},   {"are"},   {"as"},
    {"at"},   {"away"},   {"back"},  {"be"},    {"buy"},    {"come"},  {"murm"},  {"do"},
    {"down"}, {"eheheh"}, {"enter"}, {"ever"},  {"go"},     {"good"},  {"haha"},  {"have"},
    {"he"},   {"hello"},  {"help"},  {"hey"},   {"his"},    {"hit"},   {"hmmm"},  {"i"},
    {"if"},   {"in"},     {"is"},    {"it"},    {"key"},    {"left"},  {"maybe"}, {"me"},
    {"my"},   {"never"},  {"no"},    {"not"},   {"now"},    {"of"},    {"ok"},    {"on"},
    {"oops"}, {"or"},     {"out"},   {"quiet"}, {"repeat"}, {"right"}, {"say"},   {"so"},
    {"talk"}, {"that"},   {"the"},   {"there"}, {"this"},   {"touch"}, {"up"},    {"was"},
    {"we"},   {"were"},   {"what"},  {"who"},   {"will"},   {"with"},  {"wrong"}, {"yes"},
    {"you"},  {"time"},   {""},
};

std::uint8_t packed_buffer[packed_buffer_bytes];
std::uint8_t bit_buffer[bit_buffer_samples];
std::atomic<std::uint16_t> sample_count{0};
std::atomic<std::int16_t> play_busy{0};
std::atomic<std::int16_t> play_index{0};

void play_word(std::uint16_t index) {
    // Index 105, "time", has a name in word_table but no recording, so it ends here too.
    if (index >= recorded_words) {
        speak_token("oops");
        return;
    }
    const std::uint16_t start = word_start[index];
    // word_end is inclusive, hence the + 1: a word at bytes 100 to 149 has 50 bytes, which become
    // 400 samples.
    const auto byte_count = static_cast<std::uint16_t>(word_end[index] - start + 1);
    std::memcpy(packed_buffer, sample_store + start, byte_count);
    play_packed(byte_count);
}

void play_packed(std::uint16_t byte_count) {
    // Set before expand_bits, which takes its length from it. It has 16 bits, so byte_count must
    // stay below 8,192.
    sample_count = static_cast<std::uint16_t>(byte_count * 8);
    play_busy = 1;
    play_index = 0;
    expand_bits();
    play_bits();
}

void expand_bits() {
    if (recording_on == 1) record_sound();
    const std::uint16_t count = sample_count;
    // The mask moves in step with i / 8, back to bit 7 after bit 0: 0xA0 unpacks to 0x02, 0x00,
    // 0x02, then five times 0x00.
    std::uint8_t mask = 0x80;
    for (std::uint16_t i = 0; i < count; ++i) {
        bit_buffer[i] = (packed_buffer[i / 8] & mask) != 0 ? 0x02 : 0x00;
        mask = mask == 0x01 ? 0x80 : static_cast<std::uint8_t>(mask >> 1);
    }
}
