/*
 * Checks when the timer's next edge falls as its divisor is loaded byte by byte, with the clock of
 * each port write passed in by hand.
 */
#include <gtest/gtest.h>

#include "pit.h"

using namespace platform;
using namespace platform::chips;

namespace {

TEST(Pit, CountsEachPeriodFromTheLoadOfItsDivisor) {
    struct Case {
        std::uint8_t low, high;
        std::uint32_t period;
    };
    for (const Case c :
         {Case{128, 0, 128}, Case{0, 0, 65536}, Case{0xE8, 0x00, 232}, Case{1, 1, 257}}) {
        Pit pit;
        pit.reset();
        pit.write(port_pit_control, 0x34, 100);
        EXPECT_EQ(pit.next_edge(), Pit::never) << "stopped until the count is complete";
        pit.write(port_pit_channel0, c.low, 100);
        EXPECT_EQ(pit.next_edge(), Pit::never);
        // The period runs from the high byte's clock, 1,000, not from the low byte's 100. Low 1
        // and high 1 make 257, so the edges are at 1,257 and 1,514; a divisor of 0 counts 65,536.
        pit.write(port_pit_channel0, c.high, 1000);
        EXPECT_EQ(pit.next_edge(), 1000 + c.period);
        pit.edge_taken();
        EXPECT_EQ(pit.next_edge(), 1000 + 2 * c.period);
    }
}

TEST(Pit, PowersOnAtTheStandardTick) {
    Pit pit;
    pit.reset();
    EXPECT_EQ(pit.period(), 65536u);
    EXPECT_EQ(pit.next_edge(), 65536u);
    pit.write(port_pit_control, 0xB6, 0); // channel 2: the tone generator, not modelled
    EXPECT_EQ(pit.next_edge(), 65536u);
}

} // namespace
