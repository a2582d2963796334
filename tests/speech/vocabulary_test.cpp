/*
 * Checks how packed one-bit samples are unpacked, how the word table is laid out, and what playing
 * a word leaves in the packed buffer, on the speaker port and in the recording. The plain tests
 * work on the engine's tables and buffers directly, while the Vocabulary tests run on the
 * EngineTest fixture. Input and results pass through the engine's globals, so a test sets or
 * clears those its checks depend on first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board_log.h"
#include "engine_fixture.h"
#include "interpreter.h"
#include "spoken.h"
#include "testing.h"
#include "vocabulary.h"

using namespace platform;
using namespace platform::board;

namespace {

class Vocabulary : public EngineTest {};

TEST(ExpandBits, UnpacksMostSignificantBitFirst) {
    struct Case {
        std::uint8_t packed;
        std::uint8_t samples[8];
    };
    // A set bit becomes the sample 2 and a clear bit 0: 0xA5 is 10100101, which gives 2, 0, 2, 0,
    // 0, 2, 0, 2.
    const Case cases[] = {{0x80, {2, 0, 0, 0, 0, 0, 0, 0}},
                          {0x01, {0, 0, 0, 0, 0, 0, 0, 2}},
                          {0xA5, {2, 0, 2, 0, 0, 2, 0, 2}},
                          {0xFF, {2, 2, 2, 2, 2, 2, 2, 2}}};
    for (const Case& c : cases) {
        packed_buffer[0] = c.packed;
        packed_buffer[1] = 0x80; // the mask starts again at bit 7 for the next byte
        // The count is in samples, so the two packed bytes make 16.
        sample_count = 16;
        expand_bits();
        EXPECT_EQ(std::memcmp(bit_buffer, c.samples, 8), 0) << int(c.packed);
        EXPECT_EQ(bit_buffer[8], 2);
        EXPECT_EQ(bit_buffer[9], 0);
    }
}

TEST(WordTable, ListsTheRecordingsThenTimeThenTheEnd) {
    EXPECT_STREQ(word_table[0].text, "oh");
    EXPECT_STREQ(word_table[32].text, "tin");
    EXPECT_STREQ(word_table[46].text, "murm");
    EXPECT_STREQ(word_table[67].text, "it");
    EXPECT_STREQ(word_table[80].text, "oops");
    EXPECT_STREQ(word_table[104].text, "you");
    EXPECT_STREQ(word_table[105].text, "time");
    EXPECT_EQ(word_table[106].text[0], '\0');
}

TEST_F(Vocabulary, PlayWordCopiesTheWholeWordAndSendsEightSamplesAByte) {
    struct Case {
        std::uint16_t word;
        std::uint16_t bytes;
    };
    for (const Case& c : {Case{67, 127}, Case{32, 1362}, Case{0, 380}, Case{104, 485}}) {
        // The filler shows an overrun: the byte just after the word must still be 0xEE.
        std::memset(packed_buffer, 0xEE, sizeof packed_buffer);
        play_word(c.word);
        EXPECT_EQ(sample_count.load(), c.bytes * 8u);
        EXPECT_EQ(std::memcmp(packed_buffer, sample_store + word_start[c.word], c.bytes), 0);
        EXPECT_EQ(packed_buffer[c.bytes], 0xEE) << "copied past the word's end";
    }
}

TEST_F(Vocabulary, IndexesPastTheVocabularySayOops) {
    // 105 is "time", listed after the last recording, 106 is the entry that ends the table, and
    // 65535 is the largest index the type holds; word 80 is "oops".
    for (std::uint16_t index : {std::uint16_t{105}, std::uint16_t{106}, std::uint16_t{65535}}) {
        EXPECT_EQ(recorded_while([&] { play_word(index); }), std::vector<Record>{word_record(80)})
            << index;
    }
}

TEST_F(Vocabulary, EachWordStartsWithAFreshPlaybackState) {
    play_word(5);
    // Word 67 has 127 bytes, or 1016 samples, so an index of 999 carried over into it would make
    // the count below fall short.
    play_index = 999;
    play_busy = 0;
    // Drops the writes of word 5, which would otherwise be counted with those of word 67.
    clear_port_log();
    play_word(67);
    std::size_t sent = 0;
    for (const PortWrite& w : port_log()) sent += w.port == 0x61;
    EXPECT_EQ(sent, 1016u);
    EXPECT_EQ(play_busy.load(), 0);
}

} // namespace
