// The fixed vocabulary, its packed 1-bit recordings, and the one path by which any sound
// reaches the speaker: packed bytes -> packed_buffer -> bit_buffer -> the output step.
#pragma once

#include <atomic>
#include <cstdint>

#include "text_line.h"
#include "vocabulary_layout.h"

constexpr std::uint16_t word_oh = 0;
constexpr std::uint16_t word_am = 30;
constexpr std::uint16_t word_pm = 31;
constexpr std::uint16_t word_oops = 80;
constexpr std::uint16_t word_time = 105; // has no recording: the clock word

// ORDER VOCABULARY: the names of the recordings, in the order they lie in sample_store,
// then "time" and the empty record.
extern const TextLine word_table[recorded_words + 2];

// Word i is bytes word_start[i] .. word_end[i] of the store, inclusive; the words lie back to
// back. Each byte packs 8 samples, the earliest in bit 7.
extern const std::uint8_t sample_store[sample_store_bytes];
extern const std::uint16_t word_start[recorded_words];
extern const std::uint16_t word_end[recorded_words];

// The item about to be played, packed.
extern std::uint8_t packed_buffer[packed_buffer_bytes];
// The same item one sample a byte: 0x02 (the speaker's data bit) for a 1, 0x00 for a 0.
extern std::uint8_t bit_buffer[bit_buffer_samples];

// Shared with the timer interrupt handler that sends the samples.
extern std::atomic<std::uint16_t> sample_count; // samples of the current item
extern std::atomic<std::int16_t> play_busy;     // 1 until every sample has been sent
extern std::atomic<std::int16_t> play_index;    // the next sample to send

// Plays word `index` (0..104) to its end; any higher index says "oops".
void play_word(std::uint16_t index);
// Plays the `byte_count` bytes at the start of packed_buffer to their end.
void play_packed(std::uint16_t byte_count);
// Unpacks sample_count samples of packed_buffer into bit_buffer, recording the item first
// while recording is on.
void expand_bits();
