// A mono 16-bit PCM WAV file, written as frames arrive; its sizes are filled in on close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_sink.h"

class WavWriter final : public FrameSink {
  public:
    WavWriter() = default;
    ~WavWriter() override { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, std::uint32_t rate_hz);
    void write(const float* frames, std::size_t count) override;
    void close() override;
    bool is_open() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
    std::uint32_t rate_hz_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<std::int16_t> samples_; // little-endian, as the file holds them
};
