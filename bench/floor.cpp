// The floor for murml's render: a plain streaming program doing the same work and no more.
//
// It reads the 105 words from the sample store, plays their 1-bit samples one after the
// other at the regular speed (a sample every 128 timer clocks, n + 1 periods a word), adds
// every change of the level as a band-limited step of 40 taps chosen from 64 phases, keeps
// a running sum through a one-pole DC filter, converts to int16 and writes a WAV file.
// Nothing of the emulated PC: no ports, no interrupts, no clocks but the sample times.
//
// Usage: floor SAMPLE_STORE WORD_OFFSETS_CSV OUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t timer_hz = 1'193'182;
constexpr std::uint64_t rate_hz = 48'000;
constexpr std::uint64_t period = 128;
constexpr int taps = 40;
constexpr int phases = 64;
constexpr std::size_t block = 1024;
constexpr float step_height = 0.24f;

float kernel[phases + 1][taps];

// A Blackman-windowed sinc at 18 kHz, integrated once on a grid four times finer than the
// phases, then read per phase as the step's differences from frame to frame.
void build_kernel() {
    const double cutoff = 18'000.0 / rate_hz;
    const double half = taps / 2.0;
    constexpr int per_frame = phases * 4;
    std::vector<double> step(taps * per_frame + 1, 0.0);
    for (int k = 1; k <= taps * per_frame; ++k) {
        const double x = (k - 0.5) / per_frame - half;
        const double w =
            0.42 + 0.5 * std::cos(M_PI * x / half) + 0.08 * std::cos(2 * M_PI * x / half);
        const double s = x == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * x) / (M_PI * x);
        step[k] = step[k - 1] + s * w / per_frame;
    }
    const double total = step.back();
    for (int phase = 0; phase <= phases; ++phase) {
        double previous = 0.0;
        for (int tap = 0; tap < taps; ++tap) {
            const int at = (tap + 1) * per_frame - phase * 4;
            const double value =
                at <= 0 ? 0.0 : step[at < taps * per_frame ? at : taps * per_frame] / total;
            kernel[phase][tap] = float(value - previous);
            previous = value;
        }
        kernel[phase][taps - 1] += float(1.0 - previous);
    }
}

struct Output {
    std::FILE* file = nullptr;
    std::vector<float> pending = std::vector<float>(block + taps, 0.0f);
    std::uint64_t first_frame = 0; // frame of pending[0]
    double level = 0, dc_in = 0, dc_out = 0;
    double pole = std::exp(-2 * M_PI * 30.0 / rate_hz);
    std::vector<std::int16_t> samples;
    std::uint64_t written = 0;

    void flush_block(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            level += pending[i];
            dc_out = level - dc_in + pole * dc_out;
            dc_in = level;
            float v = float(dc_out) * 32767.0f;
            v = v > 32767.0f ? 32767.0f : v < -32767.0f ? -32767.0f : v;
            samples.push_back(std::int16_t(std::lrintf(v)));
        }
        std::memmove(pending.data(), pending.data() + count,
                     (pending.size() - count) * sizeof(float));
        std::fill(pending.end() - std::ptrdiff_t(count), pending.end(), 0.0f);
        first_frame += count;
        if (samples.size() >= 32'768) write_samples();
    }
    void write_samples() {
        std::fwrite(samples.data(), 2, samples.size(), file);
        written += samples.size();
        samples.clear();
    }
    void step(std::uint64_t when, float delta) {
        const std::uint64_t scaled = when * rate_hz;
        const std::uint64_t frame = scaled / timer_hz;
        while (frame >= first_frame + block) flush_block(block);
        const int phase = int((scaled % timer_hz) * phases / timer_hz);
        float* to = pending.data() + (frame - first_frame);
        for (int tap = 0; tap < taps; ++tap) to[tap] += delta * kernel[phase][tap];
    }
};

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor SAMPLE_STORE WORD_OFFSETS_CSV OUT.wav\n");
        return 2;
    }
    std::ifstream store_file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> store{std::istreambuf_iterator<char>(store_file), {}};
    std::ifstream csv(argv[2]);
    std::string line;
    std::getline(csv, line);
    std::vector<std::pair<unsigned, unsigned>> words;
    while (std::getline(csv, line)) {
        std::stringstream fields(line);
        std::string index, name, start, end;
        std::getline(fields, index, ',');
        std::getline(fields, name, ',');
        std::getline(fields, start, ',');
        std::getline(fields, end, ',');
        words.emplace_back(unsigned(std::stoul(start)), unsigned(std::stoul(end)));
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr || store.empty() || words.empty()) {
        std::fprintf(stderr, "floor: cannot read the words or write %s\n", argv[3]);
        return 1;
    }
    build_kernel();
    std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                               'E', 'f', 'm', 't', ' ', 16,  0,   0, 0,   1,   0,
                               1,   0,   0,   0,   0,   0,   0,   0, 0,   0,   2,
                               0,   16,  0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    put32(header + 24, rate_hz);
    put32(header + 28, rate_hz * 2);
    std::fwrite(header, 1, sizeof header, file);

    Output out;
    out.file = file;
    std::uint64_t now = 0;
    int position = 0;
    std::uint64_t steps = 0;
    for (const auto& [start, end] : words) {
        std::uint64_t at = now;
        for (unsigned byte = start; byte <= end && byte < store.size(); ++byte) {
            for (int bit = 7; bit >= 0; --bit) {
                at += period;
                const int next = (store[byte] >> bit) & 1;
                if (next != position) {
                    out.step(at, step_height * float(next - position));
                    position = next;
                    ++steps;
                }
            }
        }
        now = at + period;
    }
    const std::uint64_t end_frame = now * rate_hz / timer_hz + taps / 2;
    while (out.first_frame + block <= end_frame) out.flush_block(block);
    out.flush_block(std::size_t(end_frame - out.first_frame));
    out.write_samples();
    put32(header + 4, std::uint32_t(36 + out.written * 2));
    put32(header + 40, std::uint32_t(out.written * 2));
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file);
    if (std::fclose(file) != 0) return 1;
    std::fprintf(stderr, "floor: %llu steps, %llu frames\n", (unsigned long long)steps,
                 (unsigned long long)out.written);
    return 0;
}
