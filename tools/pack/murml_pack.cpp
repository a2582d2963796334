// murml-pack: turns an audio file into a sound file that murml plays.
//
//   murml-pack [--trim] [quantiser options] IN OUT
//
// IN is anything libsndfile reads (WAV, FLAC, Ogg, ...); channels are mixed to mono. OUT gets
// raw packed 1-bit samples at the speed-7 rate, most significant bit first, made by the same
// emphasis and quantiser as the vocabulary. murml plays sound files shorter than 2,000 bytes, so
// longer input is refused unless --trim keeps its first 1,999 bytes. OUT is written beside
// itself under a temporary name and renamed, so it is either the whole new file or untouched.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quantiser.h"

namespace {

constexpr std::size_t max_sound_file_bytes = 1'999; // murml refuses 2,000 and more
constexpr std::size_t max_samples = max_sound_file_bytes * 8;
// A peak below this (about -80 dBFS) is taken for silence: it would quantise to noise only.
constexpr float silence_peak = 1e-4f;
constexpr double trim_fade_ms = 4.0;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the first `seconds_limit` of `path`, mixed to mono; `total_frames` is the length of the
// whole file.
std::vector<float> read_mono(const std::string& path, double seconds_limit, double& rate_hz,
                             sf_count_t& total_frames) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw Failure("cannot read " + path + ": " + sf_strerror(nullptr));
    rate_hz = info.samplerate;
    total_frames = info.frames;
    const auto frame_limit = static_cast<sf_count_t>(std::ceil(seconds_limit * rate_hz));
    std::vector<float> mono;
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    for (sf_count_t left = std::min(frame_limit, info.frames); left > 0;) {
        const sf_count_t got = sf_readf_float(file, block.data(), std::min<sf_count_t>(4096, left));
        left -= got;
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < info.channels; ++c)
                sum += block[static_cast<std::size_t>(i * info.channels + c)];
            // A float file can hold what is no sound at all; it would turn every sample the
            // resampler and the quantiser touch into noise.
            if (!std::isfinite(sum)) {
                sf_close(file);
                throw Failure(path + " holds samples that are not numbers (NaN or infinity)");
            }
            mono.push_back(sum / static_cast<float>(info.channels));
        }
    }
    const int error = sf_error(file);
    sf_close(file);
    if (error != SF_ERR_NO_ERROR)
        throw Failure("cannot read " + path + ": " + sf_error_number(error));
    return mono;
}

void write_replacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw Failure("cannot write " + path + ": " + std::strerror(errno));
    // mkstemp makes the file private; give it the mode a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const int saved_errno = errno;
    const bool closed = close(fd) == 0;
    if (written != bytes.size() || !closed) {
        std::remove(temp.c_str());
        throw Failure("cannot write " + path + ": " +
                      std::strerror(written != bytes.size() ? saved_errno : errno));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int rename_errno = errno;
        std::remove(temp.c_str());
        throw Failure("cannot write " + path + ": " + std::strerror(rename_errno));
    }
}

int usage() {
    std::cerr << "usage: murml-pack [--trim] " << quantiser::option_usage << " IN OUT\n"
              << "Makes IN (WAV, FLAC, Ogg, ...) a sound file OUT that murml plays.\n"
              << "  --trim  keep the first " << max_sound_file_bytes << " bytes ("
              << static_cast<double>(max_samples) / quantiser::speaker_rate_hz
              << " s) of a longer input instead of refusing it\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    quantiser::Settings settings = quantiser::default_settings();
    bool trim = false;
    std::vector<std::string> paths;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--trim")
                trim = true;
            else if (arg == "--help" || arg == "-h") {
                usage();
                return 0;
            } else if (arg.starts_with("--") && i + 1 < argc &&
                       quantiser::apply_option(arg, argv[i + 1], settings))
                ++i;
            else if (arg.starts_with("-") && arg.size() > 1)
                return usage();
            else
                paths.push_back(arg);
        }
    } catch (const std::exception& error) {
        std::cerr << "murml-pack: " << error.what() << '\n';
        return 2;
    }
    if (paths.size() != 2) return usage();
    const std::string& in = paths[0];
    const std::string& out = paths[1];

    try {
        // Only the start of a long file is read: what --trim keeps, with a margin for the
        // resampler's filter.
        const double read_seconds =
            static_cast<double>(max_samples) / quantiser::speaker_rate_hz + 0.1;
        double rate_hz = 0.0;
        sf_count_t total_frames = 0;
        const std::vector<float> input = read_mono(in, read_seconds, rate_hz, total_frames);
        const double seconds = static_cast<double>(total_frames) / rate_hz;
        const auto bytes =
            static_cast<std::size_t>(std::ceil(seconds * quantiser::speaker_rate_hz / 8.0));
        if (bytes > max_sound_file_bytes && !trim) {
            char message[256];
            std::snprintf(message, sizeof message,
                          "%s would give %zu bytes (%.2f s); murml plays sound files of up "
                          "to %zu bytes (%.2f s): pass --trim to keep only the start",
                          in.c_str(), bytes, seconds, max_sound_file_bytes,
                          static_cast<double>(max_samples) / quantiser::speaker_rate_hz);
            throw Failure(message);
        }
        std::vector<float> samples =
            quantiser::resample(input, rate_hz, quantiser::speaker_rate_hz);
        if (samples.size() > max_samples) {
            samples.resize(max_samples);
            const auto fade =
                static_cast<std::size_t>(quantiser::speaker_rate_hz * trim_fade_ms / 1000.0);
            for (std::size_t i = 0; i < fade; ++i)
                samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
        float peak = 0.0f;
        for (const float s : samples) peak = std::max(peak, std::fabs(s));
        if (peak < silence_peak) throw Failure(in + " is silent: there is nothing to pack");
        write_replacing(out, quantiser::pack_bits(quantiser::quantise(samples, settings)));
    } catch (const std::exception& error) {
        std::cerr << "murml-pack: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
