// The vocabulary's voice: a word is said the same way every time, whatever came before it;
// silence is trimmed where it is; a sound longer than murml plays is refused or cut; and the
// words of the store are what the voice says, so that a user's word and the vocabulary's come
// from the same steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "quantiser.h"
#include "say.h"
#ifdef MURML_HAS_STRETCH
#include "stretch.h"
#endif

namespace {

using quantiser::default_settings;

TEST(Say, AWordIsTheSameWhateverWasSaidBefore) {
    const std::vector<std::uint8_t> first = voice::say({"one"}, default_settings());
    // flite's voices draw noise as they speak: another word in between must not change "one".
    voice::say({"oh", false, "rms", 0.8}, default_settings());
    voice::say({"hello there", false, "awb", 0.92}, default_settings());
    EXPECT_EQ(voice::say({"one"}, default_settings()), first);
    EXPECT_FALSE(first.empty());
}

TEST(Say, AWordKeepsItsOwnLength) {
    const voice::Recording said = voice::record({"meeting"});
    const std::vector<std::uint8_t> bytes = voice::say({"meeting"}, default_settings());
    const double natural_bytes = said.seconds() * quantiser::speaker_rate_hz / 8.0;
    EXPECT_NEAR(static_cast<double>(bytes.size()), natural_bytes, 1.0);
    // A slower pace says it longer, and no longer only by its silences.
    EXPECT_GT(voice::record({"meeting", false, "rms", 1.2}).seconds(), said.seconds() * 1.15);
}

TEST(Say, TooLongASoundIsRefusedOrCut) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    voice::Fit fit;
    fit.most_samples = 15'992;
    try {
        voice::say({text}, default_settings(), fit);
        FAIL() << "a sound of about 3 s fitted in 15,992 samples";
    } catch (const voice::TooLong& error) {
        EXPECT_GT(error.samples, 15'992U);
        EXPECT_NEAR(static_cast<double>(error.samples),
                    voice::record({text}).seconds() * quantiser::speaker_rate_hz, 2.0);
    }
    fit.cut_longer = true;
    EXPECT_EQ(voice::say({text}, default_settings(), fit).size(), 1'999U);
}

TEST(Say, PhonesAndVoicesAreFlites) {
    EXPECT_TRUE(voice::flite_has("rms"));
    EXPECT_TRUE(voice::flite_has("kal16"));
    EXPECT_FALSE(voice::flite_has("festival:kal_diphone"));
    EXPECT_THROW(voice::record({"hello", false, "espeak-ng", 1.0}), std::runtime_error);
    // "hh ax l ow" is "hello" in flite's phones: about as long as the word said from its text.
    const double from_phones = voice::record({"hh ax l ow", true}).seconds();
    EXPECT_NEAR(from_phones, voice::record({"hello"}).seconds(), 0.15);
}

// `seconds` of a 440 Hz tone at `rate_hz` between `silence` seconds of silence on each side.
voice::Recording tone_in_silence(double seconds, double silence, double rate_hz) {
    const auto quiet = static_cast<std::size_t>(silence * rate_hz);
    const auto sound = static_cast<std::size_t>(seconds * rate_hz);
    std::vector<float> samples(quiet, 0.0f);
    for (std::size_t i = 0; i < sound; ++i)
        samples.push_back(static_cast<float>(
            0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / rate_hz)));
    samples.insert(samples.end(), quiet, 0.0f);
    return {samples, rate_hz};
}

TEST(TrimSilence, KeepsTheSoundAnd15MsEachSide) {
    const voice::Recording trimmed = voice::trim_silence(tone_in_silence(0.2, 0.3, 16'000.0));
    // 0.2 s of tone and 15 ms on each side, to within the 5 ms frames it is judged in.
    EXPECT_NEAR(trimmed.seconds(), 0.23, 0.006);
    EXPECT_EQ(trimmed.rate_hz, 16'000.0);
    // A sound that fills its recording keeps all of it.
    EXPECT_NEAR(voice::trim_silence(tone_in_silence(0.2, 0.0, 22'050.0)).seconds(), 0.2, 1e-3);
    EXPECT_THROW(voice::trim_silence(tone_in_silence(0.0, 0.3, 16'000.0)), std::runtime_error);
}

// The word list's rows: index, name, kind, text, voice, pace, bytes, options.
struct Row {
    int index = 0;
    std::string name, kind, text, voice, pace, bytes, options;
};

std::vector<Row> word_list() {
    std::ifstream list(MURML_WORD_LIST);
    std::string line;
    std::getline(list, line);
    std::vector<Row> rows;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        Row row;
        std::string index;
        for (std::string* field : {&index, &row.name, &row.kind, &row.text, &row.voice, &row.pace,
                                   &row.bytes, &row.options})
            std::getline(fields, *field, ',');
        row.index = std::stoi(index);
        rows.push_back(row);
    }
    return rows;
}

// Bytes `first` to `last` of the store, as its offset table gives them for word `index`.
std::vector<std::uint8_t> stored_word(int index) {
    std::ifstream offsets(MURML_WORD_OFFSETS);
    std::string line;
    std::getline(offsets, line);
    long first = -1, last = -1;
    while (std::getline(offsets, line)) {
        std::istringstream fields(line);
        std::string i, name, start, end;
        std::getline(fields, i, ',');
        std::getline(fields, name, ',');
        std::getline(fields, start, ',');
        std::getline(fields, end, ',');
        if (std::stoi(i) == index) first = std::stol(start), last = std::stol(end);
    }
    std::ifstream store(MURML_STORE, std::ios::binary);
    const std::vector<std::uint8_t> all{std::istreambuf_iterator<char>(store), {}};
    if (first < 0 || last >= static_cast<long>(all.size())) return {};
    return {all.begin() + first, all.begin() + last + 1};
}

// Words of every kind the list holds: the recipe's voice and pace, other paces and voices,
// phones, and quantiser options of their own; the shortest and the longest.
TEST(Say, TheStoresWordsAreWhatTheVoiceSays) {
#ifndef MURML_HAS_STRETCH
    GTEST_SKIP() << "built without Rubber Band (librubberband-dev), which stretches the words";
#else
    const std::vector<Row> rows = word_list();
    ASSERT_EQ(rows.size(), 105U);
    for (const int index : {1, 8, 32, 38, 43, 56, 57, 63, 67, 75, 99, 104}) {
        const Row& row = rows[static_cast<std::size_t>(index)];
        SCOPED_TRACE(row.name + ", " + row.voice + " at " + row.pace + ", " + row.options);
        const voice::Rendering rendering{
            row.text, row.kind == "phones", row.voice.empty() ? voice::vocabulary_voice : row.voice,
            row.pace.empty() ? voice::vocabulary_pace : std::stod(row.pace)};
        quantiser::Settings settings = default_settings();
        std::istringstream options(row.options);
        for (std::string name, value; options >> name >> value;)
            ASSERT_TRUE(
                quantiser::apply_option(quantiser::sound_options(), name, value, settings) ||
                quantiser::apply_option(quantiser::word_options(), name, value, settings));
        voice::Fit fit;
        fit.samples = static_cast<std::size_t>(std::stoi(row.bytes)) * 8;
        fit.stretch = voice::stretch;
        EXPECT_EQ(voice::say(rendering, settings, fit), stored_word(index));
    }
#endif
}

} // namespace
