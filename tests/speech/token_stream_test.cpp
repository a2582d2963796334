#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "pc.h"
#include "spoken.h"
#include "token_stream.h"
#include "vocabulary.h"

namespace {

class TokenStream : public EngineTest {};

const Record oops = word_record(word_oops);
const Record hello = word_record(57);
const Record there = word_record(91);

// What speaking `text` as a stream, read from a file, records.
std::vector<Record> recorded_from_stream(const std::string& text) {
    const TempDir input_dir;
    const std::filesystem::path input = input_dir.path() / "input";
    write_bytes(input, std::vector<std::uint8_t>(text.begin(), text.end()));
    return recorded_while([&input] {
        const FileHandle file = file_open_read(input.c_str());
        ASSERT_NE(file, no_file);
        EXPECT_TRUE(speak_stream(file));
        file_close(file);
    });
}

struct StreamCase {
    std::string name;
    std::string text;
    std::vector<Record> records;
};

std::ostream& operator<<(std::ostream& out, const StreamCase& c) {
    return out << c.name;
}

class TokenStreamText : public EngineTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(TokenStreamText, SpeaksItsTokensInOrder) {
    EXPECT_EQ(recorded_from_stream(GetParam().text), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TokenStreamText,
    ::testing::Values(
        StreamCase{"sentence_marks", "hello, there!", {hello, there}},
        StreamCase{"tabs_and_line_ends", "\thello\r\nthere\n\n", {hello, there}},
        StreamCase{"nul_bytes", std::string("hello\0there", 11), {hello, there}},
        StreamCase{"no_delimiter_at_the_end", "hello there", {hello, there}},
        StreamCase{"only_delimiters", " ,.!?\t\n\r", {}}, StreamCase{"empty", "", {}},
        StreamCase{"commands",
                   "sp5 hello del3 sp25",
                   {speed_record(5), hello, pause_record(300), speed_record(25)}},
        // The reads come 4,096 bytes at a time: a token across the seam is one token.
        StreamCase{"token_across_a_read", std::string(4'093, ' ') + "hello there", {hello, there}},
        // Far beyond a sentence's 81 characters, nothing is cut.
        StreamCase{"past_a_sentence", std::string(200, ' ') + "hello there", {hello, there}},
        // An overlong token keeps its first characters: it is no word and no file.
        StreamCase{"overlong_token", std::string(10'000, 'x') + " hello", {oops, hello}},
        // An editor's byte order mark before the first word is no part of it; anywhere
        // else, or cut short, its bytes are a token's (no word, so "oops").
        StreamCase{"byte_order_mark", "\xEF\xBB\xBFhello there", {hello, there}},
        StreamCase{"byte_order_mark_alone", "\xEF\xBB\xBF", {}},
        StreamCase{"byte_order_mark_later", "hello \xEF\xBB\xBFthere", {hello, oops}},
        StreamCase{"start_of_a_mark", "\xEF\xBBhello there", {oops, there}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST_F(TokenStream, StreamThatCannotBeReadIsReported) {
    EXPECT_FALSE(speak_stream(no_file));
}

} // namespace
