// The recorded vocabulary that data/ provides: its layout, and that each word is a recording
// murml can play.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "recording.h"
#include "vocabulary.h"

namespace {

int word_bytes(int index) {
    return word_end[index] - word_start[index] + 1;
}

TEST(VocabularyLayout, WordsLieBackToBackAndFillTheStore) {
    EXPECT_EQ(word_start[0], 0);
    for (int i = 1; i < recorded_words; ++i)
        EXPECT_EQ(word_start[i], word_end[i - 1] + 1) << "word " << i << " " << word_table[i].text;
    EXPECT_EQ(word_end[recorded_words - 1], sample_store_bytes - 1);
    long samples = 0;
    for (int i = 0; i < recorded_words; ++i) samples += 8L * word_bytes(i);
    EXPECT_EQ(samples, 434'480);
}

TEST(VocabularyLayout, TellingRowsHaveTheirPlaces) {
    struct Row {
        int index;
        const char* name;
        int start;
        int end;
    };
    const Row rows[] = {
        {0, "oh", 0, 379},          {1, "1", 380, 873},           {32, "tin", 18'484, 19'845},
        {67, "it", 35'404, 35'530}, {80, "oops", 42'123, 42'624}, {104, "you", 53'825, 54'309},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(word_table[row.index].text, row.name);
        EXPECT_EQ(word_start[row.index], row.start) << row.name;
        EXPECT_EQ(word_end[row.index], row.end) << row.name;
    }
}

TEST(VocabularyLayout, TinIsTheLongestAndItTheShortestWord) {
    for (int i = 0; i < recorded_words; ++i) {
        if (i == 32 || i == 67) continue;
        EXPECT_LT(word_bytes(i), word_bytes(32)) << word_table[i].text;
        EXPECT_GT(word_bytes(i), word_bytes(67)) << word_table[i].text;
    }
    EXPECT_EQ(word_bytes(32), 1'362);
    EXPECT_EQ(word_bytes(67), 127);
}

// A recording moves the speaker like speech: the level changes often, but far less often than
// at every sample (which would be noise at half the sample rate), and it is not stuck.
TEST(VocabularyLayout, EveryWordSoundsLikeSpeechNotNoiseOrSilence) {
    for (int i = 0; i < recorded_words; ++i) {
        int changes = 0;
        int previous = sample_store[word_start[i]] >> 7;
        for (int byte = word_start[i]; byte <= word_end[i]; ++byte)
            for (int bit = 7; bit >= 0; --bit) {
                const int level = (sample_store[byte] >> bit) & 1;
                changes += level != previous;
                previous = level;
            }
        const double rate = changes / (8.0 * word_bytes(i));
        EXPECT_GT(rate, 0.03) << word_table[i].text;
        EXPECT_LT(rate, 0.6) << word_table[i].text;
    }
}

// The first and the last word of the store, unpacked the way they are played: bit 7 of each
// byte is its earliest sample, and the last sample of "you" is bit 0 of the store's last byte.
TEST(VocabularyLayout, ExpandBitsUnpacksTheStoresFirstAndLastBytes) {
    recording_on = 0;
    for (const int index : {0, recorded_words - 1}) {
        const int bytes = word_bytes(index);
        std::memcpy(packed_buffer, sample_store + word_start[index],
                    static_cast<std::size_t>(bytes));
        sample_count = static_cast<std::uint16_t>(bytes * 8);
        expand_bits();
        for (const int byte : {0, 1, bytes - 2, bytes - 1}) {
            const std::uint8_t stored = sample_store[word_start[index] + byte];
            for (int bit = 0; bit < 8; ++bit) {
                const std::uint8_t expected = (stored & (0x80 >> bit)) != 0 ? 0x02 : 0x00;
                EXPECT_EQ(bit_buffer[byte * 8 + bit], expected)
                    << word_table[index].text << " byte " << byte << " sample " << bit;
            }
        }
    }
    EXPECT_EQ(bit_buffer[8 * word_bytes(recorded_words - 1) - 1],
              (sample_store[sample_store_bytes - 1] & 0x01) != 0 ? 0x02 : 0x00);
}

} // namespace
