/*
 * Cuts a sentence into tokens and carries each out by its first match: recorded word, clock word,
 * speed prefix, pause prefix, then sound file. A speed token changes voice_speed and timing_value,
 * which outlast the sentence, so it governs what is played after it. While recording_on is 1,
 * speed and pause tokens are also recorded here.
 */
#include "interpreter.h"

#include <cstring>

#include "announce.h"
#include "pc.h"
#include "recording.h"
#include "sound_file.h"
#include "startup.h"
#include "vocabulary.h"

std::int16_t voice_speed = regular_speed;
std::uint16_t timing_value = 128;

namespace {

constexpr char delimiters[] = " ,.!?";

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal, ignoring the case of the ASCII letters only.
bool same_text(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower_ascii(*a) != lower_ascii(*b)) return false;
    }
    return *a == *b;
}

// `text` begins with `prefix`, ignoring the case of the ASCII letters.
bool begins_with(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || lower_ascii(*text) != lower_ascii(*prefix)) return false;
    }
    return true;
}

int find_word(const char* token) {
    if (*token == '\0') return -1;
    for (int index = 0; index < recorded_words; ++index) {
        if (same_text(token, word_table[index].text)) return index;
    }
    return -1;
}

} // namespace

std::uint16_t read_number(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    // A minus sign wraps: -1 gives 65,535, which a cast to int16_t turns back into -1.
    return negative ? static_cast<std::uint16_t>(0u - value) : value;
}

// A larger value lengthens each sample: speed 20 gives 8 * 20 + 72 = 232, or 2 * 20 + 1 = 41.
std::uint16_t timing_for_speed(std::int16_t speed) {
    return cpu_is_at == 1 ? static_cast<std::uint16_t>(8 * speed + 72)
                          : static_cast<std::uint16_t>(2 * speed + 1);
}

void set_speed(std::int16_t speed) {
    // Compared unsigned, so that one test also catches negatives: -1 becomes 65,535, above 20.
    if (static_cast<std::uint16_t>(speed) > static_cast<std::uint16_t>(slowest_speed))
        speed = regular_speed;
    voice_speed = speed;
    timing_value = timing_for_speed(speed);
}

void speak_token(const char* token) {
    if (const int index = find_word(token); index >= 0) {
        play_word(static_cast<std::uint16_t>(index));
        return;
    }
    if (same_text(token, word_table[word_time].text)) {
        announce_time();
        return;
    }
    if (begins_with(token, "sp")) {
        auto speed = static_cast<std::int16_t>(read_number(token + 2));
        // A bare "sp" reads as 0, which would mean the fastest speed.
        if (same_text(token, "sp")) speed = regular_speed;
        set_speed(speed);
        if (recording_on == 1) record_speed(speed);
        return;
    }
    if (begins_with(token, "del")) {
        const std::uint16_t n = read_number(token + 3);
        std::uint16_t pause_ms = n > 100 ? 100 : static_cast<std::uint16_t>(n * 100);
        if (same_text(token, "del")) pause_ms = 500;
        wait_ms_or_key(pause_ms);
        if (recording_on == 1) record_pause(pause_ms);
        return;
    }
    play_sound_file(token);
}

// Must keep to the tests of speak_token: a command added there needs its exclusion here.
bool names_sound_file(const char* token) {
    return find_word(token) < 0 && !same_text(token, word_table[word_time].text) &&
           !begins_with(token, "sp") && !begins_with(token, "del");
}

void speak_sentence(const char* sentence) {
    // The one byte beyond what strncpy may fill stays zero, so a sentence cut at 81 characters is
    // still terminated.
    char copy[sentence_chars + 1] = {};
    std::strncpy(copy, sentence, sentence_chars);
    char* next = copy;
    for (;;) {
        next += std::strspn(next, delimiters);
        if (*next == '\0') return;
        char* token = next;
        next += std::strcspn(next, delimiters);
        // Noted before the delimiter is overwritten: after the final token, stepping past the zero
        // would leave the text.
        const bool last = *next == '\0';
        *next = '\0';
        speak_token(token);
        if (last) return;
        ++next;
    }
}

void wait_ms_or_key(std::uint32_t milliseconds) {
    const std::uint32_t deadline = millisecond_clock() + milliseconds;
    for (;;) {
        // Tested before the key, so a wait of 0 returns without looking for one.
        if (millisecond_clock() >= deadline) return;
        if (dos_key_waiting()) return;
        halt();
    }
}
