#include "frame_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "board.h"
#include "pc.h"
#include "power.h"

using namespace platform;
using namespace platform::board;
using namespace platform::power;

namespace {

class FramePathTest : public ::testing::Test {
  protected:
    void SetUp() override { machine_power_on_for_test(); }
    void TearDown() override { machine_power_off_for_test(); }
};

// Taken as a clock takes them, in batches as the machine runs and the rest at its end, the
// frames of a stretch of machine time are that time at 48,000 a second, and each batch is
// at least a batch (the first short by the latency it skips).
TEST_F(FramePathTest, TheFramesOfAStretchOfMachineTimeAreItsTimeAt48kHz) {
    struct Case {
        std::uint64_t ms;
        std::size_t frames;
    };
    for (const Case c : {Case{1, 48}, Case{123, 5'904}, Case{1'000, 48'000}}) {
        TearDown();
        SetUp();
        FramePath path;
        std::vector<float> out;
        std::vector<std::size_t> batches;
        for (std::uint64_t t = 1; t <= c.ms; ++t) {
            advance_to(clocks_from_ms(t));
            const std::size_t before = out.size();
            path.take(machine_now(), false, out);
            if (out.size() > before) batches.push_back(out.size() - before);
        }
        path.take(machine_now(), true, out);
        path.take_end(machine_now(), out);
        EXPECT_EQ(out.size(), c.frames) << c.ms << " ms";
        for (std::size_t i = 0; i < batches.size(); ++i) {
            EXPECT_GE(batches[i], FramePath::batch_frames -
                                      (i == 0 ? chips::BandLimitedSteps::latency_frames : 0))
                << c.ms << " ms, batch " << i;
        }
    }
}

// The cone moves out a quarter of a second after power-on: in the output the step is at
// frame 12,000, lined up with machine time, with silence before its ringing starts (at most
// the latency, and the part of a frame the instant falls in, before it).
TEST_F(FramePathTest, AStepIsAtItsOwnInstantInTheOutput) {
    FramePath path;
    std::vector<float> out;
    advance_to(timer_input_hz / 4);
    port_out(port_speaker, 0x4E);
    advance_to(timer_input_hz / 2);
    path.take(machine_now(), true, out);
    ASSERT_EQ(out.size(), 24'000u - chips::BandLimitedSteps::latency_frames);
    std::size_t first_sound = out.size();
    std::size_t steepest = 1;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i] != 0.0f && first_sound == out.size()) first_sound = i;
        if (std::abs(out[i] - out[i - 1]) > std::abs(out[steepest] - out[steepest - 1]))
            steepest = i;
    }
    EXPECT_GE(first_sound, 12'000u - chips::BandLimitedSteps::latency_frames - 1);
    EXPECT_NEAR(static_cast<double>(steepest), 12'000.0, 1.0);
    EXPECT_GT(out[12'100], 0.0f) << "the cone out";
}

// The page's audio takes 128 frames at a time, each batch once the machine has reached the
// time at which they are final: 375 of them are one second of machine time.
TEST_F(FramePathTest, ThePagesQuantaPaceTheMachineAt48kHz) {
    FramePath path;
    float quantum[128];
    for (int i = 0; i < 375; ++i) {
        const TimerClocks due = path.end_of_next(128);
        EXPECT_GE(due, machine_now());
        advance_to(due);
        path.read_next(quantum, 128);
    }
    EXPECT_EQ(machine_now(), timer_input_hz);
}

} // namespace
