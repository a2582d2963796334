/*
 * Tests how text becomes speech: single tokens, whole sentences, speed settings on two processor
 * classes, pauses and the number reader. What was spoken is compared as a list of word, speed and
 * pause records, and the speed a token leaves is also measured at the speaker. voice_speed and
 * timing_value carry over from one token to the next, so each engine test begins with a fresh
 * power-on at speed 7.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_log.h"
#include "engine_fixture.h"
#include "interpreter.h"
#include "keyboard.h"
#include "pc.h"
#include "spoken.h"
#include "startup.h"
#include "testing.h"
#include "vocabulary.h"

using namespace platform;
using namespace platform::bios;
using namespace platform::board;

namespace {

class Interpreter : public EngineTest {};

struct TokenCase {
    const char* token;
    std::vector<Record> records; // what speaking it records, in order
    int speed_after;             // voice_speed afterwards (it starts at 7)
};

// Lets googletest name the token in its messages instead of printing the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TokenCase& c) {
    return out << '"' << c.token << '"';
}

class InterpreterToken : public EngineTest, public ::testing::WithParamInterface<TokenCase> {};

// Samples a second at the speeds the tokens leave: the timer's 1,193,182 Hz over their
// divisors (72 at speed 0, 96 at 3, 104 at 4, 112 at 5, 128 at 7, 232 at 20).
double rate_at_speed(int speed) {
    struct Rate {
        int speed;
        double hz;
    };
    for (const Rate r : {Rate{0, 16'571.9}, Rate{3, 12'429.0}, Rate{4, 11'472.9}, Rate{5, 10'653.4},
                         Rate{7, 9'321.7}, Rate{20, 5'143.0}}) {
        if (r.speed == speed) return r.hz;
    }
    // A token case that leaves a speed not listed above fails here and needs a row of its own.
    ADD_FAILURE() << "no rate for speed " << speed;
    return 0.0;
}

TEST_P(InterpreterToken, SpeaksRecordsAndSetsTheSpeed) {
    const TokenCase& c = GetParam();
    const std::uint32_t start_ms = millisecond_clock();
    EXPECT_EQ(recorded_while([&] { speak_token(c.token); }), c.records);
    EXPECT_EQ(voice_speed, c.speed_after);
    // A pause takes its time on the machine clock; nothing else adds more than a word's length.
    for (const Record& r : c.records) {
        if (r.kind == Record::Kind::pause) {
            // Only a lower bound, taken from before the token was spoken: "Del10" must move the
            // clock on by at least 1,000 ms.
            EXPECT_GE(millisecond_clock() - start_ms, static_cast<std::uint32_t>(r.value));
        }
    }
    // The next word is heard at the speed the token left.
    EXPECT_NEAR(speaker_rate_while([] { play_word(67); }), rate_at_speed(c.speed_after), 0.1);
}

// The answer to a token that is neither a word nor a command. It stands above the table that
// copies it, as objects in one file are initialised in order.
const Record oops = word_record(word_oops);

// Words match in any mix of cases. Otherwise the first letters decide, so "speed" and "delight"
// are commands whose number has no digits and reads as 0. Without anything after them, "sp" means
// 7 and "del" five tenths. Numbers wrap at 65,536: "sp65539" sets speed 3, and the -5 of "del-5"
// becomes 65,531, which is above 100 and so gives one tenth.
INSTANTIATE_TEST_SUITE_P(
    Tokens, InterpreterToken,
    ::testing::Values(
        TokenCase{"hello", {word_record(57)}, 7}, TokenCase{"Hello", {word_record(57)}, 7},
        TokenCase{"HELLO", {word_record(57)}, 7}, TokenCase{"oh", {word_record(0)}, 7},
        TokenCase{"Go", {word_record(52)}, 7}, TokenCase{"Is", {word_record(66)}, 7},
        TokenCase{"20", {word_record(20)}, 7}, TokenCase{"1000", {word_record(29)}, 7},
        TokenCase{"you", {word_record(104)}, 7},
        // Numbers outside the vocabulary, and everything else, are sound-file names.
        TokenCase{"0", {oops}, 7}, TokenCase{"25", {oops}, 7}, TokenCase{"hello,", {oops}, 7},
        TokenCase{"", {oops}, 7}, TokenCase{"\x01\xff\xfe", {oops}, 7},
        // Speed commands: out of range means the regular speed, but the number is recorded.
        TokenCase{"SP5", {speed_record(5)}, 5}, TokenCase{"sp", {speed_record(7)}, 7},
        TokenCase{"sp0", {speed_record(0)}, 0}, TokenCase{"sp20", {speed_record(20)}, 20},
        TokenCase{"sp21", {speed_record(21)}, 7}, TokenCase{"sp25", {speed_record(25)}, 7},
        TokenCase{"sp-1", {speed_record(-1)}, 7}, TokenCase{"spx", {speed_record(0)}, 0},
        TokenCase{"speed", {speed_record(0)}, 0}, TokenCase{"spam", {speed_record(0)}, 0},
        TokenCase{"sp 3", {speed_record(3)}, 3}, TokenCase{"sp+4", {speed_record(4)}, 4},
        TokenCase{"sp65539", {speed_record(3)}, 3},
        // Pause commands: tenths of a second up to 100; beyond, one tenth.
        TokenCase{"del", {pause_record(500)}, 7}, TokenCase{"Del10", {pause_record(1000)}, 7},
        TokenCase{"del0", {pause_record(0)}, 7}, TokenCase{"delx", {pause_record(0)}, 7},
        TokenCase{"delight", {pause_record(0)}, 7}, TokenCase{"del1", {pause_record(100)}, 7},
        TokenCase{"del5", {pause_record(500)}, 7}, TokenCase{"del100", {pause_record(10000)}, 7},
        TokenCase{"del101", {pause_record(100)}, 7}, TokenCase{"del655", {pause_record(100)}, 7},
        TokenCase{"del-5", {pause_record(100)}, 7}));

TEST_F(Interpreter, SetSpeedGivesTheDivisorOrTheLoopCount) {
    struct Case {
        std::int16_t speed;
        std::int16_t voice;
        std::uint16_t divisor; // 80286 and later
        std::uint16_t loops;   // 8088
    };
    // The divisor is 72 + 8 * speed and the loop count 1 + 2 * speed: speed 7 gives 128 and 15.
    // Speeds 21 and -1 lie just outside the range and are treated as 7.
    const Case cases[] = {{0, 0, 72, 1},    {7, 7, 128, 15},  {20, 20, 232, 41},
                          {21, 7, 128, 15}, {-1, 7, 128, 15}, {1, 1, 80, 3}};
    for (CpuClass cpu : {CpuClass::host, CpuClass::i8088}) {
        // The processor class is chosen at power-on, so the machine is started again for each one.
        power_on(cpu);
        for (const Case& c : cases) {
            set_speed(c.speed);
            EXPECT_EQ(voice_speed, c.voice) << c.speed;
            EXPECT_EQ(timing_value, cpu == CpuClass::host ? c.divisor : c.loops) << c.speed;
        }
    }
}

TEST_F(Interpreter, StartUpFindsTheProcessorClass) {
    // The fixture has already powered on with CpuClass::host.
    EXPECT_EQ(cpu_is_at, 1);
    EXPECT_EQ(timing_value, 128);
    power_on(CpuClass::i8088);
    EXPECT_EQ(cpu_is_at, 0);
    EXPECT_EQ(timing_value, 15);
    EXPECT_EQ(voice_speed, 7);
}

TEST_F(Interpreter, SentencesSplitAtRunsOfDelimiters) {
    EXPECT_EQ(recorded_while([] { speak_sentence("hello, there!"); }),
              (std::vector<Record>{word_record(57), word_record(91)}));
    // An empty token would be recorded as oops, so an empty list shows that a run of delimiters
    // yields no tokens at all.
    EXPECT_TRUE(recorded_while([] { speak_sentence(" ,.!? ,"); }).empty());
    // The speed set by "sp5" holds for the words after it until "sp7" changes it.
    EXPECT_EQ(recorded_while([] { speak_sentence("sp5 Go on  del10  sp7 hit"); }),
              (std::vector<Record>{speed_record(5), word_record(52), word_record(79),
                                   pause_record(1000), speed_record(7), word_record(61)}));
    // Tab belongs to the token.
    EXPECT_EQ(recorded_while([] { speak_sentence("hello\tthere"); }), std::vector<Record>{oops});
}

TEST_F(Interpreter, SentenceIsLeftUnchangedAndCutAtItsLimit) {
    // A writable array, so that ending tokens by writing into the caller's text would show in the
    // comparison.
    char sentence[] = "no, yes";
    speak_sentence(sentence);
    EXPECT_STREQ(sentence, "no, yes");
    // Past 81 characters nothing more is read: the 82nd character on is never spoken.
    std::string long_sentence(78, ' ');
    // After 78 blanks, "no" takes characters 79 and 80 and the blank is the 81st. "yes" would
    // start at the 82nd, so only word 74 is spoken.
    long_sentence += "no yes";
    EXPECT_EQ(recorded_while([&] { speak_sentence(long_sentence.c_str()); }),
              std::vector<Record>{word_record(74)});
}

TEST_F(Interpreter, AKeyEndsEveryPauseAndStaysWaiting) {
    // The key is waiting before the first pause and no pause takes it, so it ends all three, which
    // would otherwise last 1 + 10 + 0.5 seconds.
    keyboard_push(0x1C0D);
    const std::uint32_t start = millisecond_clock();
    speak_sentence("del10 del100 del5");
    EXPECT_LT(millisecond_clock() - start, 5u);
    EXPECT_TRUE(dos_key_waiting());
    // The key is still in the buffer after the check and is removed here.
    keyboard_clear();
}

TEST_F(Interpreter, PausesLastTheirMilliseconds) {
    for (std::uint32_t pause_ms : {0u, 1u, 100u, 1000u}) {
        const std::uint32_t start = millisecond_clock();
        wait_ms_or_key(pause_ms);
        // Can be compared exactly because the engine tests run in virtual time and no key is
        // waiting to cut the pause short.
        EXPECT_EQ(millisecond_clock() - start, pause_ms);
    }
}

TEST(ReadNumber, ReadsLikeTheStandardConversionButWraps) {
    struct Case {
        const char* text;
        std::uint16_t value;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. "- 3" gives 0 because no digit follows the sign directly; "-1" wraps to 65,535.
    const Case cases[] = {{"", 0},       {"x", 0},     {"12", 12},   {" \t7", 7},  {"+9", 9},
                          {"-1", 65535}, {"65536", 0}, {"65537", 1}, {"12ab", 12}, {"- 3", 0}};
    for (const Case& c : cases) EXPECT_EQ(read_number(c.text), c.value) << '"' << c.text << '"';
    // Many digits wrap modulo 65,536 at every step, without overflow.
    std::uint32_t expected = 0;
    // The fifth nine makes 99,999, which is reduced to 34,463 before the next one is added.
    // Reducing at each step gives the same result as reducing the whole number, and that number
    // would not fit in 32 bits.
    for (int i = 0; i < 20; ++i) expected = (expected * 10 + 9) % 65536;
    EXPECT_EQ(read_number("99999999999999999999"), expected);
}

} // namespace
