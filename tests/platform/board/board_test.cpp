#include "board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc.h"
#include "power.h"
#include "testing.h"

using namespace platform;
using namespace platform::board;
using namespace platform::power;

namespace {

constexpr std::uint8_t timer_vector = pic_first_vector; // IRQ 0

// The timer's interrupt, as a program's handler takes it: when each came, and whether it
// was entered with interrupts disabled.
std::vector<TimerClocks> ticks;
bool entered_enabled = false;
void count_tick() {
    ticks.push_back(machine_now());
    entered_enabled = entered_enabled || interrupts_are_enabled();
    port_out(port_pic_command, pic_end_of_interrupt);
}
// The same without the end of interrupt: its line stays in service.
void count_tick_without_eoi() {
    ticks.push_back(machine_now());
}

void load_divisor(std::uint16_t divisor) {
    port_out(port_pit_control, 0x34); // channel 0, low then high byte, mode 2
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor & 0xFF));
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor >> 8));
}

class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_power_on_for_test();
        ticks.clear();
        entered_enabled = false;
    }
    void TearDown() override { machine_power_off_for_test(); }
};

// A second of machine time, at the divisors the program loads and the BIOS's 65,536 (a
// divisor of 0): the timer's input of 1,193,182 Hz divided by the divisor.
TEST_F(BoardTest, TheTimerInterruptsAtTheRateItsDivisorSets) {
    struct Case {
        std::uint16_t divisor;
        double rate_hz;
    };
    dos_set_vector(timer_vector, &count_tick);
    for (const Case c : {Case{72, 16'572}, Case{128, 9'322}, Case{232, 5'143}, Case{0, 18.2065}}) {
        ticks.clear();
        load_divisor(c.divisor);
        const TimerClocks loaded = machine_now();
        advance_to(loaded + 1'193'182);
        EXPECT_NEAR(static_cast<double>(ticks.size()), c.rate_hz, 1.0) << "divisor " << c.divisor;
        ASSERT_GE(ticks.size(), 2u);
        // Evenly, from the load of the divisor on.
        const TimerClocks period = ticks[1] - ticks[0];
        EXPECT_EQ(ticks[0] - loaded, period);
        EXPECT_EQ(ticks.back() - ticks.front(), period * (ticks.size() - 1));
        EXPECT_FALSE(entered_enabled) << "a handler is entered with interrupts disabled";
        EXPECT_TRUE(interrupts_are_enabled()) << "and iret enables them again";
    }
}

// The count the timer's channel 0 reads back, low byte then high byte: it counts down from
// the divisor and starts again.
TEST_F(BoardTest, TheTimersCountRunsDownFromItsDivisor) {
    dos_set_vector(timer_vector, &count_tick);
    load_divisor(1000);
    const TimerClocks loaded = machine_now();
    struct Case {
        TimerClocks after; // clocks since the load
        int count;
    };
    for (const Case c :
         {Case{250, 750}, Case{999, 1}, Case{1000, 1000}, Case{1001, 999}, Case{2500, 500}}) {
        advance_to(loaded + c.after);
        const std::uint8_t low = port_in(port_pit_channel0);
        const std::uint8_t high = port_in(port_pit_channel0);
        EXPECT_EQ(low | high << 8, c.count) << c.after << " clocks after the load";
    }
}

// A masked line's request waits in the controller and is taken when it is unmasked; a
// handler that sends no end of interrupt holds off its own line until one is sent.
TEST_F(BoardTest, TheControllerHoldsAMaskedOrUnendedTimerInterrupt) {
    dos_set_vector(timer_vector, &count_tick);
    load_divisor(100);
    const TimerClocks loaded = machine_now();
    port_out(port_pic_mask, static_cast<std::uint8_t>(port_in(port_pic_mask) | 0x01));
    advance_to(loaded + 450);
    EXPECT_TRUE(ticks.empty()) << "masked";
    port_out(port_pic_mask, static_cast<std::uint8_t>(port_in(port_pic_mask) & ~0x01));
    ASSERT_EQ(ticks.size(), 1u) << "four edges while masked, one request held";
    EXPECT_EQ(ticks[0], loaded + 450) << "taken as the line is unmasked";

    dos_set_vector(timer_vector, &count_tick_without_eoi);
    advance_to(loaded + 1000);
    ASSERT_EQ(ticks.size(), 2u) << "in service until its end of interrupt";
    EXPECT_EQ(ticks[1], loaded + 500);
    dos_set_vector(timer_vector, &count_tick);
    port_out(port_pic_command, pic_end_of_interrupt);
    ASSERT_EQ(ticks.size(), 3u) << "the request that waited is taken at the end of interrupt";
    EXPECT_EQ(ticks[2], loaded + 1000);
    advance_to(loaded + 1100);
    EXPECT_EQ(ticks.size(), 4u);
}

// The speaker's port reads back its latch; a port nothing answers reads as a floating bus.
TEST_F(BoardTest, PortsReadBackAsAPcsDo) {
    EXPECT_EQ(port_in(port_speaker), 0x4C) << "as the BIOS leaves it";
    port_out(port_speaker, 0x4A);
    EXPECT_EQ(port_in(port_speaker), 0x4A);
    EXPECT_EQ(port_in(0x3F8), 0xFF);
}

// Real-mode memory: a byte is reached by every segment and offset of its address, and
// FFFF:0010 on is the megabyte's first bytes past its end (the high memory area), not its
// start.
TEST_F(BoardTest, EverySegmentAndOffsetOfAnAddressIsTheSameByte) {
    *far_pointer(bios_data_segment, bios_timer_ticks) = 0x5A;
    EXPECT_EQ(far_pointer(0x0000, 0x046C), far_pointer(bios_data_segment, bios_timer_ticks));
    EXPECT_EQ(*far_pointer(0x0046, 0x000C), 0x5A);
    EXPECT_EQ(far_pointer(colour_text_segment, 0x0010), far_pointer(0xB801, 0x0000));
    *far_pointer(0xFFFF, 0x0010) = 0xA5;
    EXPECT_EQ(*far_pointer(0x0000, 0x0000), 0x00) << "no wrap to the start";
    EXPECT_EQ(far_pointer(0xFFFF, 0xFFFF) - far_pointer(0x0000, 0x0000), 0x10FFEF);
}

} // namespace
