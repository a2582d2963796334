#include "processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "board.h"
#include "pc.h"
#include "power.h"
#include "testing.h"

using namespace platform;
using namespace platform::board;
using namespace platform::power;

namespace {

std::vector<TimerClocks> ticks;
void count_tick() {
    ticks.push_back(machine_now());
    port_out(port_pic_command, pic_end_of_interrupt);
}

void load_divisor(std::uint16_t divisor) {
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor & 0xFF));
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor >> 8));
}

class ProcessorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_power_on_for_test();
        ticks.clear();
    }
    void TearDown() override { machine_power_off_for_test(); }
};

// cli holds off the timer's interrupt however many edges pass (the controller keeps one
// request); sti takes it at once, and the next comes at its own edge.
TEST_F(ProcessorTest, AnInterruptIsHeldWhileInterruptsAreDisabledAndTakenWhenEnabled) {
    dos_set_vector(pic_first_vector, &count_tick);
    load_divisor(1000);
    const TimerClocks loaded = machine_now();
    disable_interrupts();
    advance_to(loaded + 3500);
    EXPECT_TRUE(ticks.empty());
    enable_interrupts();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], loaded + 3500);
    advance_to(loaded + 4000);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1], loaded + 4000);
}

// hlt ends at the next timer edge that can interrupt, with its handler run; with the timer's
// interrupt held off (interrupts disabled, or its line masked) at the next millisecond of
// machine time, with none run. Through the machine's clock in the tests, the virtual one.
TEST_F(ProcessorTest, AHaltEndsAtTheNextTimerEdgeOrTheNextMillisecond) {
    dos_set_vector(pic_first_vector, &count_tick);
    load_divisor(128);
    const TimerClocks loaded = machine_now();
    for (int edge = 1; edge <= 3; ++edge) {
        halt();
        EXPECT_EQ(machine_now(), loaded + 128 * static_cast<TimerClocks>(edge));
        EXPECT_EQ(ticks.size(), static_cast<std::size_t>(edge));
    }

    // The standard tick is 55 ms away: each halt ends a millisecond on.
    load_divisor(0);
    const std::uint64_t ms = ms_from_clocks(machine_now());
    for (std::uint64_t n = 1; n <= 10; ++n) {
        halt();
        EXPECT_EQ(ms_from_clocks(machine_now()), ms + n);
        EXPECT_EQ(ms_from_clocks(machine_now() - 1), ms + n - 1) << "at the millisecond's start";
    }

    load_divisor(128);
    ticks.clear();
    disable_interrupts();
    const std::uint64_t ms_disabled = ms_from_clocks(machine_now());
    halt();
    EXPECT_EQ(ms_from_clocks(machine_now()), ms_disabled + 1);
    EXPECT_TRUE(ticks.empty());
    enable_interrupts();
    EXPECT_EQ(ticks.size(), 1u);

    port_out(port_pic_mask, static_cast<std::uint8_t>(port_in(port_pic_mask) | 0x01));
    const std::uint64_t ms_masked = ms_from_clocks(machine_now());
    for (int i = 0; i < 1000; ++i) halt();
    EXPECT_EQ(ms_from_clocks(machine_now()), ms_masked + 1000) << "a second in 1,000 halts";
    EXPECT_EQ(ticks.size(), 1u);
}

// halt_while ends at the edge whose handler clears the flag, as halts in a loop do.
TEST_F(ProcessorTest, HaltWhileEndsAtTheEdgeThatClearsItsFlag) {
    static std::atomic<std::int16_t> busy{0};
    static int ticks_left = 0;
    dos_set_vector(pic_first_vector, [] {
        if (--ticks_left == 0) busy = 0;
        port_out(port_pic_command, pic_end_of_interrupt);
    });
    for (const int count : {1, 37, 5000}) {
        ticks_left = count;
        busy = 1;
        load_divisor(232);
        const TimerClocks loaded = machine_now();
        halt_while(busy);
        EXPECT_EQ(machine_now(), loaded + 232 * static_cast<TimerClocks>(count)) << count;
    }
}

// An 8088 at 4.77 MHz (14.31818 MHz / 3) runs 4,772,728 cycles in a second of the timer's
// input, spent in pieces of any size; the host's processor spends no machine time on them,
// nor on a delay loop.
TEST_F(ProcessorTest, An8088SpendsItsCyclesAtItsClockAndTheHostsProcessorNone) {
    for (const CpuClass cpu : {CpuClass::i8088, CpuClass::host}) {
        machine_power_off_for_test();
        machine_power_on_for_test(cpu);
        const TimerClocks from = machine_now();
        constexpr std::uint32_t second = 4'772'728;
        for (std::uint32_t spent = 0; spent < second;) {
            const std::uint32_t piece = std::min<std::uint32_t>(7, second - spent);
            spend_cycles(piece);
            spent += piece;
        }
        EXPECT_EQ(machine_now() - from, cpu == CpuClass::i8088 ? 1'193'182u : 0u);
        if (cpu == CpuClass::host) {
            delay_loop(65'535);
            EXPECT_EQ(machine_now(), from);
        }
    }
}

// The flags' top four bits: an 8088 always reads them as ones, a later processor as loaded
// (and in user mode, where they cannot be set, as zeros), which is how the program tells the
// two apart. The 8088's other bits read back as written.
TEST_F(ProcessorTest, TheFlagsTopBitsTellAn8088FromALaterProcessor) {
    write_flags(0x0000);
    EXPECT_EQ(read_flags() & 0xF000, 0x0000);
    machine_power_off_for_test();
    machine_power_on_for_test(CpuClass::i8088);
    write_flags(0x0000);
    EXPECT_EQ(read_flags() & 0xF000, 0xF000);
    write_flags(0x0ED5);
    EXPECT_EQ(read_flags(), 0xFED5);
}

} // namespace
