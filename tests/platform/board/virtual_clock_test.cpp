#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// A WAV file's place: every frame, and each write and flush it was given.
class CaptureSink final : public FrameSink {
  public:
    void write(const float* given, std::size_t count) override {
        frames.insert(frames.end(), given, given + count);
        writes.push_back(count);
    }
    bool flush() override {
        ++flushes;
        return true;
    }
    std::vector<float> frames;
    std::vector<std::size_t> writes;
    int flushes = 0;
};

// A word from the timer's interrupt: `samples` ticks that each move the cone.
std::atomic<std::int16_t> word_busy{0};
int ticks_left = 0;
void word_tick() {
    if (ticks_left > 0) {
        --ticks_left;
        port_out(port_speaker, (ticks_left & 1) != 0 ? 0x4A : 0x48);
    } else {
        word_busy = 0;
    }
    port_out(port_pic_command, pic_end_of_interrupt);
}
void play_word(std::uint16_t divisor, int samples) {
    ticks_left = samples;
    word_busy = 1;
    InterruptHandler bios_tick = dos_get_vector(pic_first_vector);
    dos_set_vector(pic_first_vector, &word_tick);
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor & 0xFF));
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor >> 8));
    halt_while(word_busy);
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, 0);
    port_out(port_pit_channel0, 0);
    dos_set_vector(pic_first_vector, bios_tick);
}

class VirtualClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_power_on_for_test();
        set_machine_clock(&clock);
    }
    void TearDown() override {
        set_machine_clock(nullptr);
        machine_power_off_for_test();
    }
    CaptureSink sink;
    VirtualClock clock{&sink};
};

// However the program spends the machine's time (halts in a pause, a word from the timer's
// interrupt, a counted loop), the sink has its frames at 48,000 a second once the machine
// powers off, most of them in batches as it ran.
TEST_F(VirtualClockTest, TheMachinesTimeBecomesItsFramesAt48kHz) {
    // A pause of a second in halts.
    while (ms_from_clocks(machine_now()) < 1'000) halt();
    // At speed 7, 9,322 samples a second: a second's word, give or take a sample.
    play_word(128, 9'322);
    // Half a second in a counted loop.
    clock.spend(timer_input_hz / 2);
    const TimerClocks end = machine_now();
    EXPECT_NEAR(static_cast<double>(end), 2.5 * timer_input_hz, 2 * 128.0);
    const std::size_t before_power_off = sink.frames.size();
    clock.power_off();
    EXPECT_NEAR(static_cast<double>(sink.frames.size()), 120'000.0, 8.0);
    EXPECT_LT(sink.frames.size() - before_power_off,
              FramePath::batch_frames + chips::BandLimitedSteps::latency_frames)
        << "the rest at power-off: less than a batch, and the latency";
    ASSERT_GT(sink.writes.size(), 3u);
    // The first short by the latency; the last two power-off's.
    for (std::size_t i = 1; i + 2 < sink.writes.size(); ++i)
        EXPECT_GE(sink.writes[i], FramePath::batch_frames) << "write " << i;
}

// A word is heard where it plays, at its rate: silence before it, its tone, silence after.
TEST_F(VirtualClockTest, AWordIsHeardWhereItPlays) {
    while (ms_from_clocks(machine_now()) < 100) halt();
    const TimerClocks start = machine_now();
    play_word(232, 5'143); // speed 20: a second
    while (ms_from_clocks(machine_now()) < 1'300) halt();
    clock.power_off();
    const std::size_t first = static_cast<std::size_t>(start * 48'000 / timer_input_hz);
    // Before the word nothing but silence, short of the first step's ringing.
    for (std::size_t i = 0; i + chips::BandLimitedSteps::latency_frames < first; ++i)
        ASSERT_EQ(sink.frames[i], 0.0f) << i;
    // The cone moves 5,143 times a second, out and in: a tone of 2,571.5 Hz, which crosses
    // zero upwards 2,057 times in 0.8 s (counted once the high-pass has centred it).
    int crossings = 0;
    for (std::size_t i = first + 4'800; i < first + 4'800 + 38'400; ++i)
        crossings += sink.frames[i - 1] < 0.0f && sink.frames[i] >= 0.0f ? 1 : 0;
    EXPECT_NEAR(crossings, 2'057, 2);
    // And after the word, silence again once the high-pass has let the cone's level go.
    float after = 0.0f;
    for (std::size_t i = first + 48'000 + 4'800; i < sink.frames.size(); ++i)
        after = std::max(after, std::abs(sink.frames[i]));
    EXPECT_LT(after, 0.01f);
}

// The program waits for the host: the sink is handed every frame made so far, for a reader
// of a pipe, but the few that the steps' latency still holds; and the sound goes on from
// there as if nothing had waited.
TEST_F(VirtualClockTest, AWaitForTheHostHandsOnWhatWasMade) {
    play_word(128, 2'000);
    EXPECT_EQ(sink.flushes, 0);
    clock.idle_begin();
    EXPECT_EQ(sink.flushes, 1);
    const auto made = static_cast<std::size_t>(machine_now() * 48'000 / timer_input_hz);
    EXPECT_GE(sink.frames.size() + chips::BandLimitedSteps::latency_frames, made);
    EXPECT_LE(sink.frames.size(), made);
    clock.idle_end();
    const std::vector<float> waited = [&] {
        play_word(128, 2'000);
        clock.power_off();
        return sink.frames;
    }();

    // The same two words without the wait in between.
    machine_power_off_for_test();
    machine_power_on_for_test();
    CaptureSink plain;
    VirtualClock straight(&plain);
    set_machine_clock(&straight);
    play_word(128, 2'000);
    play_word(128, 2'000);
    straight.power_off();
    set_machine_clock(&clock);
    EXPECT_EQ(waited, plain.frames);
}

} // namespace
