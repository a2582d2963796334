// The token interpreter: everything the program says goes through speak_token.
#pragma once

#include <cstdint>

extern std::int16_t voice_speed;   // 0 fastest, 7 regular, 20 slowest
extern std::uint16_t timing_value; // timer divisor (80286 on) or delay-loop count (8088)

constexpr std::int16_t regular_speed = 7;
constexpr std::int16_t slowest_speed = 20;
constexpr int sentence_chars = 81;

// Carries out one token completely: a vocabulary word, "time", a speed command "sp<n>", a
// pause command "del<n>", or else the name of a sound file ("oops" when it cannot be played).
void speak_token(const char* token);
// True for a token that speak_token takes for the name of a sound file: no vocabulary word,
// not "time", and no speed or pause command.
bool names_sound_file(const char* token);
// Speaks the tokens of a sentence, split at runs of " ,.!?". Leaves the sentence unchanged.
void speak_sentence(const char* sentence);
// Sets voice_speed and timing_value; a speed outside 0..20 means the regular speed.
void set_speed(std::int16_t speed);
// Waits until `milliseconds` have passed or a key is waiting; the key stays waiting.
void wait_ms_or_key(std::uint32_t milliseconds);

// The decimal number at `text`: leading spaces and tabs, an optional sign, digits up to the
// first non-digit; no digits give 0; the value wraps modulo 65,536.
std::uint16_t read_number(const char* text);
// The timing value that `speed` (0..20) calls for on this processor class.
std::uint16_t timing_for_speed(std::int16_t speed);
