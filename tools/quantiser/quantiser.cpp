#include "quantiser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

Biquad make_pass(double corner_hz, double rate_hz, bool high, double quality = butterworth_q) {
    const double w0 = 2.0 * std::numbers::pi * corner_hz / rate_hz;
    const double alpha = std::sin(w0) / (2.0 * quality);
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

// A first-order high-pass by the bilinear transform, as a section with b2 = a2 = 0.
Biquad make_first_order_high_pass(double corner_hz, double rate_hz) {
    const double k = std::tan(std::numbers::pi * corner_hz / rate_hz);
    Biquad q;
    q.b0 = 1.0 / (1.0 + k);
    q.b1 = -q.b0;
    q.b2 = 0.0;
    q.a1 = (k - 1.0) / (k + 1.0);
    q.a2 = 0.0;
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

// Gaps kept: where the envelope dips `dip_db` below the louder sound on both sides (within
// `dip_ms`), as in the closure before a stop, the speaker holds still. At one bit a closure
// 12 dB down would otherwise sound as loud as the vowel before it, and "it" would run on as "is".
void hold_dips(std::span<const float> samples, double dip_db, double dip_ms,
               std::vector<std::uint8_t>& bits) {
    std::vector<double> envelope = gate_duty(samples, 1.0);
    const std::size_t n = std::min(bits.size(), envelope.size());
    envelope.resize(n);
    const auto reach =
        static_cast<std::size_t>(std::clamp(dip_ms, 1.0, 1e4) * speaker_rate_hz / 1000.0);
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

std::vector<float> emphasise(std::span<const float> samples, const Settings& settings) {
    std::vector<float> out(samples.begin(), samples.end());
    if (settings.method == Method::plain_sign) return out;
    const bool high = settings.high_pass_hz > 0.0;
    const bool low = settings.low_pass_hz > 0.0 && settings.low_pass_hz < speaker_rate_hz / 2.0;
    Biquad high_pass =
        !high ? Biquad{}
        : settings.high_pass_order < 2.0
            ? make_first_order_high_pass(settings.high_pass_hz, speaker_rate_hz)
            : make_pass(settings.high_pass_hz, speaker_rate_hz, true, settings.high_pass_q);
    Biquad high_pass_2 = high && settings.high_pass_order > 2.0
                             ? make_pass(settings.high_pass_hz, speaker_rate_hz, true)
                             : Biquad{};
    Biquad low_pass = low ? make_pass(settings.low_pass_hz, speaker_rate_hz, false) : Biquad{};
    double previous = 0.0;
    for (float& s : out) {
        const double x = static_cast<double>(s);
        double y = x - settings.tilt * previous;
        previous = x;
        y = low_pass.run(high_pass_2.run(high_pass.run(y)) + settings.low_shelf * y);
        s = static_cast<float>(y);
    }
    return out;
}

std::vector<std::uint8_t> quantise(std::span<const float> samples, const Settings& settings) {
    const std::vector<float> emphasised = emphasise(samples, settings);
    const double peak = static_cast<double>(peak_of(emphasised));
    std::vector<std::uint8_t> bits(emphasised.size(), 0);
    if (settings.method == Method::shaped) {
        // Error feedback: u = x - c e[n-1], y = L sign(u), e[n] = y - u. With c = 1 the error
        // is shaped by (1 - z^-1), a first-order sigma-delta.
        const double level = settings.output_level * peak;
        const double threshold = settings.hysteresis * peak;
        double error = 0.0;
        std::uint8_t bit = 0;
        for (std::size_t i = 0; i < emphasised.size(); ++i) {
            const double x = static_cast<double>(emphasised[i]);
            if (std::fabs(x) <= threshold) {
                // Below the hysteresis the speaker rests: fed-back error alone would make it
                // idle at half the sample rate, a loud whistle in every pause.
                error = 0.0;
                bits[i] = bit;
                continue;
            }
            const double u = x - settings.feedback * error;
            bit = u >= 0.0 ? 1 : 0;
            const double y = bit != 0 ? level : -level;
            error = std::clamp(y - u, -2.0 * level, 2.0 * level);
            bits[i] = bit;
        }
        return bits;
    }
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
    if (settings.method == Method::matched && peak > 0.0) refine_bits(samples, bits, settings);
    if (settings.dip_db > 0.0) hold_dips(samples, settings.dip_db, settings.dip_ms, bits);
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

const char* const option_usage =
    "[--method plain_sign|emphasis_sign|shaped|matched] [--high-pass HZ]\n"
    "  [--high-pass-order 1|2|4] [--high-pass-q Q] [--low-shelf G] [--low-pass HZ] [--tilt T]\n"
    "  [--hysteresis H] [--gate-knee K] [--gate-block N] [--feedback C] [--output-level L]\n"
    "  [--passes N] [--floor-db DB] [--short-frames W] [--flip-cost C]\n"
    "  [--thin-knee K] [--level-weight W] [--top-hz HZ] [--dip-db DB] [--dip-ms MS]";

// ORDER METHOD: the names of --method.
constexpr const char* method_names[] = {"plain_sign", "emphasis_sign", "shaped", "matched"};
static_assert(std::size(method_names) == static_cast<std::size_t>(Method::matched) + 1);

namespace {

// The shortest text that reads back as exactly `value`, so that a described store can be
// made again byte for byte.
std::string exact(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

std::string describe(const Settings& settings) {
    std::string out = std::string("--method ") + method_names[static_cast<int>(settings.method)];
    const std::pair<const char*, double> numbers[] = {
        {"--high-pass", settings.high_pass_hz},
        {"--high-pass-order", settings.high_pass_order},
        {"--high-pass-q", settings.high_pass_q},
        {"--low-shelf", settings.low_shelf},
        {"--low-pass", settings.low_pass_hz},
        {"--tilt", settings.tilt},
        {"--hysteresis", settings.hysteresis},
        {"--gate-knee", settings.gate_knee},
        {"--gate-block", settings.gate_block},
        {"--feedback", settings.feedback},
        {"--output-level", settings.output_level},
        {"--passes", settings.passes},
        {"--floor-db", settings.floor_db},
        {"--short-frames", settings.short_frames},
        {"--flip-cost", settings.flip_cost},
        {"--thin-knee", settings.thin_knee},
        {"--level-weight", settings.level_weight},
        {"--top-hz", settings.top_hz},
        {"--dip-db", settings.dip_db},
        {"--dip-ms", settings.dip_ms},
    };
    for (const auto& [name, value] : numbers) {
        const bool shaping =
            std::string_view(name) == "--feedback" || std::string_view(name) == "--output-level";
        const bool matching =
            std::string_view(name) == "--passes" || std::string_view(name) == "--floor-db" ||
            std::string_view(name) == "--short-frames" || std::string_view(name) == "--flip-cost" ||
            std::string_view(name) == "--level-weight" || std::string_view(name) == "--top-hz";
        if (shaping && settings.method != Method::shaped) continue;
        if (matching && settings.method != Method::matched) continue;
        out += std::string(" ") + name + " " + exact(value);
    }
    return out;
}

bool apply_option(const std::string& name, const std::string& value, Settings& settings) {
    if (name == "--method") {
        for (std::size_t m = 0; m < std::size(method_names); ++m) {
            if (value == method_names[m]) {
                settings.method = static_cast<Method>(m);
                return true;
            }
        }
        throw std::invalid_argument("unknown method " + value);
    }
    double* const number = name == "--high-pass"         ? &settings.high_pass_hz
                           : name == "--high-pass-order" ? &settings.high_pass_order
                           : name == "--high-pass-q"     ? &settings.high_pass_q
                           : name == "--low-shelf"       ? &settings.low_shelf
                           : name == "--low-pass"        ? &settings.low_pass_hz
                           : name == "--tilt"            ? &settings.tilt
                           : name == "--hysteresis"      ? &settings.hysteresis
                           : name == "--gate-knee"       ? &settings.gate_knee
                           : name == "--gate-block"      ? &settings.gate_block
                           : name == "--feedback"        ? &settings.feedback
                           : name == "--output-level"    ? &settings.output_level
                           : name == "--passes"          ? &settings.passes
                           : name == "--floor-db"        ? &settings.floor_db
                           : name == "--short-frames"    ? &settings.short_frames
                           : name == "--flip-cost"       ? &settings.flip_cost
                           : name == "--thin-knee"       ? &settings.thin_knee
                           : name == "--level-weight"    ? &settings.level_weight
                           : name == "--top-hz"          ? &settings.top_hz
                           : name == "--dip-db"          ? &settings.dip_db
                           : name == "--dip-ms"          ? &settings.dip_ms
                                                         : nullptr;
    if (number == nullptr) return false;
    std::size_t used = 0;
    const double parsed = std::stod(value, &used);
    if (used != value.size() || !std::isfinite(parsed) || parsed < 0.0)
        throw std::invalid_argument("bad value for " + name + ": " + value);
    *number = parsed;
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
