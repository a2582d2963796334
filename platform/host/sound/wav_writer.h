// A mono 16-bit PCM WAV file, written as frames arrive.
//
// The header goes first with the sizes that streaming writers use for "length unknown"
// (0xFFFFFFFF), so that a file cut short where nothing can be done (SIGKILL, a power cut)
// is still read to its last sample. To a file that can be sought (a regular file) the real
// sizes are filled in when it is closed, also after a failed write (a full disk), and when a
// signal that can be caught ends the program in the middle: the header then counts the
// frames that reached the file. To a pipe, a FIFO
// or a device the header stays as it went, and nothing is written after the last frame.
//
// The sizes of a WAV file are 32-bit: past 4 GiB of samples (about 12.4 hours at 48 kHz)
// both stay at their largest values, the RIFF size 36 more than the data size, and the
// frames beyond are written all the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_sink.h"

namespace platform::host::sound {

constexpr std::size_t wav_header_bytes = 44;
// The data size of a file whose length is not known, and the RIFF size that goes with it.
constexpr std::uint32_t wav_unknown_size = 0xFFFFFFFFu;
// The largest data size that a header can hold with its RIFF size, in whole frames.
constexpr std::uint32_t wav_largest_data_bytes = (0xFFFFFFFFu - 36) & ~1u;

// The header of a file that holds `data_bytes` bytes of samples (clamped as above), or, with
// `length_known` false, the streaming header. Safe in a signal handler.
std::array<std::uint8_t, wav_header_bytes> wav_header(std::uint32_t rate_hz,
                                                      std::uint64_t data_bytes, bool length_known);

class WavWriter final : public board::FrameSink {
  public:
    WavWriter() = default;
    ~WavWriter() override { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Opens `path`, or standard output for "-". False, with errno set, when it cannot.
    bool open(const std::string& path, std::uint32_t rate_hz);
    // Writes the frames; after the first write that fails the rest are dropped and error()
    // tells why.
    void write(const float* frames, std::size_t count) override;
    // Writes what is gathered so far: a reader of the pipe or file then has every frame
    // written. False when any write failed.
    bool flush() override;
    // Writes what is buffered and finishes the header. False when any write failed.
    bool close();
    bool is_open() const { return fd_ >= 0; }
    bool streaming() const { return !seekable_; }
    // The errno of the first write that failed, 0 while none has.
    int error() const { return error_; }

    // From now on every signal that ends the program and can be caught (SIGINT, SIGTERM,
    // SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGABRT, SIGSEGV, the real-time ones and the rest)
    // finishes the header of the file open then before the signal takes its course (the
    // handler installed before, or the default action). A handler before that returns lets
    // the program go on, and the header says "length unknown" again. Call it after every
    // other handler for those signals is in place.
    static void finish_on_ending_signals();

  private:
    void write_bytes(const void* data, std::size_t bytes);

    int fd_ = -1;
    bool owns_fd_ = false;
    bool seekable_ = false;
    std::int64_t start_ = 0; // where the header lies in the file
    std::uint32_t rate_hz_ = 0;
    int error_ = 0;
    std::vector<std::int16_t> samples_; // little-endian, as the file holds them
};

} // namespace platform::host::sound
