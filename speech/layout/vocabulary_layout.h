// The recorded vocabulary's layout: how many words, how the packed store is laid out, and the
// places that the layout fixes. murml's tables (made from data/), the voice builder that makes
// data/, murml-pack and the recording file's readers all take their sizes from here.
#pragma once

#include <cstdint>

#include "recording_format.h"

constexpr int recorded_words = 105;
constexpr int sample_store_bytes = 54'310;
// An item played at once: a word, a sound file or a sound record holds fewer bytes.
constexpr int packed_buffer_bytes = sound_record_limit;
constexpr int bit_buffer_samples = 8 * packed_buffer_bytes;

// The speed-7 rate at which the words were recorded: the timer's input clock over the
// regular divisor of 128.
constexpr double regular_speaker_rate_hz = 1'193'182.0 / 128.0;

// The shortest and the longest word of the store ("it" and "tin").
constexpr int shortest_word_bytes = 127;
constexpr int longest_word_bytes = 1'362;

// Words whose place the layout fixes (bytes start .. end of the store, inclusive); the words
// between two of them share the bytes between.
struct FixedWord {
    int index;
    const char* name;
    int start;
    int end;
};
constexpr FixedWord fixed_words[] = {
    {0, "oh", 0, 379},            // the first
    {1, "1", 380, 873},           //
    {32, "tin", 18'484, 19'845},  // the longest
    {67, "it", 35'404, 35'530},   // the shortest
    {80, "oops", 42'123, 42'624}, // what murml says when it cannot speak
    {104, "you", 53'825, 54'309}, // the last
};

static_assert(fixed_words[5].end == sample_store_bytes - 1, "the last word ends the store");
static_assert(fixed_words[2].end - fixed_words[2].start + 1 == longest_word_bytes);
static_assert(fixed_words[3].end - fixed_words[3].start + 1 == shortest_word_bytes);
static_assert(longest_word_bytes < packed_buffer_bytes, "every word fits the player's buffer");
