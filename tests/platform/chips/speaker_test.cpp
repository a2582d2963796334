#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "speaker.h"

using namespace platform;
using namespace platform::chips;

namespace {

struct Write {
    std::uint8_t value;
    int cone_moves; // +1 out, -1 in, 0 none
};

struct SpeakerCase {
    const char* what;
    std::vector<Write> writes; // from power-on
};

// Only bits 0 and 1 of the port move the cone: the data bit directly, the gate as the
// timer's channel 2 at rest, which holds the cone out.
const SpeakerCase speaker_cases[] = {
    {"the power-on value again", {{0x4C, 0}}},
    {"the data bit, out and in",
     {{0x4E, +1}, {0x4E, 0}, {0x4C, -1}, {0x4C, 0}, {0x4E, +1}, {0x4C, -1}}},
    {"the other bits never move it", {{0xFC, 0}, {0x00, 0}, {0xFE, +1}, {0x02, 0}, {0x00, -1}}},
    {"the gate holds it out", {{0x4D, +1}, {0x4F, 0}, {0x4D, 0}, {0x4C, -1}}},
    {"the gate after the data bit", {{0x4E, +1}, {0x4F, 0}, {0x4D, 0}, {0x4E, 0}, {0x4C, -1}}},
};

TEST(Speaker, TheConeMovesOnlyWithTheDataBitOrTheGate) {
    for (const SpeakerCase& c : speaker_cases) {
        Speaker speaker;
        speaker.reset();
        for (const Write& w : c.writes) {
            EXPECT_EQ(speaker.write(w.value), w.cone_moves)
                << c.what << ", writing " << int{w.value};
            EXPECT_EQ(speaker.value(), w.value) << c.what << ": the port reads back its latch";
        }
    }
}

TEST(Speaker, PowerOnLeavesTheConeInAndThePortAsTheBiosSetIt) {
    Speaker speaker;
    speaker.write(0x4E);
    speaker.reset();
    EXPECT_EQ(speaker.value(), 0x4C);
    EXPECT_EQ(speaker.write(0x4E), +1) << "the cone is in after a reset";
}

} // namespace
