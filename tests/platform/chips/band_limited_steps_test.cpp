#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "band_limited_steps.h"

using namespace platform;
using namespace platform::chips;

namespace {

// Level of a rendered square wave: its frequency components, measured by correlation.
double amplitude_at(const std::vector<float>& pcm, double hz, std::uint32_t rate) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += pcm[i] * std::cos(phase);
        im += pcm[i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(pcm.size());
}

std::vector<float> square_wave(std::uint32_t half_period_clocks, std::size_t frames) {
    BandLimitedSteps steps(48'000);
    TimerClocks t = 0;
    float level = 0;
    std::vector<float> pcm(frames);
    const TimerClocks end = frames * timer_input_hz / 48'000 + 2000;
    for (; t < end; t += half_period_clocks) {
        const float next = level == 0 ? 1.0f : 0.0f;
        steps.add_step(t, next - level);
        level = next;
    }
    steps.read(pcm.data(), frames);
    return pcm;
}

// The steps at the device's rate take their kernels from a table, so that a start computes
// none. It must be what the kernels compute to, bit for bit; when it is not, the test writes
// the right one where it runs, to go in place of platform/chips/device_rate_kernels.inc.
TEST(BandLimitedSteps, TheDeviceRatesTableIsWhatTheKernelsCompute) {
    const BandLimitedSteps::Kernels computed = BandLimitedSteps::compute_kernels(device_rate_hz);
    const BandLimitedSteps::Kernels& table = BandLimitedSteps::device_rate_kernels();
    // The same bits, not only equal values: a -0.0 or a NaN in either is a difference too.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    const bool same = std::memcmp(computed.data(), table.data(), sizeof computed) == 0;
    if (!same) {
        std::FILE* out = std::fopen("device_rate_kernels.inc", "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "// Made by the test TheDeviceRatesTableIsWhatTheKernelsCompute from "
                          "compute_kernels(device_rate_hz)\n");
        for (const auto& kernel : computed) {
            std::fprintf(out, "{");
            for (std::size_t i = 0; i < kernel.size(); ++i)
                std::fprintf(out, "%s%af", i == 0 ? "" : (i % 4 == 0 ? ",\n " : ", "),
                             static_cast<double>(kernel[i]));
            std::fprintf(out, "},\n");
        }
        std::fclose(out);
    }
    EXPECT_TRUE(same) << "the table is out of date: the right one is in device_rate_kernels.inc "
                         "where the test ran";
}

TEST(BandLimitedSteps, AStepSettlesAtItsHeightAndDecaysToSilence) {
    BandLimitedSteps steps(48'000);
    steps.add_step(1000, 0.5f);
    std::vector<float> pcm(48'000);
    steps.read(pcm.data(), pcm.size());
    float peak = 0;
    for (float v : pcm) peak = std::max(peak, v);
    EXPECT_NEAR(peak, 0.5, 0.05);
    EXPECT_NEAR(pcm.back(), 0.0, 0.001) << "the resting level is taken away";
}

// The DC filter is the one-pole high-pass y[n] = x[n] - x[n-1] + p y[n-1] of the level x:
// undoing it on the output gives back the level, whatever the pieces it was read in.
TEST(BandLimitedSteps, TheOutputIsTheLevelThroughAOnePoleHighPassInReadsOfAnySize) {
    const auto render = [](const std::vector<std::size_t>& reads) {
        BandLimitedSteps steps(48'000);
        // Steps at every phase of a frame, the last one well before the end.
        steps.add_step(2'000, 0.5f);
        steps.add_step(30'011, -0.3f);
        steps.add_step(60'037, 0.05f);
        std::vector<float> pcm;
        for (std::size_t n : reads) {
            std::vector<float> part(n);
            steps.read(part.data(), n);
            pcm.insert(pcm.end(), part.begin(), part.end());
        }
        return pcm;
    };
    const auto whole = render({4'000});
    for (const auto& reads :
         {std::vector<std::size_t>{1, 2, 3, 5, 7, 8, 9, 63, 64, 65, 127, 3'646},
          std::vector<std::size_t>{64, 64, 1, 3'871}, std::vector<std::size_t>(4'000, 1)}) {
        EXPECT_EQ(render(reads), whole) << "read in " << reads.size() << " pieces";
    }
    const double pole = std::exp(-2 * std::numbers::pi * BandLimitedSteps::dc_cutoff_hz / 48'000);
    std::vector<double> level(whole.size());
    double x = 0, y_before = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        x += whole[i] - pole * y_before;
        y_before = whole[i];
        level[i] = x;
    }
    const auto frame = [](TimerClocks when) { return when * 48'000 / timer_input_hz; };
    const std::size_t settle = BandLimitedSteps::kernel_taps;
    EXPECT_NEAR(level[frame(2'000) - 1], 0.0, 1e-6) << "nothing before the first step";
    EXPECT_NEAR(level[frame(30'011) - 1], 0.5, 1e-5);
    EXPECT_NEAR(level[frame(30'011) + settle], 0.2, 1e-5);
    EXPECT_NEAR(level.back(), 0.25, 1e-5);
}

TEST(BandLimitedSteps, ATonePassesAndAToneAboveHalfTheRateDoesNotFoldBack) {
    // 1,193,182 / (2 * 200) = 2,983 Hz: heard at its square wave's fundamental, 4/pi high.
    const auto audible = square_wave(200, 48'000);
    EXPECT_NEAR(amplitude_at(audible, 1'193'182.0 / 400, 48'000), 4 / std::numbers::pi / 2, 0.05);
    // 1,193,182 / (2 * 17) = 35,094 Hz: above 24 kHz. A sample-and-hold copy would fold it
    // down to 12,906 Hz at nearly full strength; band-limited steps leave almost nothing.
    const auto ultrasonic = square_wave(17, 48'000);
    EXPECT_LT(amplitude_at(ultrasonic, 48'000 - 1'193'182.0 / 34, 48'000), 0.01);
}

} // namespace
