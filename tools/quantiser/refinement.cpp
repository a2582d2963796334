// Matching the ear's view of a word with one bit: the emphasised sign keeps the formant that
// dominates each instant, but it loses the others, and with them the height of a vowel (at,
// and, back, come). Starting from that sign, the refinement flips single bits wherever the
// flip brings the short-time spectrum of the speaker's output, in bands spaced as the ear
// spaces them, nearer the spectrum of the word itself. Only the envelope is compared (a
// truncated cepstrum of the band levels), so the bits are free in phase and fine structure,
// which one bit cannot follow anyway.
#include "refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace quantiser {
namespace {

constexpr std::size_t band_count = 30;
constexpr std::size_t cepstrum_count = 13;
constexpr double lowest_hz = 130.0;

double mel(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double hz_of_mel(double m) {
    return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0);
}

struct Band {
    std::size_t first = 0;       // bins first..first + weights.size() - 1, from first_bin
    std::vector<double> weights; // the band's triangle times the ear's emphasis of the bin
};

// What every frame of one size shares: the window, the transform's rotations, the bands and
// the cosine transform of the band levels. The bands are the ear's (mel) bands from 130 Hz to
// `highest_hz`, weighted by the usual emphasis of a recogniser (1 - 0.97 z^-1).
struct Analysis {
    std::size_t frame_size, hop;
    double highest_hz;
    std::vector<double> window, cosine, sine;
    std::size_t first_bin = 0, bin_count = 0;
    std::array<Band, band_count> bands{};
    std::array<std::array<double, band_count>, cepstrum_count> dct{};

    Analysis(std::size_t size, double highest)
        : frame_size(size), hop(size / 4), highest_hz(highest), window(size), cosine(size),
          sine(size) {
        for (std::size_t m = 0; m < frame_size; ++m) {
            const double phase =
                2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(frame_size);
            window[m] = 0.5 - 0.5 * std::cos(phase);
            cosine[m] = std::cos(phase);
            sine[m] = std::sin(phase);
        }
        const double bin_hz = speaker_rate_hz / static_cast<double>(frame_size);
        std::array<double, band_count + 2> edges{};
        for (std::size_t i = 0; i < edges.size(); ++i)
            edges[i] = hz_of_mel(mel(lowest_hz) + (mel(highest_hz) - mel(lowest_hz)) *
                                                      static_cast<double>(i) /
                                                      static_cast<double>(band_count + 1));
        first_bin = static_cast<std::size_t>(std::ceil(edges.front() / bin_hz));
        const auto last_bin = static_cast<std::size_t>(std::floor(edges.back() / bin_hz));
        bin_count = last_bin - first_bin + 1;
        for (std::size_t b = 0; b < band_count; ++b) {
            Band& band = bands[b];
            band.first = SIZE_MAX;
            for (std::size_t k = first_bin; k <= last_bin; ++k) {
                const double hz = static_cast<double>(k) * bin_hz;
                double weight = 0.0;
                if (hz > edges[b] && hz <= edges[b + 1])
                    weight = (hz - edges[b]) / (edges[b + 1] - edges[b]);
                else if (hz > edges[b + 1] && hz < edges[b + 2])
                    weight = (edges[b + 2] - hz) / (edges[b + 2] - edges[b + 1]);
                if (weight <= 0.0) continue;
                const double w = 2.0 * std::numbers::pi * static_cast<double>(k) /
                                 static_cast<double>(frame_size);
                constexpr double a = listener_emphasis; // |1 - a e^-jw|^2
                weight *= 1.0 - 2.0 * a * std::cos(w) + a * a;
                if (band.first == SIZE_MAX) band.first = k - first_bin;
                band.weights.resize(k - first_bin - band.first + 1, 0.0);
                band.weights.back() = weight;
            }
            // A band too narrow to hold a bin of this frame size takes its nearest bin.
            if (band.first == SIZE_MAX) {
                const auto k = static_cast<std::size_t>(std::lround(edges[b + 1] / bin_hz));
                band.first = std::clamp(k, first_bin, last_bin) - first_bin;
                band.weights = {1.0};
            }
        }
        for (std::size_t c = 0; c < cepstrum_count; ++c) {
            const double scale = std::sqrt((c == 0 ? 1.0 : 2.0) / band_count);
            for (std::size_t b = 0; b < band_count; ++b)
                dct[c][b] = scale * std::cos(std::numbers::pi * static_cast<double>(c) *
                                             (static_cast<double>(b) + 0.5) / band_count);
        }
    }

    std::size_t rotation(std::size_t bin, std::size_t m) const {
        return ((first_bin + bin) * m) & (frame_size - 1);
    }

    // The bins first_bin.. of the windowed frame starting at `at`.
    void transform(const double* at, std::complex<double>* bins) const {
        for (std::size_t i = 0; i < bin_count; ++i) {
            double re = 0.0, im = 0.0;
            for (std::size_t m = 0; m < frame_size; ++m) {
                const std::size_t j = rotation(i, m);
                const double x = at[m] * window[m];
                re += x * cosine[j];
                im -= x * sine[j];
            }
            bins[i] = {re, im};
        }
    }

    void band_energies(const std::complex<double>* bins, double* energy) const {
        for (std::size_t b = 0; b < band_count; ++b) {
            const Band& band = bands[b];
            double sum = 0.0;
            for (std::size_t i = 0; i < band.weights.size(); ++i)
                sum += band.weights[i] * std::norm(bins[band.first + i]);
            energy[b] = sum;
        }
    }

    // The squared distance of two frames' truncated cepstra, from their band levels; the
    // first coefficient, the frame's overall level, counts as much as each of the others.
    double distance(const double* levels, const double* target) const {
        std::array<double, band_count> difference{};
        for (std::size_t b = 0; b < band_count; ++b) difference[b] = levels[b] - target[b];
        double sum = 0.0;
        for (std::size_t c = 0; c < cepstrum_count; ++c) {
            double coefficient = 0.0;
            for (std::size_t b = 0; b < band_count; ++b) coefficient += dct[c][b] * difference[b];
            sum += coefficient * coefficient;
        }
        return sum;
    }
};

// Frames of 256 samples, 27 ms at the speaker rate, compared in bands up to 4.5 kHz.
constexpr std::size_t frame_size = 256;
constexpr double top_hz = 4'500.0;

const Analysis& analysis() {
    static const Analysis made(frame_size, top_hz);
    return made;
}

// The speaker's output against the word: the output's bins and cost
// for every frame, and the word's band levels.
class Matcher {
  public:
    Matcher(const Analysis& a, std::span<const float> samples, std::span<const double> output,
            double floor_db)
        : a_(a), frames_((samples.size() - a.frame_size) / a.hop + 1),
          bins_(frames_ * a_.bin_count), target_(frames_ * band_count), cost_(frames_),
          trial_(4 * a_.bin_count) {
        std::vector<double> word(samples.begin(), samples.end());
        std::vector<std::complex<double>> scratch(a_.bin_count);
        std::vector<double> word_energy(frames_ * band_count);
        std::vector<double> output_energy(frames_ * band_count);
        for (std::size_t f = 0; f < frames_; ++f) {
            a_.transform(&word[f * a_.hop], scratch.data());
            a_.band_energies(scratch.data(), &word_energy[f * band_count]);
            a_.transform(&output[f * a_.hop], &bins_[f * a_.bin_count]);
            a_.band_energies(&bins_[f * a_.bin_count], &output_energy[f * band_count]);
        }
        // The word's level is set to the output's over the word's loud frames (within 20 dB
        // of its loudest), so that the levels are compared, not the scales.
        std::vector<double> word_total(frames_, 0.0), output_total(frames_, 0.0);
        for (std::size_t f = 0; f < frames_; ++f)
            for (std::size_t b = 0; b < band_count; ++b) {
                word_total[f] += word_energy[f * band_count + b];
                output_total[f] += output_energy[f * band_count + b];
            }
        const double loudest = *std::max_element(word_total.begin(), word_total.end());
        double log_gain = 0.0;
        int loud = 0;
        for (std::size_t f = 0; f < frames_; ++f) {
            if (word_total[f] <= 0.0 || word_total[f] < loudest * 0.01 || output_total[f] <= 0.0)
                continue;
            log_gain += std::log(output_total[f] / word_total[f]);
            ++loud;
        }
        const double gain = loud > 0 ? std::exp(log_gain / loud) : 1.0;
        double peak_band = 0.0;
        for (double& e : word_energy) {
            e *= gain;
            peak_band = std::max(peak_band, e);
        }
        floor_ = std::max(peak_band * std::pow(10.0, -floor_db / 10.0), 1e-12);
        for (std::size_t i = 0; i < word_energy.size(); ++i)
            target_[i] = std::log(word_energy[i] + floor_);
        for (std::size_t f = 0; f < frames_; ++f)
            cost_[f] = frame_cost(f, &bins_[f * a_.bin_count]);
    }

    double total_cost() const {
        double sum = 0.0;
        for (const double c : cost_) sum += c;
        return sum;
    }

    // How the cost would change if the output at `n` moved by `change`; the frames' new
    // state is kept for commit().
    double try_change(std::size_t n, double change) {
        first_ = n >= a_.frame_size ? (n - a_.frame_size) / a_.hop + 1 : 0;
        last_ = std::min(n / a_.hop, frames_ - 1);
        double delta = 0.0;
        for (std::size_t f = first_; f <= last_; ++f) {
            std::complex<double>* bins = &trial_[(f - first_) * a_.bin_count];
            const std::complex<double>* now = &bins_[f * a_.bin_count];
            const std::size_t m = n - f * a_.hop;
            const double step = change * a_.window[m];
            for (std::size_t i = 0; i < a_.bin_count; ++i) {
                const std::size_t j = a_.rotation(i, m);
                bins[i] = now[i] + std::complex<double>(step * a_.cosine[j], -step * a_.sine[j]);
            }
            trial_cost_[f - first_] = frame_cost(f, bins);
            delta += trial_cost_[f - first_] - cost_[f];
        }
        return delta;
    }

    void commit() {
        for (std::size_t f = first_; f <= last_; ++f) {
            std::copy_n(&trial_[(f - first_) * a_.bin_count], a_.bin_count,
                        &bins_[f * a_.bin_count]);
            cost_[f] = trial_cost_[f - first_];
        }
    }

  private:
    double frame_cost(std::size_t f, const std::complex<double>* bins) const {
        std::array<double, band_count> levels{};
        a_.band_energies(bins, levels.data());
        for (double& level : levels) level = std::log(level + floor_);
        return a_.distance(levels.data(), &target_[f * band_count]);
    }

    const Analysis& a_;
    std::size_t frames_;
    std::vector<std::complex<double>> bins_;
    std::vector<double> target_;
    std::vector<double> cost_;
    std::vector<std::complex<double>> trial_;
    std::array<double, 5> trial_cost_{};
    std::size_t first_ = 0, last_ = 0;
    double floor_ = 1e-12;
};

} // namespace

MatchResult refine_bits(std::span<const float> samples, std::vector<std::uint8_t>& bits,
                        const Settings& settings) {
    MatchResult result;
    if (samples.size() < frame_size || bits.size() != samples.size()) return result;
    std::vector<double> output(bits.size());
    for (std::size_t n = 0; n < bits.size(); ++n) output[n] = bits[n] != 0 ? 1.0 : -1.0;
    Matcher matcher(analysis(), samples, output, settings.floor_db);
    result.cost_before = matcher.total_cost();
    const auto passes = static_cast<int>(std::min(settings.passes, 1'000.0));
    for (int pass = 0; pass < passes; ++pass) {
        std::size_t flips = 0;
        for (std::size_t n = 0; n < output.size(); ++n) {
            if (matcher.try_change(n, -2.0 * output[n]) >= -1e-9) continue;
            matcher.commit();
            output[n] = -output[n];
            ++flips;
        }
        result.flips += flips;
        if (flips == 0) break;
    }
    result.cost_after = matcher.total_cost();
    for (std::size_t n = 0; n < bits.size(); ++n) bits[n] = output[n] > 0.0 ? 1 : 0;
    return result;
}

} // namespace quantiser
