// The vocabulary's voice: the one way from a text to the packed bytes of a sound, taken by
// murml-pack --say for the user's words and by the voice builder for each recorded word, so
// that a word a user makes is said, trimmed, resampled and quantised as the vocabulary was.
//
//   text or phones --libflite--> speech at the voice's rate --trim--> the word between its
//   silences --fit--> at the speaker rate (its own length, or stretched to a given one), peak 1,
//   4 ms fades --quantiser--> one bit a sample --pack--> bytes, the earliest sample in bit 7
//
// The same text gives the same bytes every time: flite, the resampler and the quantiser are
// single-threaded and free of randomness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quantiser.h"

namespace voice {

// The voice and pace the vocabulary is said in where its word list names no other: the
// recipe's (tools/voice/recipe.sh, which the build reads), as data/voice.txt records them.
inline constexpr const char* vocabulary_voice = MURML_VOCABULARY_VOICE;
inline constexpr double vocabulary_pace = MURML_VOCABULARY_PACE; // flite's duration_stretch

// How a word is said: from text, or from a string of flite's phones ("hh ax l ow"), by one of
// flite's voices at a pace.
struct Rendering {
    std::string text;
    bool phones = false;
    std::string voice = vocabulary_voice;
    double pace = vocabulary_pace;
};

// Whether `voice` is one of the voices flite holds (rms, awb, slt, kal, kal16).
bool flite_has(std::string_view voice);

// Speech at the rate it was made at.
struct Recording {
    std::vector<float> samples;
    double rate_hz = 0.0;
    double seconds() const { return static_cast<double>(samples.size()) / rate_hz; }
};

// Said by libflite and trimmed of its leading and trailing silence. Throws std::runtime_error
// for a voice flite does not hold and for a rendering that gives no sound.
Recording record(const Rendering& rendering);

// Keeps the span from the first to the last 5 ms frame within 40 dB of the loudest frame, with
// 15 ms to spare on each side. Throws std::runtime_error for a recording that is silent.
Recording trim_silence(const Recording& recording);

// Stretches `samples` at `rate_hz` in time by `ratio` (2: twice as long), keeping the pitch.
using Stretcher =
    std::function<std::vector<float>(std::span<const float> samples, double rate_hz, double ratio)>;

// The length a word is given at the speaker rate.
struct Fit {
    // 0: the word's own length; else exactly this many samples, stretched by `stretch` to it.
    std::size_t samples = 0;
    Stretcher stretch;
    // A word longer than this is cut here (cut_longer) or refused with TooLong.
    std::size_t most_samples = std::numeric_limits<std::size_t>::max();
    bool cut_longer = false;
};

// A word longer than its fit allows; `samples` is its length at the speaker rate.
struct TooLong : std::runtime_error {
    explicit TooLong(std::size_t length) : std::runtime_error("too long"), samples(length) {}
    std::size_t samples;
};

// The recording at the speaker rate as `fit` gives its length, peak 1, with 4 ms fades at
// both ends.
std::vector<float> fit_to_speaker(const Recording& word, const Fit& fit);

// A recorded word as packed bytes: fitted, quantised with `settings` and packed. `fitted`,
// when given, receives the word at full quality as it was quantised.
std::vector<std::uint8_t> pack(const Recording& word, const quantiser::Settings& settings,
                               const Fit& fit = {}, std::vector<float>* fitted = nullptr);

// The sound of `rendering` as packed bytes: pack(record(rendering), ...).
std::vector<std::uint8_t> say(const Rendering& rendering, const quantiser::Settings& settings,
                              const Fit& fit = {});

} // namespace voice
