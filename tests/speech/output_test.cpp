/*
 * Checks how packed words reach the PC speaker of the emulated board, by reading back its log of
 * port writes. A test empties the log, speaks, then compares the values sent, the timer clocks
 * between them and the number of timer interrupts taken. Two ways of pacing are covered: timer
 * interrupts, one sample a tick, and a counted loop on the 8088. The log has to be cleared just
 * before speaking, or earlier writes would be counted too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board_log.h"
#include "engine_fixture.h"
#include "interpreter.h"
#include "output.h"
#include "pc.h"
#include "testing.h"
#include "vocabulary.h"

using namespace platform;
using namespace platform::board;

namespace {

class Output : public EngineTest {};

void dummy_handler() {
    // Port 0x20 takes the end-of-interrupt command 0x20; without it the interrupt controller would
    // hold back the ticks that follow.
    port_out(0x20, 0x20);
}

std::vector<PortWrite> speaker_writes() {
    std::vector<PortWrite> writes;
    for (const PortWrite& w : port_log()) {
        if (w.port == port_speaker) writes.push_back(w);
    }
    return writes;
}

TEST_F(Output, TimedPlaybackSendsEverySampleOnItsTickAndPutsTheMachineBack) {
    dos_set_vector(timer_interrupt, &dummy_handler);
    set_speed(5); // divisor 112
    clear_port_log();
    const std::uint64_t ticks_before = interrupts_taken(timer_interrupt);
    const TimerClocks start = machine_now();

    play_word(67); // "it": 127 bytes

    // A packed byte holds 8 samples, so 127 bytes give 1,016 speaker writes.
    const std::uint32_t n = 127 * 8;
    const auto writes = speaker_writes();
    ASSERT_EQ(writes.size(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // A sample is 0x02 or 0x00 in the buffer, so the port gets 0x4A or 0x48.
        EXPECT_EQ(writes[i].value, bit_buffer[i] | 0x48) << i;
        // One sample a tick, 112 timer clocks apart.
        if (i > 0) {
            EXPECT_EQ(writes[i].clocks - writes[i - 1].clocks, 112u) << i;
        }
    }
    // One tick after the last sample ends playback, 1,017 in all. At 112 clocks each that is
    // 113,904 clocks, and less than one tick more is allowed.
    EXPECT_EQ(interrupts_taken(timer_interrupt) - ticks_before, n + 1);
    const TimerClocks elapsed = machine_now() - start;
    EXPECT_GE(elapsed, (n + 1) * 112u);
    EXPECT_LT(elapsed, (n + 2) * 112u);

    // 0x34 selects channel 0, low byte then high byte, mode 2. A divisor of 0 counts as 65,536,
    // the system tick's own rate.
    EXPECT_EQ(pit_control_word(), 0x34);
    EXPECT_EQ(pit_divisor(), 0);
    EXPECT_EQ(pic_mask_register() & 0x01, 0);
    EXPECT_TRUE(interrupts_are_enabled());
    EXPECT_EQ(dos_get_vector(timer_interrupt), &dummy_handler);
    EXPECT_EQ(play_busy.load(), 0);
    EXPECT_EQ(play_index.load(), static_cast<std::int16_t>(n));
}

TEST_F(Output, TimedPlaybackProgramsTheTimerInOrder) {
    clear_port_log();
    set_speed(0);
    play_word(0);
    std::vector<std::pair<std::uint16_t, std::uint8_t>> timer_writes;
    for (const PortWrite& w : port_log()) {
        if (w.port == 0x40 || w.port == 0x43) timer_writes.emplace_back(w.port, w.value);
    }
    // The chip takes a control word, then the low and the high byte. The first three writes set
    // divisor 72 for speed 0, the last three restore 65,536.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected = {
        {0x43, 0x34}, {0x40, 72}, {0x40, 0}, {0x43, 0x34}, {0x40, 0}, {0x40, 0}};
    EXPECT_EQ(timer_writes, expected);
}

TEST_F(Output, OnlyTheTwoSpeakerValuesAreEverWritten) {
    clear_port_log();
    speak_sentence("hello there who is it");
    std::set<std::uint8_t> values;
    for (const PortWrite& w : speaker_writes()) values.insert(w.value);
    EXPECT_EQ(values, (std::set<std::uint8_t>{0x48, 0x4A}));
}

// An 8088 at 4.77 MHz plays a word at the rate its loop gives: at speed 7 within 1 % of the
// 9,322 samples a second that the recordings are made for, as on a later processor.
TEST_F(Output, CountedPlaybackWaitsItsLoopAfterEachSample) {
    struct Case {
        std::int16_t speed;
        double rate_hz;
    };
    for (const Case c : {Case{0, 17'677}, Case{7, 9'395}, Case{20, 5'024}}) {
        power_on(CpuClass::i8088);
        set_speed(c.speed);
        clear_port_log();
        const std::uint64_t ticks_before = interrupts_taken(timer_interrupt);
        play_word(67);
        const auto writes = speaker_writes();
        ASSERT_EQ(writes.size(), 1016u);
        // 1,016 writes have 1,015 gaps between them.
        const double rate = 1015.0 * timer_input_hz /
                            static_cast<double>(writes.back().clocks - writes.front().clocks);
        EXPECT_NEAR(rate, c.rate_hz, 1.0) << "speed " << c.speed;
        if (c.speed == 7) {
            EXPECT_NEAR(rate, 9'322, 93.22) << "the recordings' rate";
        }
        // No timer reprogramming on this class: the system tick goes on at 18.2 a second.
        EXPECT_EQ(pit_divisor(), 0);
        const TimerClocks span = writes.back().clocks - writes.front().clocks;
        // The span seldom holds a whole number of ticks, so the count may be off by one: at speed
        // 20 it is about 3.7 ticks long.
        EXPECT_NEAR(static_cast<double>(interrupts_taken(timer_interrupt) - ticks_before),
                    static_cast<double>(span) / 65536.0, 1.0);
    }
}

TEST_F(Output, SpeedChangesTakeEffectFromTheNextWord) {
    clear_port_log();
    speak_sentence("it sp0 it");
    const auto writes = speaker_writes();
    ASSERT_EQ(writes.size(), 2 * 1016u);
    // Writes 0 to 1015 are the first word, so 1016 and 1017 are the first two samples of the
    // second.
    EXPECT_EQ(writes[1].clocks - writes[0].clocks, 128u);
    EXPECT_EQ(writes[1017].clocks - writes[1016].clocks, 72u);
}

TEST_F(Output, EmptyItemEndsAtTheFirstTick) {
    clear_port_log();
    const std::uint64_t ticks_before = interrupts_taken(timer_interrupt);
    play_packed(0);
    EXPECT_TRUE(speaker_writes().empty());
    // The rule of one tick more than there are samples holds for none as well.
    EXPECT_EQ(interrupts_taken(timer_interrupt) - ticks_before, 1u);
    EXPECT_EQ(play_busy.load(), 0);
}

} // namespace
