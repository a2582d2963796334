#include <gtest/gtest.h>

#include <optional>

#include "pic.h"

using namespace platform;
using namespace platform::chips;
namespace {

TEST(Pic, HoldsARequestUntilUnmaskedAndServesOneAtATime) {
    Pic pic;
    pic.reset();
    pic.write(port_pic_mask, 0xFF);
    pic.raise(0);
    EXPECT_FALSE(pic.deliverable());
    // 0xFE clears bit 0 alone. The request was raised under a full mask, so finding it now shows
    // that the mask holds a request back without dropping it.
    pic.write(port_pic_mask, 0xFE);
    ASSERT_EQ(pic.deliverable(), 0);
    pic.acknowledge(0);
    pic.raise(0);
    EXPECT_FALSE(pic.deliverable()) << "in service until its end of interrupt";
    pic.write(port_pic_command, pic_end_of_interrupt);
    EXPECT_EQ(pic.deliverable(), 0);
    EXPECT_EQ(pic.read(port_pic_mask), 0xFE);
}

TEST(Pic, AHigherPriorityLineInterruptsALowerOneAndEachEndOfInterruptEndsTheHighest) {
    Pic pic;
    pic.reset();
    pic.write(port_pic_mask, 0x00);
    pic.raise(3);
    ASSERT_EQ(pic.deliverable(), 3);
    pic.acknowledge(3);
    pic.raise(5);
    EXPECT_FALSE(pic.deliverable()) << "a lower priority waits for the one in service";
    pic.raise(1);
    ASSERT_EQ(pic.deliverable(), 1) << "a higher priority interrupts";
    pic.acknowledge(1);
    pic.raise(0);
    ASSERT_EQ(pic.deliverable(), 0);
    pic.acknowledge(0);
    pic.raise(2);
    // In service: 0, 1 and 3; waiting: 2 and 5. Each end of interrupt ends the highest.
    EXPECT_EQ(pic.deliverable(), std::nullopt);
    pic.write(port_pic_command, pic_end_of_interrupt);
    EXPECT_EQ(pic.deliverable(), std::nullopt) << "1 still in service";
    pic.write(port_pic_command, pic_end_of_interrupt);
    ASSERT_EQ(pic.deliverable(), 2) << "3 in service is of a lower priority";
    pic.acknowledge(2);
    pic.write(port_pic_command, pic_end_of_interrupt);
    EXPECT_EQ(pic.deliverable(), std::nullopt) << "3 still in service";
    // Bit 5 masks the waiting line before 3 leaves service, so the mask is the one thing left that
    // can hold 5 back.
    pic.write(port_pic_mask, 0x20);
    pic.write(port_pic_command, pic_end_of_interrupt);
    EXPECT_EQ(pic.deliverable(), std::nullopt) << "masked";
    pic.write(port_pic_mask, 0x00);
    EXPECT_EQ(pic.deliverable(), 5);
    pic.write(port_pic_command, pic_end_of_interrupt); // none in service: no change
    EXPECT_EQ(pic.deliverable(), 5);
}

// The board takes the timer's edge the short way when timer_deliverable() says so, and asks
// deliverable() only while requested(): both must agree with the full search in every state.
TEST(Pic, TheTimersShortCheckAgreesWithTheFullSearchInEveryState) {
    for (unsigned requests = 0; requests < 16; ++requests) {
        for (unsigned in_service = 0; in_service < 16; ++in_service) {
            for (unsigned mask = 0; mask < 16; ++mask) {
                Pic pic;
                pic.reset();
                pic.write(port_pic_mask, static_cast<std::uint8_t>(0xF0 | mask));
                // Acknowledging uses up the request, so the lines in service are set up before the
                // requests under test. Calling it directly also reaches states such as 0 and then
                // 1 in service, which deliverable() would not offer.
                for (std::uint8_t irq = 0; irq < 4; ++irq) {
                    if ((in_service >> irq) & 1u) {
                        pic.raise(irq);
                        pic.acknowledge(irq);
                    }
                }
                for (std::uint8_t irq = 0; irq < 4; ++irq) {
                    if ((requests >> irq) & 1u) pic.raise(irq);
                }
                const std::optional<std::uint8_t> full = pic.deliverable();
                EXPECT_EQ(pic.timer_deliverable(), full == 0)
                    << "requests " << requests << ", in service " << in_service << ", mask "
                    << mask;
                // Mask and service play no part here: with requests 1 and mask 1 this is true,
                // though the full search finds nothing.
                EXPECT_EQ(pic.requested(), requests != 0);
                if (!pic.requested()) {
                    EXPECT_EQ(full, std::nullopt);
                }
            }
        }
    }
}

} // namespace
