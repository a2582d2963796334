// The one-bit quantiser on small signals whose right answer is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quantiser.h"
#include "refinement.h"

namespace {

using quantiser::Settings;

constexpr double rate_hz = quantiser::speaker_rate_hz;

std::vector<float> tone(double hz, double seconds, double level = 0.8, double from_hz = rate_hz) {
    std::vector<float> out(static_cast<std::size_t>(seconds * from_hz));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(
            level * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / from_hz));
    return out;
}

int changes(const std::vector<std::uint8_t>& bits, std::size_t from = 0,
            std::size_t to = SIZE_MAX) {
    int count = 0;
    for (std::size_t i = from + 1; i < bits.size() && i < to; ++i) count += bits[i] != bits[i - 1];
    return count;
}

// The emphasised sign with its hysteresis, before the refinement.
Settings emphasised_sign() {
    Settings settings = quantiser::default_settings();
    settings.passes = 0.0;
    return settings;
}

TEST(Quantise, SilenceLeavesTheSpeakerAtRest) {
    const std::vector<float> silence(4'000, 0.0f);
    for (const Settings& settings :
         {quantiser::default_settings(), emphasised_sign(), quantiser::plain_sign_settings()}) {
        const std::vector<std::uint8_t> bits = quantiser::quantise(silence, settings);
        ASSERT_EQ(bits.size(), silence.size());
        EXPECT_EQ(changes(bits), 0);
        EXPECT_EQ(bits.front(), 0);
    }
}

// With every stage off the bits are the sign of the sound itself, a zero holding the last:
// the reference the quantiser is measured against.
TEST(Quantise, PlainSignIsTheSignOfTheSound) {
    std::vector<float> signal = tone(310.0, 0.3, 0.5);
    const std::vector<float> upper = tone(2'900.0, 0.3, 0.3);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += upper[i];
    signal[100] = 0.0f;
    signal[101] = 0.0f;
    const std::vector<std::uint8_t> bits =
        quantiser::quantise(signal, quantiser::plain_sign_settings());
    ASSERT_EQ(bits.size(), signal.size());
    std::uint8_t expected = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        if (signal[i] > 0.0f) expected = 1;
        if (signal[i] < 0.0f) expected = 0;
        ASSERT_EQ(bits[i], expected) << i;
    }
}

// A tone inside the emphasis band comes out as a square wave of the same frequency: the
// speaker changes twice a period, and the bits are high half of the time.
TEST(Quantise, ToneInTheBandFlipsTheSpeakerTwiceAPeriod) {
    const std::vector<float> signal = tone(1'000.0, 0.5);
    for (const Settings& settings : {quantiser::plain_sign_settings(), emphasised_sign()}) {
        const std::vector<std::uint8_t> bits = quantiser::quantise(signal, settings);
        EXPECT_NEAR(changes(bits), 1'000, 4) << settings.high_pass_hz;
        int high = 0;
        for (const std::uint8_t b : bits) high += b;
        EXPECT_NEAR(high / static_cast<double>(bits.size()), 0.5, 0.03) << settings.high_pass_hz;
    }
}

// Emphasis takes the low frequencies away before the sign: a loud 50 Hz hum decides the plain
// sign of a mix with a faint 2 kHz tone, while the emphasised sign follows the 2 kHz tone.
TEST(Quantise, EmphasisLetsTheUpperToneDecideTheSign) {
    std::vector<float> signal = tone(50.0, 0.5, 0.9);
    const std::vector<float> upper = tone(2'000.0, 0.5, 0.015);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += upper[i];
    EXPECT_NEAR(changes(quantiser::quantise(signal, quantiser::plain_sign_settings())), 50, 4);
    EXPECT_NEAR(changes(quantiser::quantise(signal, emphasised_sign())), 2'000, 20);
}

// A click in silence moves the speaker while the filter rings, then the speaker rests again:
// the hysteresis keeps the decaying ring from chattering on for ever.
TEST(Quantise, ClickRingsDownAndTheSpeakerRestsAgain) {
    std::vector<float> signal(4'000, 0.0f);
    signal[1'000] = 1.0f;
    const std::vector<std::uint8_t> bits = quantiser::quantise(signal, emphasised_sign());
    EXPECT_EQ(changes(bits, 0, 1'000), 0);
    EXPECT_GT(changes(bits, 999, 1'100), 0);
    EXPECT_EQ(changes(bits, 1'200), 0);
}

// The hysteresis is relative to the loudest part: a quiet tail 50 dB down stays still after
// a loud tone, while with no hysteresis every one of its zero crossings flips the speaker.
TEST(Quantise, HysteresisSilencesWhatIsFarBelowThePeak) {
    std::vector<float> signal = tone(1'000.0, 0.2, 0.8);
    const std::vector<float> tail = tone(1'000.0, 0.2, 0.8 * std::pow(10.0, -50.0 / 20.0));
    signal.insert(signal.end(), tail.begin(), tail.end());
    const std::size_t tail_start = signal.size() - tail.size() + 20;
    Settings settings = emphasised_sign();
    EXPECT_EQ(changes(quantiser::quantise(signal, settings), tail_start), 0);
    settings.hysteresis = 0.0;
    EXPECT_GT(changes(quantiser::quantise(signal, settings), tail_start), 300);
}

// A 1 kHz tone for 0.2 s, then the same tone 20 dB down for 0.2 s.
std::vector<float> loud_then_weak() {
    std::vector<float> signal = tone(1'000.0, 0.2, 0.8);
    const std::vector<float> weak = tone(1'000.0, 0.2, 0.08);
    signal.insert(signal.end(), weak.begin(), weak.end());
    return signal;
}

// With the gate, a sound 20 dB below the loudest moves the speaker in about a sixth of the
// time (its envelope over a knee of 0.6), while the loud part moves it all the time.
TEST(Quantise, GateGivesAWeakSoundAShareOfTheTime) {
    const std::vector<float> signal = loud_then_weak();
    const std::size_t half = signal.size() / 2;
    Settings settings = emphasised_sign();
    const std::vector<std::uint8_t> ungated = quantiser::quantise(signal, settings);
    settings.gate_knee = 0.6;
    settings.gate_block = 24.0;
    const std::vector<std::uint8_t> gated = quantiser::quantise(signal, settings);
    EXPECT_NEAR(changes(ungated, half + 100), changes(ungated, 100, half), 10);
    EXPECT_NEAR(changes(gated, 100, half), changes(ungated, 100, half), 10);
    const double share =
        changes(gated, half + 100) / static_cast<double>(changes(ungated, half + 100));
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.25);
}

// Thinned, a sound 20 dB below the loudest keeps about (0.1 / 0.5)^2 of the sign's pulses,
// each one whole, and the speaker holds still between them; the loud part is the sign itself.
TEST(Quantise, ThinningKeepsAShareOfAWeakSoundsPulses) {
    const std::vector<float> signal = loud_then_weak();
    const std::size_t half = signal.size() / 2;
    Settings settings = emphasised_sign();
    const std::vector<std::uint8_t> sign = quantiser::quantise(signal, settings);
    settings.thin_knee = 0.5;
    const std::vector<std::uint8_t> thinned = quantiser::quantise(signal, settings);
    ASSERT_EQ(thinned.size(), sign.size());
    EXPECT_TRUE(std::equal(sign.begin(), sign.begin() + static_cast<std::ptrdiff_t>(half) - 100,
                           thinned.begin()));
    const std::size_t settled = half + 100;
    const double share = changes(thinned, settled) / static_cast<double>(changes(sign, settled));
    EXPECT_GT(share, 0.02);
    EXPECT_LT(share, 0.08);
    for (std::size_t i = settled; i < sign.size(); ++i) {
        if (thinned[i] == thinned.front()) continue;
        ASSERT_EQ(thinned[i], sign[i]) << i;
        // A kept pulse is one of the sign's, from its first sample to its last.
        if (thinned[i - 1] == thinned.front()) {
            ASSERT_NE(sign[i - 1], sign[i]) << i;
        }
        if (i + 1 < sign.size() && thinned[i + 1] == thinned.front()) {
            ASSERT_NE(sign[i + 1], sign[i]) << i;
        }
    }
}

// A dip 20 dB below the sound on both sides, like the closure before a stop, becomes a still
// speaker with --dip-db 10; a weak start, with nothing louder before it, still sounds.
TEST(Quantise, DipsBetweenLouderSoundsHoldTheSpeakerStill) {
    const auto join = [](std::initializer_list<std::vector<float>> parts) {
        std::vector<float> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const std::vector<float> weak = tone(1'000.0, 0.04, 0.08);
    const std::vector<float> loud = tone(1'000.0, 0.1, 0.8);
    const std::vector<float> signal = join({weak, loud, weak, loud});
    const std::size_t dip_from = weak.size() + loud.size(), dip_to = dip_from + weak.size();
    const std::size_t margin = static_cast<std::size_t>(0.008 * rate_hz);
    Settings settings = emphasised_sign();
    const std::vector<std::uint8_t> sign = quantiser::quantise(signal, settings);
    settings.dip_db = 10.0;
    const std::vector<std::uint8_t> held = quantiser::quantise(signal, settings);
    EXPECT_GT(changes(sign, dip_from + margin, dip_to - margin), 30);
    EXPECT_EQ(changes(held, dip_from + margin, dip_to - margin), 0);
    EXPECT_EQ(changes(held, 0, weak.size() - margin), changes(sign, 0, weak.size() - margin));
    EXPECT_EQ(changes(held, weak.size() + margin, dip_from - margin),
              changes(sign, weak.size() + margin, dip_from - margin));
}

// The level at `hz` (Goertzel over the whole signal) after the emphasis a recogniser applies
// (1 - 0.97 z^-1), in dB.
double level_db(const std::vector<double>& signal, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / rate_hz;
    double s1 = 0.0, s2 = 0.0, previous = 0.0;
    for (const double x : signal) {
        const double s0 = x - 0.97 * previous + 2.0 * std::cos(w) * s1 - s2;
        previous = x;
        s2 = s1;
        s1 = s0;
    }
    return 10.0 * std::log10(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2 + 1e-30);
}

std::vector<double> levels(const std::vector<std::uint8_t>& bits) {
    std::vector<double> out;
    out.reserve(bits.size());
    for (const std::uint8_t b : bits) out.push_back(b != 0 ? 1.0 : -1.0);
    return out;
}

// A vowel: a 120 Hz pulse train through resonances at 600 Hz and 1.8 kHz.
std::vector<float> vowel(double seconds) {
    std::vector<double> x(static_cast<std::size_t>(seconds * rate_hz), 0.0);
    const double period = rate_hz / 120.0;
    const auto pulses = static_cast<int>(std::ceil(static_cast<double>(x.size()) / period));
    for (int n = 0; n < pulses; ++n) x[static_cast<std::size_t>(n * period)] = 1.0;
    for (const auto& [hz, bandwidth] : {std::pair{600.0, 80.0}, std::pair{1'800.0, 100.0}}) {
        const double r = std::exp(-std::numbers::pi * bandwidth / rate_hz);
        const double c = 2.0 * r * std::cos(2.0 * std::numbers::pi * hz / rate_hz);
        double y1 = 0.0, y2 = 0.0;
        for (double& v : x) {
            const double y = v + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0.0;
    for (const double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<float> out;
    out.reserve(x.size());
    for (const double v : x) out.push_back(static_cast<float>(0.8 * v / peak));
    return out;
}

// The vowel's spectral envelope, as the power of its harmonics in bands of five (600 Hz wide,
// 120 Hz to 4.3 kHz), in dB relative to their mean.
std::vector<double> envelope(const std::vector<double>& signal) {
    std::vector<double> bands;
    for (int first = 1; first + 4 <= 36; first += 5) {
        double power = 0.0;
        for (int h = first; h < first + 5; ++h)
            power += std::pow(10.0, level_db(signal, 120.0 * h) / 10.0);
        bands.push_back(10.0 * std::log10(power));
    }
    double mean = 0.0;
    for (const double b : bands) mean += b / static_cast<double>(bands.size());
    for (double& b : bands) b -= mean;
    return bands;
}

double rms_difference_db(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

// In a vowel the emphasised sign follows the second formant and flattens the rest; the
// matched bits bring the envelope nearer the vowel's own, the first formant most of all.
TEST(Quantise, MatchedBitsComeNearerTheVowelsEnvelope) {
    const std::vector<float> sound = vowel(0.4);
    const std::vector<double> own = envelope(std::vector<double>(sound.begin(), sound.end()));
    const std::vector<double> sign =
        envelope(levels(quantiser::quantise(sound, emphasised_sign())));
    const std::vector<double> matched =
        envelope(levels(quantiser::quantise(sound, quantiser::default_settings())));
    EXPECT_LT(rms_difference_db(own, matched) + 3.0, rms_difference_db(own, sign));
    EXPECT_LT(std::fabs(matched[0] - own[0]) + 3.0, std::fabs(sign[0] - own[0]));
}

// The refinement puts nothing into a pause: after a burst the speaker rests as the sign left
// it, and the refinement only ever lowers its measure of the distance.
TEST(Quantise, MatchedBitsLeavePausesAtRest) {
    std::vector<float> signal = tone(700.0, 0.2, 0.8);
    signal.resize(signal.size() * 3, 0.0f);
    const std::vector<std::uint8_t> bits =
        quantiser::quantise(signal, quantiser::default_settings());
    EXPECT_GT(changes(bits, 0, signal.size() / 3), 200);
    EXPECT_EQ(changes(bits, signal.size() / 3 + 300), 0);

    std::vector<std::uint8_t> refined = quantiser::quantise(signal, emphasised_sign());
    const quantiser::MatchResult result =
        quantiser::refine_bits(signal, refined, quantiser::default_settings());
    EXPECT_GT(result.flips, 0u);
    EXPECT_LT(result.cost_after, result.cost_before);
    EXPECT_EQ(refined, bits);
}

TEST(PackBits, EarliestSampleGoesToBitSevenAndPaddingHoldsTheLastBit) {
    struct Case {
        std::vector<std::uint8_t> bits;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0}, {0x80}},
        {{0, 0, 0, 0, 0, 0, 0, 1}, {0x01}},
        {{1, 0, 1, 0, 0, 1, 1, 0, 1}, {0xa6, 0xff}},
        {{0, 1, 0}, {0x40}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = quantiser::pack_bits(c.bits);
        EXPECT_EQ(bytes, c.bytes) << "for " << c.bits.size() << " bits";
    }
}

TEST(Resample, KeepsTheToneAndScalesTheLength) {
    const std::vector<float> in = tone(440.0, 1.0, 0.5, 16'000.0);
    const std::vector<float> out = quantiser::resample(in, 16'000.0, rate_hz);
    EXPECT_NEAR(static_cast<double>(out.size()), rate_hz, 2.0);
    EXPECT_NEAR(changes(quantiser::quantise(out, quantiser::plain_sign_settings())), 880, 4);
}

// Every option, a sound's and a word's, in the order describe() writes them.
std::vector<quantiser::Option> all_options() {
    std::vector<quantiser::Option> all;
    for (const auto table : {quantiser::sound_options(), quantiser::word_options()})
        all.insert(all.end(), table.begin(), table.end());
    return all;
}

// The table that holds the option named `name`: a sound's, or else a word's.
std::span<const quantiser::Option> table_of(const std::string& name) {
    return quantiser::find_option(quantiser::sound_options(), name) != nullptr
               ? quantiser::sound_options()
               : quantiser::word_options();
}

TEST(ApplyOption, SetsNamedSettingsAndRefusesBadValues) {
    const auto sound = quantiser::sound_options();
    Settings settings = quantiser::default_settings();
    EXPECT_TRUE(quantiser::apply_option(sound, "--high-pass", "450", settings));
    EXPECT_EQ(settings.high_pass_hz, 450.0);
    EXPECT_TRUE(quantiser::apply_option(sound, "--hysteresis", "0.02", settings));
    EXPECT_EQ(settings.hysteresis, 0.02);
    EXPECT_TRUE(quantiser::apply_option(quantiser::word_options(), "--dip-db", "0", settings));
    EXPECT_EQ(settings.dip_db, 0.0);
    // The stages of single words are not a sound's options, nor a sound's a word's.
    EXPECT_FALSE(quantiser::apply_option(sound, "--thin-knee", "0.3", settings));
    EXPECT_FALSE(quantiser::apply_option(quantiser::word_options(), "--passes", "1", settings));
    for (const char* unknown : {"--trim", "--method", "--tilt", "high-pass", "--high-pass=1"})
        EXPECT_FALSE(quantiser::apply_option(sound, unknown, "1", settings)) << unknown;
    for (const char* bad : {"", "12abc", "-3", "nan", "inf", "1e999"})
        EXPECT_THROW(quantiser::apply_option(sound, "--low-pass", bad, settings),
                     std::invalid_argument)
            << bad;
    EXPECT_EQ(settings.low_pass_hz, quantiser::default_settings().low_pass_hz);
    EXPECT_EQ(settings.thin_knee, quantiser::default_settings().thin_knee);
}

// Each option of the two tables sets its own setting and no other, under a name of its own.
TEST(ApplyOption, EachOptionSetsOneSettingOfItsOwn) {
    const std::vector<quantiser::Option> options = all_options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        Settings settings = quantiser::default_settings();
        ASSERT_TRUE(quantiser::apply_option(table_of(options[i].name), options[i].name, "123.25",
                                            settings));
        for (std::size_t j = 0; j < options.size(); ++j) {
            const double expected =
                i == j ? 123.25 : quantiser::default_settings().*options[j].setting;
            EXPECT_EQ(settings.*options[j].setting, expected)
                << options[i].name << " set " << options[j].name;
            if (j != i) {
                EXPECT_STRNE(options[i].name, options[j].name);
            }
        }
    }
}

// What murml-voice records of its settings is what the options give back, every option once
// and in the tables' order, each value exact.
TEST(ApplyOption, DescribedSettingsReadBackTheSame) {
    const std::vector<quantiser::Option> options = all_options();
    Settings settings = quantiser::default_settings();
    double value = 1.0 / 3.0;
    for (const quantiser::Option& option : options) {
        settings.*option.setting = value;
        value += 1'000.0 / 7.0;
    }
    std::istringstream words(quantiser::describe(settings));
    Settings read = quantiser::default_settings();
    std::string name, number;
    for (const quantiser::Option& option : options) {
        ASSERT_TRUE(words >> name >> number);
        EXPECT_EQ(name, option.name);
        EXPECT_TRUE(quantiser::apply_option(table_of(name), name, number, read)) << name;
        EXPECT_EQ(read.*option.setting, settings.*option.setting) << name;
    }
    EXPECT_FALSE(words >> name) << "more than the tables: " << name;
}

// The word list the recorded vocabulary is built from gives each word only options the
// builder takes, a value each.
TEST(ApplyOption, TheWordListsOptionsAreQuantiserOptions) {
    std::ifstream list(MURML_WORD_LIST);
    ASSERT_TRUE(list) << MURML_WORD_LIST;
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    ASSERT_TRUE(line.ends_with(",options")) << line;
    std::size_t words = 0, with_options = 0;
    while (std::getline(list, line)) {
        ++words;
        const std::string options = line.substr(line.rfind(',') + 1);
        std::istringstream fields(options);
        with_options += options.empty() ? 0 : 1;
        for (std::string name, value; fields >> name;) {
            ASSERT_TRUE(fields >> value) << line << ": " << name << " has no value";
            Settings settings = quantiser::default_settings();
            EXPECT_TRUE(
                quantiser::apply_option(quantiser::sound_options(), name, value, settings) ||
                quantiser::apply_option(quantiser::word_options(), name, value, settings))
                << line;
        }
    }
    EXPECT_EQ(words, 105u);
    EXPECT_GT(with_options, 0u);
}

} // namespace
