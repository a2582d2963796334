#include "keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc.h"
#include "power.h"
#include "testing.h"

using namespace platform;
using namespace platform::bios;
using namespace platform::power;

namespace {

// A terminal: its keys reach the buffer as the BIOS asks for them (take_ready_keys), `ready` at
// once and `later` one at each wait; what it keeps back is `pending`.
class FakeTerminal final : public KeySource {
  public:
    void take_ready_keys() override {
        for (const std::uint16_t code : ready) keyboard_push(code);
        ready.clear();
    }
    void wait_for_input(int timeout_ms) override {
        waited_ms += timeout_ms;
        ++waits;
        if (waits > delay_waits && !later.empty()) {
            ready.push_back(later.front());
            later.erase(later.begin());
        }
    }
    bool input_pending() override { return pending; }

    std::vector<std::uint16_t> ready;
    std::vector<std::uint16_t> later;
    int delay_waits = 0; // waits before the first of `later`
    int waits = 0;
    int waited_ms = 0;
    bool pending = false;
};

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_power_on_for_test();
        keyboard_clear();
    }
    void TearDown() override {
        keyboard_attach(nullptr);
        keyboard_clear();
        machine_power_off_for_test();
    }
};

std::uint16_t key(int n) {
    return static_cast<std::uint16_t>(0x1E00 + n); // an 'a' key's scan code, a character each
}

// The BIOS's 32-byte ring holds 15 keys: the 16th is refused, wherever in the ring the keys
// start; they come back oldest first, each seen waiting before it is taken.
TEST_F(KeyboardTest, TheBufferTakesFifteenKeysRefusesTheSixteenthAndGivesThemBackInOrder) {
    for (const int start : {0, 7, 15, 16}) {
        keyboard_clear();
        for (int i = 0; i < start; ++i) { // the ring's head moves on
            keyboard_push(key(i));
            ASSERT_EQ(bios_read_key(), key(i));
        }
        ASSERT_TRUE(keyboard_empty());
        EXPECT_EQ(keyboard_room(), 15);
        for (int i = 0; i < 16; ++i) keyboard_push(key(100 + i));
        EXPECT_EQ(keyboard_room(), 0);
        for (int i = 0; i < 15; ++i) {
            std::uint16_t waiting = 0;
            ASSERT_TRUE(dos_key_waiting()) << "start " << start << ", key " << i;
            ASSERT_TRUE(bios_peek_key(waiting));
            EXPECT_EQ(waiting, key(100 + i)) << "start " << start;
            EXPECT_EQ(bios_read_key(), key(100 + i)) << "start " << start;
        }
        std::uint16_t none = 0xABCD;
        EXPECT_FALSE(bios_peek_key(none)) << "the 16th was refused, start " << start;
        EXPECT_EQ(none, 0xABCD);
        EXPECT_FALSE(dos_key_waiting());
    }
}

// What the terminal has ready is in the buffer by the time the program looks, as many as it
// holds; a read with none there waits at the terminal until one comes, and a wait for a key
// takes no machine time.
TEST_F(KeyboardTest, KeysComeFromTheTerminalWhenTheProgramLooksOrWaits) {
    FakeTerminal terminal;
    keyboard_attach(&terminal);
    for (int i = 0; i < 20; ++i) terminal.ready.push_back(key(i));
    EXPECT_TRUE(dos_key_waiting());
    EXPECT_EQ(keyboard_room(), 0);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(bios_read_key(), key(i));
    EXPECT_FALSE(dos_key_waiting()) << "what a full buffer refused is lost, as on a PC";

    terminal.later = {key(50)};
    terminal.delay_waits = 2;
    const TimerClocks before = platform::board::machine_now();
    EXPECT_EQ(bios_read_key(), key(50));
    EXPECT_EQ(terminal.waits, 3);
    EXPECT_EQ(platform::board::machine_now(), before);
}

// DOS's "key waiting?" also counts what the terminal keeps for itself (the command line's
// typed-ahead input), which never enters the buffer; the BIOS's peek does not.
TEST_F(KeyboardTest, DosCountsInputTheTerminalKeepsAndTheBiosDoesNot) {
    FakeTerminal terminal;
    keyboard_attach(&terminal);
    terminal.pending = true;
    std::uint16_t code = 0;
    EXPECT_TRUE(dos_key_waiting());
    EXPECT_FALSE(bios_peek_key(code));
    EXPECT_TRUE(keyboard_empty());
}

// Giving the processor away waits for the next second of the time of day, or less when a
// key comes; with a key already there it returns at once.
TEST_F(KeyboardTest, ReleasingTheTimeSliceWaitsAtMostASecondAndNotWithAKeyWaiting) {
    FakeTerminal terminal;
    keyboard_attach(&terminal);
    release_time_slice();
    EXPECT_EQ(terminal.waits, 1);
    EXPECT_GE(terminal.waited_ms, 1);
    EXPECT_LE(terminal.waited_ms, 1001);
    keyboard_push(key(1));
    release_time_slice();
    EXPECT_EQ(terminal.waits, 1);
    EXPECT_EQ(bios_read_key(), key(1));
}

} // namespace
