// One-bit quantisation of speech for the PC speaker, shared by the voice builder and
// murml-pack, so that a user's sound goes through the same chain as the vocabulary.
//
// The chain at the speaker's sample rate: an emphasis filter, then a sign decision with
// hysteresis, then (by default) a refinement of the bits towards the sound's short-time
// spectrum. Clipping keeps only the zero crossings, and in a vowel the strong first formant
// decides them all; emphasis before the sign (a band of 1 to 3 kHz by default) lets the second
// and third formants, which tell the words apart, decide them instead. The hysteresis keeps
// the speaker still wherever the sound is far below its peak, so pauses stay quiet instead of
// turning into full-scale hiss. The refinement then gives back some of what the emphasis took:
// the first formant, and with it the height of a vowel. Noise shaping (error feedback) is there
// to be measured, not used: at this rate there is no band left to push the noise into.
#pragma once

#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "vocabulary_layout.h"

namespace quantiser {

// The speed-7 sample rate, at which every word and sound file is played.
constexpr double speaker_rate_hz = regular_speaker_rate_hz;

// The emphasis a speech recogniser puts before its analysis, 1 - a z^-1: the measure of how
// loud and how like the word the speaker's output is.
constexpr double listener_emphasis = 0.97;

// ORDER METHOD: method_names in quantiser.cpp follows this order.
enum class Method : std::uint8_t {
    plain_sign,    // sign of the signal itself
    emphasis_sign, // sign of the emphasised signal
    shaped,        // emphasised signal, error fed back through the shaping filter
    matched,       // emphasised sign, then refined towards the signal's short-time spectrum
};

struct Settings {
    Method method = Method::matched;
    // Emphasis: a high-pass at high_pass_hz and a second-order low-pass at low_pass_hz; a
    // corner of 0 leaves that side open. A first difference with `tilt` (0..1) comes first.
    double high_pass_hz = 1'000.0;
    double high_pass_order = 2.0; // 1, 2 or 4: a first-order, or one or two second-order sections
    double high_pass_q = std::numbers::sqrt2 / 2.0; // of the first section; Butterworth
    // How much of the signal below the high-pass corner is kept, as a gain (a shelf rather
    // than a cut): 0 cuts it at the filter's slope.
    double low_shelf = 0.0;
    double low_pass_hz = 3'000.0;
    double tilt = 0.0;
    // Hysteresis as a fraction of the emphasised signal's peak: the output flips only when the
    // signal crosses the opposite threshold.
    double hysteresis = 0.01;
    // Level by density: where the signal's envelope is below gate_knee of its loudest, the
    // speaker follows the sign only in that share of blocks of gate_block samples and rests
    // in the others, so that a weak sound stays weak instead of turning full-scale (0: off).
    double gate_knee = 0.0;
    double gate_block = 6.0;
    // Level by thinning: where the envelope is below thin_knee of its loudest, only that share
    // of the power of the sign's pulses is kept, and the speaker holds still between them (0: off).
    double thin_knee = 0.0;
    // Gaps: where the envelope dips dip_db below the louder sound on both sides within dip_ms,
    // the speaker holds still (0: off).
    double dip_db = 0.0;
    double dip_ms = 60.0;
    // Error feedback of the shaped method: weight of the last error (0 = none, 1 = first-order
    // sigma-delta) and the level of the output relative to the emphasised signal's peak.
    double feedback = 0.5;
    double output_level = 0.5;
    // The matched method: passes of the refinement, and how far below the loudest band a band
    // counts as silent.
    double passes = 8.0;
    double floor_db = 45.0;
    double short_frames = 0.0; // weight of 14 ms frames beside the 27 ms ones
    double flip_cost = 0.0;    // what each bit moved from the emphasised sign costs
    double level_weight = 1.0; // of a frame's overall level against each other coefficient
    double top_hz = 4'500.0;   // the top of the highest band compared
};

// The settings that built the vocabulary and that murml-pack uses unless told otherwise.
Settings default_settings();

// Runs the emphasis filter over `samples` (at speaker_rate_hz) and returns the result; for
// Method::plain_sign it returns the input unchanged.
std::vector<float> emphasise(std::span<const float> samples, const Settings& settings);

// One bit per sample (0 or 1) of `samples` at speaker_rate_hz. Silence (all zero) gives all 0.
std::vector<std::uint8_t> quantise(std::span<const float> samples, const Settings& settings);

// Packs bits eight to a byte, the earliest in bit 7; a last partial byte is padded with the
// last bit, so that padding never makes the speaker move.
std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> bits);

// Sets the setting that command-line option `name` (e.g. "--hysteresis") names from `value`.
// Returns false for a name that is no setting; throws std::invalid_argument for a bad value.
bool apply_option(const std::string& name, const std::string& value, Settings& settings);
// The settings as the options that give them, e.g. "--method emphasis_sign --high-pass 1000 ...".
std::string describe(const Settings& settings);
// The options apply_option knows, for usage messages.
extern const char* const option_usage;

// Resamples mono `samples` from `from_hz` to `to_hz` with libsoxr's very high quality filter.
std::vector<float> resample(std::span<const float> samples, double from_hz, double to_hz);

} // namespace quantiser
