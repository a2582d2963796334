#include "say.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <flite/flite.h>

extern "C" {
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
}

namespace voice {
namespace {

// The trim of a recording: its frames, what counts as silence, what is kept beyond the sound.
constexpr double trim_frame_seconds = 0.005;
constexpr double trim_db = 40.0;
constexpr double trim_margin_ms = 15.0;
// Each end of a fitted word fades in and out over this, so that it starts and stops softly.
constexpr double fade_ms = 4.0;

struct FliteVoice {
    const char* name;
    cst_voice* (*enroll)(const char*);
};
// The voices of Debian's libflite1 that the word list may name (flite's own names, as its
// command's -voice takes them).
constexpr FliteVoice flite_voices[] = {
    {"rms", register_cmu_us_rms}, {"awb", register_cmu_us_awb},     {"slt", register_cmu_us_slt},
    {"kal", register_cmu_us_kal}, {"kal16", register_cmu_us_kal16},
};

// The voice `name`, enrolled once for the process; nullptr for a voice flite does not hold.
cst_voice* flite_voice(std::string_view name) {
    static const bool started = flite_init() == 0;
    (void)started;
    for (const FliteVoice& v : flite_voices)
        if (name == v.name) {
            static cst_voice* enrolled[std::size(flite_voices)] = {};
            cst_voice*& voice = enrolled[&v - flite_voices];
            if (voice == nullptr) voice = v.enroll(nullptr);
            return voice;
        }
    return nullptr;
}

struct UtteranceDeleter {
    void operator()(cst_utterance* u) const { delete_utterance(u); }
};

} // namespace

bool flite_has(std::string_view voice) {
    return std::any_of(std::begin(flite_voices), std::end(flite_voices),
                       [&](const FliteVoice& v) { return voice == v.name; });
}

Recording record(const Rendering& rendering) {
    cst_voice* voice = flite_voice(rendering.voice);
    if (voice == nullptr) throw std::runtime_error("flite has no voice " + rendering.voice);
    // The pace is the voice's own feature, as flite's command sets it (--setf).
    feat_set_float(voice->features, "duration_stretch", static_cast<float>(rendering.pace));
    // flite's voices draw the noise of their excitation from the C library's generator: each
    // word starts it afresh, as a process of its own would, so that a word sounds the same
    // whatever was said before it (and as flite's command says it).
    std::srand(1);
    const std::unique_ptr<cst_utterance, UtteranceDeleter> utterance(
        rendering.phones ? flite_synth_phones(rendering.text.c_str(), voice)
                         : flite_synth_text(rendering.text.c_str(), voice));
    const cst_wave* wave = utterance ? utt_wave(utterance.get()) : nullptr;
    if (wave == nullptr || cst_wave_num_samples(wave) <= 0)
        throw std::runtime_error("flite says nothing for \"" + rendering.text + "\"");
    Recording said;
    said.rate_hz = cst_wave_sample_rate(wave);
    said.samples.resize(static_cast<std::size_t>(cst_wave_num_samples(wave)));
    // As a WAV file of flite's is read: full scale 32,768.
    for (std::size_t i = 0; i < said.samples.size(); ++i)
        said.samples[i] = static_cast<float>(cst_wave_samples(wave)[i]) / 32768.0f;
    return trim_silence(said);
}

Recording trim_silence(const Recording& recording) {
    const std::vector<float>& audio = recording.samples;
    const auto frame = static_cast<std::size_t>(recording.rate_hz * trim_frame_seconds);
    const std::size_t frames = audio.size() / frame;
    std::vector<double> energy(frames, 0.0);
    double loudest = 0.0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < frame; ++i) {
            const double s = audio[f * frame + i];
            energy[f] += s * s;
        }
        loudest = std::max(loudest, energy[f]);
    }
    const double floor = loudest * std::pow(10.0, -trim_db / 10.0);
    std::size_t first = frames, last = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        if (energy[f] > floor) {
            first = std::min(first, f);
            last = f;
        }
    }
    if (first == frames) throw std::runtime_error("a recording is silent");
    const auto margin = static_cast<std::size_t>(recording.rate_hz * trim_margin_ms / 1000.0);
    const std::size_t begin = first * frame > margin ? first * frame - margin : 0;
    const std::size_t end = std::min(audio.size(), (last + 1) * frame + margin);
    return {{audio.begin() + static_cast<std::ptrdiff_t>(begin),
             audio.begin() + static_cast<std::ptrdiff_t>(end)},
            recording.rate_hz};
}

std::vector<float> fit_to_speaker(const Recording& word, const Fit& fit) {
    std::vector<float> out;
    if (fit.samples == 0) {
        out = quantiser::resample(word.samples, word.rate_hz, quantiser::speaker_rate_hz);
        if (out.size() > fit.most_samples) {
            if (!fit.cut_longer) throw TooLong(out.size());
            out.resize(fit.most_samples);
        }
    } else {
        const double target = static_cast<double>(fit.samples) / quantiser::speaker_rate_hz;
        const std::vector<float> stretched =
            fit.stretch(word.samples, word.rate_hz, target / word.seconds());
        out = quantiser::resample(stretched, word.rate_hz, quantiser::speaker_rate_hz);
        // The stretcher's length is within a few ms of the target: take the difference evenly
        // from both ends (the margins, which are quiet), or pad them with silence.
        if (out.size() > fit.samples) {
            const std::size_t cut = (out.size() - fit.samples) / 2;
            out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(cut));
            out.resize(fit.samples);
        } else if (out.size() < fit.samples) {
            const std::size_t pad = (fit.samples - out.size()) / 2;
            out.insert(out.begin(), pad, 0.0f);
            out.resize(fit.samples, 0.0f);
        }
    }
    float peak = 0.0f;
    for (const float s : out) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f)
        for (float& s : out) s /= peak;
    const auto fade = static_cast<std::size_t>(quantiser::speaker_rate_hz * fade_ms / 1000.0);
    for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        out[i] *= gain;
        out[out.size() - 1 - i] *= gain;
    }
    return out;
}

std::vector<std::uint8_t> pack(const Recording& word, const quantiser::Settings& settings,
                               const Fit& fit, std::vector<float>* fitted) {
    std::vector<float> at_speaker = fit_to_speaker(word, fit);
    std::vector<std::uint8_t> bytes =
        quantiser::pack_bits(quantiser::quantise(at_speaker, settings));
    if (fitted != nullptr) *fitted = std::move(at_speaker);
    return bytes;
}

std::vector<std::uint8_t> say(const Rendering& rendering, const quantiser::Settings& settings,
                              const Fit& fit) {
    return pack(record(rendering), settings, fit);
}

} // namespace voice
