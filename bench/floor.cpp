// The floor for murml's render: the same band-limited steps (murml's own, platform/chips)
// and the same 16-bit conversion, written straight to a WAV file, and nothing else.
//
// It reads the 105 words from the sample store, plays their 1-bit samples one after the
// other at the regular speed (a sample every 128 timer clocks, n + 1 periods a word), adds
// every change of the level as a step of the cone's height, and takes the frames in batches
// once they are final. Nothing of the emulated PC: no ports, no interrupts, no clocks but the
// sample times.
//
// Usage: floor SAMPLE_STORE WORD_OFFSETS_CSV OUT.wav
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "band_limited_steps.h"
#include "pcm16.h"

using platform::device_rate_hz;
using platform::TimerClocks;
using platform::chips::BandLimitedSteps;
using platform::host::sound::to_pcm16;

namespace {

constexpr TimerClocks period = 128;
constexpr float step_height = 0.24f;
constexpr std::size_t batch = 1024;

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> read_all(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return bytes;
    std::uint8_t block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

// The words' first and last bytes in the store, from the offsets table (index,name,start,end).
std::vector<std::pair<unsigned, unsigned>> read_words(const char* path) {
    std::vector<std::pair<unsigned, unsigned>> words;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return words;
    char line[256];
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0'; // the header
    unsigned index = 0, start = 0, end = 0;
    char name[64];
    while (std::fscanf(file, "%u,%63[^,],%u,%u", &index, name, &start, &end) == 4)
        words.emplace_back(start, end);
    std::fclose(file);
    return words;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor SAMPLE_STORE WORD_OFFSETS_CSV OUT.wav\n");
        return 2;
    }
    const std::vector<std::uint8_t> store = read_all(argv[1]);
    const auto words = read_words(argv[2]);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr || store.empty() || words.empty()) {
        std::fprintf(stderr, "floor: cannot read the words or write %s\n", argv[3]);
        return 1;
    }
    // As murml's WAV file: the frames go out in large writes.
    std::vector<char> out_buffer(1 << 18);
    std::setvbuf(file, out_buffer.data(), _IOFBF, out_buffer.size());
    std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                               'E', 'f', 'm', 't', ' ', 16,  0,   0, 0,   1,   0,
                               1,   0,   0,   0,   0,   0,   0,   0, 0,   0,   2,
                               0,   16,  0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    put32(header + 24, device_rate_hz);
    put32(header + 28, device_rate_hz * 2);
    std::fwrite(header, 1, sizeof header, file);

    BandLimitedSteps steps(device_rate_hz);
    std::vector<float> frames(batch);
    std::vector<std::int16_t> samples(batch);
    std::uint64_t written = 0;
    auto write_ready = [&](TimerClocks until) {
        while (steps.frames_ready(until) >= batch) {
            steps.read(frames.data(), batch);
            to_pcm16(frames.data(), batch, samples.data());
            written += std::fwrite(samples.data(), sizeof(std::int16_t), batch, file);
        }
    };
    TimerClocks now = 0;
    int position = 0;
    for (const auto& [start, end] : words) {
        for (unsigned byte = start; byte <= end && byte < store.size(); ++byte) {
            for (int bit = 7; bit >= 0; --bit) {
                now += period;
                const int next = (store[byte] >> bit) & 1;
                if (next != position) {
                    steps.add_step(now, step_height * static_cast<float>(next - position));
                    position = next;
                }
            }
            write_ready(now);
        }
        now += period;
    }
    write_ready(now);
    // The last step's kernel to its end.
    const std::size_t rest =
        steps.frames_ready(now) + static_cast<std::size_t>(BandLimitedSteps::kernel_taps);
    frames.resize(rest);
    samples.resize(rest);
    steps.read(frames.data(), rest);
    to_pcm16(frames.data(), rest, samples.data());
    written += std::fwrite(samples.data(), sizeof(std::int16_t), rest, file);
    put32(header + 4, static_cast<std::uint32_t>(36 + written * 2));
    put32(header + 40, static_cast<std::uint32_t>(written * 2));
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file);
    if (std::fclose(file) != 0) return 1;
    std::fprintf(stderr, "floor: %llu frames\n", static_cast<unsigned long long>(written));
    return 0;
}
