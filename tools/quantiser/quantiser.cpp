#include "quantiser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>

#include <soxr.h>

#include "refinement.h"

namespace quantiser {
namespace {

// A second-order section in direct form I, with the coefficients of the audio EQ cookbook
// (Butterworth: Q = 1/sqrt(2)).
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

constexpr double butterworth_q = std::numbers::sqrt2 / 2.0;

Biquad make_pass(double corner_hz, double rate_hz, bool high) {
    const double w0 = 2.0 * std::numbers::pi * corner_hz / rate_hz;
    const double alpha = std::sin(w0) / (2.0 * butterworth_q);
    const double cos_w0 = std::cos(w0);
    const double a0 = 1.0 + alpha;
    Biquad q;
    if (high) {
        q.b0 = (1.0 + cos_w0) / 2.0 / a0;
        q.b1 = -(1.0 + cos_w0) / a0;
    } else {
        q.b0 = (1.0 - cos_w0) / 2.0 / a0;
        q.b1 = (1.0 - cos_w0) / a0;
    }
    q.b2 = q.b0;
    q.a1 = -2.0 * cos_w0 / a0;
    q.a2 = (1.0 - alpha) / a0;
    return q;
}

float peak_of(std::span<const float> samples) {
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// The share of time the speaker may follow the sign: the envelope of the signal as a listener
// weighs it (1 - 0.97 z^-1, 7 ms windows) relative to its loudest, over `knee`, at most 1.
std::vector<double> gate_duty(std::span<const float> samples, double knee) {
    constexpr std::size_t half = 32;
    std::vector<double> power(samples.size() + 1, 0.0); // running sum
    double previous = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = static_cast<double>(samples[i]);
        const double y = x - listener_emphasis * previous;
        previous = x;
        power[i + 1] = power[i] + y * y;
    }
    std::vector<double> envelope(samples.size(), 0.0);
    double loudest = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t from = i >= half ? i - half : 0;
        const std::size_t to = std::min(i + half, samples.size());
        envelope[i] = std::sqrt((power[to] - power[from]) / static_cast<double>(to - from));
        loudest = std::max(loudest, envelope[i]);
    }
    for (double& e : envelope) e = loudest > 0.0 ? std::min(1.0, e / (loudest * knee)) : 0.0;
    return envelope;
}

// Level by thinning: a weak sound keeps only a share of the sign's excursions from the level
// the speaker starts at, the share of its power (the envelope over `knee`, squared), so that
// the speaker makes fewer edges where the sound is weak. What is kept are the sign's own short
// pulses, so the thinned sound keeps the sign's brightness rather than turning into a drone.
void thin_excursions(std::span<const float> samples, double knee, std::vector<std::uint8_t>& bits) {
    if (bits.empty()) return;
    const std::vector<double> duty = gate_duty(samples, knee);
    const std::uint8_t rest = bits.front();
    double owed = 0.0;
    for (std::size_t i = 0; i < bits.size();) {
        if (bits[i] == rest) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bits.size() && bits[end] != rest) ++end;
        owed += duty[i] * duty[i];
        if (owed >= 0.5)
            owed -= 1.0;
        else
            std::fill(bits.begin() + static_cast<std::ptrdiff_t>(i),
                      bits.begin() + static_cast<std::ptrdiff_t>(end), rest);
        i = end;
    }
}

// The loudest of `values` within `reach` samples before each sample (itself included), by a
// queue of the candidates, loudest first.
std::vector<double> loudest_before(const std::vector<double>& values, std::size_t reach) {
    std::vector<double> out(values.size());
    std::deque<std::size_t> candidates;
    for (std::size_t i = 0; i < values.size(); ++i) {
        while (!candidates.empty() && values[candidates.back()] <= values[i]) candidates.pop_back();
        candidates.push_back(i);
        if (candidates.front() + reach < i) candidates.pop_front();
        out[i] = values[candidates.front()];
    }
    return out;
}

// How far each side of a dip the louder sound is looked for.
constexpr double dip_reach_ms = 60.0;

// Gaps kept: where the envelope dips `dip_db` below the louder sound on both sides (within
// dip_reach_ms), as in the closure before a stop, the speaker holds still. At one bit a closure
// 12 dB down would otherwise sound as loud as the vowel before it, and "it" would run on as "is".
void hold_dips(std::span<const float> samples, double dip_db, std::vector<std::uint8_t>& bits) {
    std::vector<double> envelope = gate_duty(samples, 1.0);
    const std::size_t n = std::min(bits.size(), envelope.size());
    envelope.resize(n);
    const auto reach = static_cast<std::size_t>(dip_reach_ms * speaker_rate_hz / 1000.0);
    const double ratio = std::pow(10.0, -dip_db / 20.0);
    const std::vector<double> before = loudest_before(envelope, reach);
    std::vector<double> after = loudest_before({envelope.rbegin(), envelope.rend()}, reach);
    std::reverse(after.begin(), after.end());
    for (std::size_t i = 1; i < n; ++i)
        if (envelope[i] < ratio * std::min(before[i], after[i])) bits[i] = bits[i - 1];
}

} // namespace

Settings default_settings() {
    return Settings{};
}

Settings plain_sign_settings() {
    Settings settings;
    settings.high_pass_hz = 0.0;
    settings.low_pass_hz = 0.0;
    settings.hysteresis = 0.0;
    settings.passes = 0.0;
    return settings;
}

std::vector<float> emphasise(std::span<const float> samples, const Settings& settings) {
    std::vector<float> out(samples.begin(), samples.end());
    const bool high = settings.high_pass_hz > 0.0;
    const bool low = settings.low_pass_hz > 0.0 && settings.low_pass_hz < speaker_rate_hz / 2.0;
    if (!high && !low) return out;
    Biquad high_pass = high ? make_pass(settings.high_pass_hz, speaker_rate_hz, true) : Biquad{};
    Biquad low_pass = low ? make_pass(settings.low_pass_hz, speaker_rate_hz, false) : Biquad{};
    for (float& s : out)
        s = static_cast<float>(low_pass.run(high_pass.run(static_cast<double>(s))));
    return out;
}

std::vector<std::uint8_t> quantise(std::span<const float> samples, const Settings& settings) {
    const std::vector<float> emphasised = emphasise(samples, settings);
    const double peak = static_cast<double>(peak_of(emphasised));
    std::vector<std::uint8_t> bits(emphasised.size(), 0);
    const double threshold = settings.hysteresis * peak;
    const bool gated = settings.gate_knee > 0.0;
    const std::vector<double> duty =
        gated ? gate_duty(samples, settings.gate_knee) : std::vector<double>{};
    const auto block = static_cast<std::size_t>(std::clamp(settings.gate_block, 1.0, 1e6));
    std::uint8_t bit = 0;
    double owed = 0.0;
    bool active = true;
    for (std::size_t i = 0; i < emphasised.size(); ++i) {
        if (gated && i % block == 0) {
            // Error diffusion over blocks: the share of active blocks follows the duty.
            double mean = 0.0;
            const std::size_t end = std::min(i + block, emphasised.size());
            for (std::size_t j = i; j < end; ++j) mean += duty[j];
            owed += mean / static_cast<double>(end - i);
            active = owed >= 0.5;
            if (active) owed -= 1.0;
        }
        const double x = static_cast<double>(emphasised[i]);
        if (active && x > threshold) bit = 1;
        if (active && x < -threshold) bit = 0;
        bits[i] = bit;
    }
    if (settings.thin_knee > 0.0) thin_excursions(samples, settings.thin_knee, bits);
    if (peak > 0.0 && settings.passes >= 1.0) refine_bits(samples, bits, settings);
    if (settings.dip_db > 0.0) hold_dips(samples, settings.dip_db, bits);
    return bits;
}

std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> bits) {
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8, 0);
    const std::uint8_t last = bits.empty() ? 0 : bits.back();
    for (std::size_t i = 0; i < bytes.size() * 8; ++i) {
        const std::uint8_t bit = i < bits.size() ? bits[i] : last;
        if (bit != 0) bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80u >> (i % 8)));
    }
    return bytes;
}

// ORDER: describe() writes the sound options, then the word options, in this order, which is
// that of data/voice.txt.
constexpr Option sound_option_table[] = {
    {"--high-pass", "HZ", &Settings::high_pass_hz, "corner of the emphasis's high-pass"},
    {"--low-pass", "HZ", &Settings::low_pass_hz, "corner of the emphasis's low-pass"},
    {"--hysteresis", "H", &Settings::hysteresis, "the output turns past H times the peak"},
    {"--passes", "N", &Settings::passes, "passes of the refinement towards the spectrum"},
    {"--floor-db", "DB", &Settings::floor_db, "bands this far below the loudest are silent"},
};
constexpr Option word_option_table[] = {
    {"--gate-knee", "K", &Settings::gate_knee, "below K of the loudest, sound in a share of time"},
    {"--gate-block", "N", &Settings::gate_block, "the gate's blocks, in samples"},
    {"--thin-knee", "K", &Settings::thin_knee, "below K of the loudest, keep a share of pulses"},
    {"--dip-db", "DB", &Settings::dip_db, "hold still in dips DB below both sides"},
};

std::span<const Option> sound_options() {
    return sound_option_table;
}

std::span<const Option> word_options() {
    return word_option_table;
}

namespace {

// The shortest text that reads back as exactly `value`, so that a described store can be
// made again byte for byte.
std::string exact(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

const Option* find_option(std::span<const Option> table, std::string_view name) {
    for (const Option& option : table)
        if (name == option.name) return &option;
    return nullptr;
}

std::string describe(const Settings& settings) {
    std::string out;
    for (const std::span<const Option> table : {sound_options(), word_options()})
        for (const Option& option : table) {
            if (!out.empty()) out += ' ';
            out += std::string(option.name) + ' ' + exact(settings.*option.setting);
        }
    return out;
}

std::string option_help(std::span<const Option> table) {
    const Settings defaults = default_settings();
    std::string out;
    for (const Option& option : table) {
        std::string left = std::string("  ") + option.name + ' ' + option.value;
        left.resize(std::max<std::size_t>(left.size() + 1, 26), ' ');
        char value[32];
        std::snprintf(value, sizeof value, "%g", defaults.*option.setting);
        out += left + option.help + " (" + value + ")\n";
    }
    return out;
}

bool apply_option(std::span<const Option> table, const std::string& name, const std::string& value,
                  Settings& settings) {
    const Option* const option = find_option(table, name);
    if (option == nullptr) return false;
    std::size_t used = 0;
    double parsed = -1.0;
    try {
        parsed = std::stod(value, &used);
    } catch (const std::out_of_range&) {
        // Too large for a double: as bad a value as any other.
    }
    if (used != value.size() || !std::isfinite(parsed) || parsed < 0.0)
        throw std::invalid_argument("bad value for " + name + ": " + value);
    settings.*option->setting = parsed;
    return true;
}

std::vector<float> resample(std::span<const float> samples, double from_hz, double to_hz) {
    if (samples.empty()) return {};
    const auto out_count =
        static_cast<std::size_t>(std::ceil(static_cast<double>(samples.size()) * to_hz / from_hz));
    std::vector<float> out(out_count + 16, 0.0f);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // one thread: same bytes every run
    std::size_t done = 0;
    const soxr_error_t error =
        soxr_oneshot(from_hz, to_hz, 1, samples.data(), samples.size(), nullptr, out.data(),
                     out.size(), &done, &io, &quality, &runtime);
    if (error != nullptr) throw std::runtime_error(std::string("resampling failed: ") + error);
    out.resize(std::min(done, out_count));
    return out;
}

} // namespace quantiser
