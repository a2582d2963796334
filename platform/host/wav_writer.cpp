/*
 * Turns float frames into 16-bit samples and appends them to a WAV file. The length is unknown
 * until the end, so open writes a header for no frames, write counts what it adds, and close goes
 * back to put the final header over the first.
 */
#include "wav_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Builds the 44 bytes that precede the samples; the RIFF size leaves out its own first 8, hence 36
// plus the data.
std::vector<std::uint8_t> header(std::uint32_t rate_hz, std::uint64_t frames) {
    const auto data_bytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 2, 0xFFFFFFF0u));
    std::vector<std::uint8_t> out;
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
    put32(out, 36 + data_bytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(static_cast<std::uint8_t>(c));
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate_hz);
    put32(out, rate_hz * 2);
    put16(out, 2);
    put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    put32(out, data_bytes);
    return out;
}

} // namespace

bool WavWriter::open(const std::string& path, std::uint32_t rate_hz) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    rate_hz_ = rate_hz;
    frames_ = 0;
    const auto h = header(rate_hz_, 0);
    std::fwrite(h.data(), 1, h.size(), file_);
    return true;
}

void WavWriter::write(const float* frames, std::size_t count) {
    if (file_ == nullptr) return;
    samples_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::clamp(frames[i], -1.0f, 1.0f) * 32767.0f;
        // The cast drops the fraction, so adding half a step away from zero makes it round: 0.5
        // scales to 16383.5 and is stored as 16384, -0.5 as -16384.
        samples_[i] = static_cast<std::int16_t>(scaled + (scaled < 0 ? -0.5f : 0.5f));
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (std::int16_t& sample : samples_) {
            const auto u = static_cast<std::uint16_t>(sample);
            sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(u << 8 | u >> 8));
        }
    }
    std::fwrite(samples_.data(), sizeof(std::int16_t), count, file_);
    frames_ += count;
}

// Does nothing without an open file, so open and the destructor can call it in either state.
void WavWriter::close() {
    if (file_ == nullptr) return;
    const auto h = header(rate_hz_, frames_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), file_);
    std::fclose(file_);
    file_ = nullptr;
}
