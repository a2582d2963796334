// One-bit quantisation of speech for the PC speaker, shared by the voice builder and
// murml-pack, so that a user's sound goes through the same chain as the vocabulary.
//
// The chain at the speaker's sample rate: an emphasis filter, then a sign decision with
// hysteresis, then a refinement of the bits towards the sound's short-time spectrum; a word of
// the recorded vocabulary may ask for its weak parts to be gated or thinned and its gaps held
// still. Clipping keeps only the zero crossings, and in a vowel the strong first formant decides
// them all; emphasis before the sign (a band of 1 to 3 kHz by default) lets the second and third
// formants, which tell the words apart, decide them instead. The hysteresis keeps the speaker
// still wherever the sound is far below its peak, so pauses stay quiet instead of turning into
// full-scale hiss. The refinement then gives back some of what the emphasis took: the first
// formant, and with it the height of a vowel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary_layout.h"

namespace quantiser {

// The speed-7 sample rate, at which every word and sound file is played.
constexpr double speaker_rate_hz = regular_speaker_rate_hz;

// The emphasis a speech recogniser puts before its analysis, 1 - a z^-1: the measure of how
// loud and how like the word the speaker's output is.
constexpr double listener_emphasis = 0.97;

struct Settings {
    // Emphasis: a second-order Butterworth high-pass at high_pass_hz and a second-order
    // low-pass at low_pass_hz; a corner of 0 leaves that side open.
    double high_pass_hz = 1'000.0;
    double low_pass_hz = 3'000.0;
    // Hysteresis as a fraction of the emphasised signal's peak: the output flips only when the
    // signal crosses the opposite threshold.
    double hysteresis = 0.01;
    // The refinement: its passes (0: the emphasised sign as it is), and how far below the
    // loudest band a band counts as silent.
    double passes = 8.0;
    double floor_db = 45.0;
    // The stages that single words of the recorded vocabulary turn on (0: off).
    // Level by density: where the signal's envelope is below gate_knee of its loudest, the
    // speaker follows the sign only in that share of blocks of gate_block samples and rests
    // in the others, so that a weak sound stays weak instead of turning full-scale.
    double gate_knee = 0.0;
    double gate_block = 6.0;
    // Level by thinning: where the envelope is below thin_knee of its loudest, only that share
    // of the power of the sign's pulses is kept, and the speaker holds still between them.
    double thin_knee = 0.0;
    // Gaps: where the envelope dips dip_db below the louder sound on both sides, the speaker
    // holds still.
    double dip_db = 0.0;
};

// The settings with every stage off: the sign of the sound itself, the reference a listener's
// score of the quantiser is measured against.
Settings plain_sign_settings();

// One command-line option: its name, what its value stands for, the setting it gives, and a
// line for the usage. The usages, the parsers and describe() all read the two tables.
struct Option {
    const char* name;  // "--high-pass"
    const char* value; // "HZ"
    double Settings::*setting;
    const char* help;
};
// The options of any sound, which murml-pack takes.
std::span<const Option> sound_options();
// The stages that the word list of the recorded vocabulary turns on for single words, which
// murml-voice takes besides the sound options.
std::span<const Option> word_options();

// The settings that built the vocabulary and that murml-pack uses unless told otherwise.
Settings default_settings();

// Runs the emphasis filter over `samples` (at speaker_rate_hz) and returns the result.
std::vector<float> emphasise(std::span<const float> samples, const Settings& settings);

// One bit per sample (0 or 1) of `samples` at speaker_rate_hz. Silence (all zero) gives all 0.
std::vector<std::uint8_t> quantise(std::span<const float> samples, const Settings& settings);

// Packs bits eight to a byte, the earliest in bit 7; a last partial byte is padded with the
// last bit, so that padding never makes the speaker move.
std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> bits);

// The option of `table` named `name` (e.g. "--hysteresis"), or nullptr.
const Option* find_option(std::span<const Option> table, std::string_view name);
// Sets the setting that the option of `table` named `name` gives from `value`, a number of
// zero or more. Returns false for a name that is no option of the table; throws
// std::invalid_argument for a bad value.
bool apply_option(std::span<const Option> table, const std::string& name, const std::string& value,
                  Settings& settings);
// The settings as the options that give them, the sound options, then the word options, e.g.
// "--high-pass 1000 --low-pass 3000 ...", each value written so that it reads back exactly.
std::string describe(const Settings& settings);
// A line for each option of `table`: its name and value, what it does and its default.
std::string option_help(std::span<const Option> table);

// Resamples mono `samples` from `from_hz` to `to_hz` with libsoxr's very high quality filter.
std::vector<float> resample(std::span<const float> samples, double from_hz, double to_hz);

} // namespace quantiser
