#include "stream_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "bios_data.h"
#include "board.h"
#include "keyboard.h"
#include "pc.h"
#include "power.h"
#include "testing.h"

using namespace platform;
using namespace platform::bios;
using namespace platform::board;
using namespace platform::power;

namespace {

constexpr std::int64_t ms = 1'000'000;

// Host time that moves only when the clock sleeps or the device waits.
class FakeHostClock final : public HostClock {
  public:
    std::int64_t now_ns() override { return now; }
    bool sleep(int input_fd, std::chrono::microseconds timeout) override {
        ++sleeps;
        if (input_fd >= 0 && input_fd == typed_fd) return true;
        now += timeout.count() * 1000;
        return false;
    }
    std::int64_t now = 1'000 * ms;
    int typed_fd = -1; // has input
    int sleeps = 0;
};

// A sound server's stream: asks for `capacity` frames and plays them at the device rate in
// host time, from the first write on (or from `starts_ns`, a server that sits on its first
// frames); takes more than it asked for, as a server does, and keeps everything it was
// given. With a `ring_frames` its library passes a write on through a ring of that size, a
// ring's worth at each round of its loop (a write's own and each wait's), and the server
// plays only what has reached it. The test keeps it: the clock lets go of its device.
struct FakeStream {
    std::uint64_t written() const { return heard.size() + unsent.size(); }
    void pass_on() {
        const std::size_t count =
            ring_frames > 0 ? std::min(ring_frames, unsent.size()) : unsent.size();
        heard.insert(heard.end(), unsent.begin(), unsent.begin() + static_cast<long>(count));
        unsent.erase(unsent.begin(), unsent.begin() + static_cast<long>(count));
    }
    // Frames it has played up to host time now.
    void play(std::int64_t now_ns) {
        if (!taking || resting || played_ns == 0 || now_ns < starts_ns) {
            played_ns = now_ns;
            return;
        }
        played_ns = std::max(played_ns, starts_ns);
        const auto frames =
            static_cast<std::uint64_t>((now_ns - played_ns) * device_rate_hz / 1'000'000'000);
        played += std::min(frames, heard.size() - played);
        played_ns += static_cast<std::int64_t>(frames * 1'000'000'000 / device_rate_hz);
        if (played > 0) least_held = std::min(least_held, heard.size() - played);
    }

    std::size_t capacity = 4800;
    std::size_t frames_until_room = 2400; // it has room again this far below its capacity
    std::size_t ring_frames = 0;
    std::vector<float> heard;  // what reached the server
    std::vector<float> unsent; // what its library still holds
    std::uint64_t played = 0;
    std::uint64_t most_held = 0;           // written and not yet played, at the most
    std::uint64_t least_held = UINT64_MAX; // the same at the least, once it plays
    std::int64_t played_ns = 0;
    std::int64_t starts_ns = 0;
    int waits = 0;
    int timings = 0; // questions on how long it plays
    bool taking = true;
    bool paced = false; // its room comes by time alone
    bool is_lost = false;
    bool resting = false;
    bool draining = false;
    bool closed = false;
    int rests = 0;
    int resumes = 0;
};

class FakeStreamDevice final : public StreamDevice {
  public:
    FakeStreamDevice(FakeHostClock& host, FakeStream& stream) : host_(host), s_(stream) {}
    ~FakeStreamDevice() override { s_.closed = true; }
    std::size_t writable() override {
        s_.play(host_.now);
        const std::uint64_t held = s_.written() - s_.played;
        return held < s_.capacity ? static_cast<std::size_t>(s_.capacity - held) : 0;
    }
    void write(const float* frames, std::size_t count) override {
        s_.play(host_.now);
        s_.unsent.insert(s_.unsent.end(), frames, frames + count);
        s_.pass_on();
        s_.most_held = std::max(s_.most_held, s_.written() - s_.played);
    }
    bool sending() override { return !s_.unsent.empty(); }
    bool wait(int input_fd, std::chrono::microseconds timeout) override {
        ++s_.waits;
        if (input_fd >= 0 && input_fd == host_.typed_fd) return true;
        // A request comes every 10 ms while it plays and has room, none while it holds more
        // than its buffer.
        const std::int64_t timeout_ns = timeout.count() * 1000;
        s_.play(host_.now);
        const std::uint64_t held = s_.written() - s_.played;
        const std::int64_t over_ns =
            held > s_.capacity
                ? static_cast<std::int64_t>((held - s_.capacity) * 1'000'000'000 / device_rate_hz)
                : 0;
        std::int64_t request_ns = std::max(host_.now + over_ns + 10 * ms, s_.starts_ns);
        // The server reads the ring at once and says so.
        if (!s_.unsent.empty()) request_ns = host_.now + ms;
        host_.now =
            s_.taking ? std::min(host_.now + timeout_ns, request_ns) : host_.now + timeout_ns;
        s_.play(host_.now);
        if (s_.taking) s_.pass_on();
        return false;
    }
    bool lost() override { return s_.is_lost; }
    void rest() override {
        ++s_.rests;
        s_.played = s_.written();
        s_.resting = true;
    }
    void resume() override {
        ++s_.resumes;
        s_.resting = false;
        s_.played_ns = host_.now;
    }
    std::int64_t play_out_ns() override {
        ++s_.timings;
        s_.play(host_.now);
        const std::int64_t held_ns =
            static_cast<std::int64_t>((s_.written() - s_.played) * 1'000'000'000 / device_rate_hz);
        return std::max<std::int64_t>(s_.starts_ns - host_.now, 0) + held_ns;
    }
    void drain() override { s_.draining = true; }
    bool drained() override {
        s_.play(host_.now);
        return s_.draining && s_.unsent.empty() && s_.played == s_.written();
    }
    std::int64_t latency_ns() const override { return 2'000 * ms; }
    std::size_t buffer_frames() const override { return s_.capacity; }
    std::size_t frames_until_room() const override { return s_.frames_until_room; }
    bool paces_itself() const override { return s_.paced; }

  private:
    FakeHostClock& host_;
    FakeStream& s_;
};

constexpr std::size_t chunk_frames = 1440; // 30 ms

// A terminal whose input descriptor the device's wait watches.
class FakeKeys final : public KeySource {
  public:
    void wait_for_input(int) override {}
    int input_fd() override { return 42; }
};

// A program: two words from the timer interrupt at two rates, a pause between them in
// halts, and a counted loop of speaker writes. A word's wait is a loop of halts, or the
// machine's run of them (`runs`).
std::uint16_t ticks_left = 0;
std::atomic<std::int16_t> word_busy{0};
std::uint8_t level = 0;
void word_tick() {
    if (ticks_left > 0) {
        --ticks_left;
        level = static_cast<std::uint8_t>(level ^ 0x02);
        port_out(port_speaker, static_cast<std::uint8_t>(0x48 | level));
        if (ticks_left == 0) word_busy = 0;
    }
    port_out(port_pic_command, pic_end_of_interrupt);
}
void play_word(std::uint16_t divisor, std::uint16_t samples, bool runs) {
    ticks_left = samples;
    word_busy = 1;
    dos_set_vector(pic_first_vector, &word_tick);
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor & 0xFF));
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor >> 8));
    if (runs) {
        halt_while(word_busy);
    } else {
        while (ticks_left > 0) halt();
    }
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, 0);
    port_out(port_pit_channel0, 0);
    dos_set_vector(pic_first_vector, &bios::timer_tick);
}
void play_sentence(bool runs = false) {
    play_word(149, 4000, runs);
    const TimerClocks pause_end = machine_now() + clocks_from_ms(100);
    while (machine_now() < pause_end) halt();
    play_word(220, 3000, runs);
    for (int i = 0; i < 2000; ++i) {
        port_out(port_speaker, static_cast<std::uint8_t>(0x48 | (i & 1) << 1));
        machine_clock().spend(70);
    }
}

class StreamClockTest : public ::testing::Test {
  protected:
    void SetUp() override { machine_power_on_for_test(); }
    void TearDown() override {
        set_machine_clock(nullptr);
        keyboard_attach(nullptr);
        clock_.reset();
        machine_power_off_for_test();
    }
    // With a terminal whose keys end a pause, unless `keys` is false.
    StreamClock& start(bool with_device = true, bool keys = true) {
        keyboard_attach(keys ? &terminal : nullptr);
        std::unique_ptr<StreamDevice> given;
        device = &stream;
        stream = FakeStream{};
        if (with_device) given = std::make_unique<FakeStreamDevice>(host, stream);
        clock_ = std::make_unique<StreamClock>(
            host, std::move(given), chunk_frames,
            [this](const char* what) { notices.emplace_back(what); }, &keyboard_input_fd);
        set_machine_clock(clock_.get());
        return *clock_;
    }
    // Halts until host time has moved on by `ns`.
    void halt_for(std::int64_t ns) {
        const std::int64_t end = host.now + ns;
        while (host.now < end) halt();
    }
    // The machine's lead over what the device has played, in frames.
    std::int64_t lead_frames() const {
        return static_cast<std::int64_t>(board::state.steps.frames_read()) -
               static_cast<std::int64_t>(device->played);
    }

    FakeHostClock host;
    FakeKeys terminal;
    FakeStream stream;
    FakeStream* device = nullptr;
    std::vector<std::string> notices;

  private:
    std::unique_ptr<StreamClock> clock_;
};

// The WAV render of halts in a loop is the reference; the machine's runs of halts render the
// same frames, and the device hears them one for one.
TEST_F(StreamClockTest, TheDeviceHearsTheVirtualClocksFramesOneForOne) {
    std::vector<float> rendered;
    std::vector<float> rendered_in_runs;
    machine_power_off_for_test();
    machine_power_on_for_test(CpuClass::host, &rendered);
    play_sentence();
    machine_power_off_for_test();
    ASSERT_GT(rendered.size(), 48'000u);
    machine_power_on_for_test(CpuClass::host, &rendered_in_runs);
    play_sentence(true);
    machine_power_off_for_test();
    EXPECT_EQ(rendered_in_runs, rendered) << "a run of halts renders what the halts do";

    machine_power_on_for_test();
    StreamClock& clock = start();
    play_sentence(true);
    clock.power_off();
    EXPECT_EQ(device->played, device->written()) << "power-off waits until all is played";
    EXPECT_TRUE(device->closed);
    EXPECT_TRUE(notices.empty());
    ASSERT_GE(device->heard.size(), rendered.size());
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), device->heard.begin()))
        << "the stream is the WAV render, frame for frame";
}

// While a word plays from the timer's interrupt, nothing can answer a key: the device is given
// up to the word's lead beyond its buffer, so the program sleeps through most of the word.
// Before the program next looks at the keyboard, the device plays that out; in a pause the
// machine again keeps within two chunks of the device's buffer.
TEST_F(StreamClockTest, AWordIsWrittenAheadAndPlayedOutBeforeKeysAreRead) {
    start();
    const auto buffer = static_cast<std::int64_t>(stream.capacity);
    const auto word_lead = static_cast<std::int64_t>(StreamClock::word_lead_frames);
    const auto slack = static_cast<std::int64_t>(StreamClock::word_chunk_frames + 1024);
    ticks_left = 60'000; // 7.5 s at 8 kHz
    dos_set_vector(pic_first_vector, &word_tick);
    port_out(port_pit_control, 0x34);
    port_out(port_pit_channel0, 149);
    port_out(port_pit_channel0, 0);
    std::int64_t most = 0;
    for (const std::int64_t end = host.now + 4'000 * ms; host.now < end;) {
        halt();
        most = std::max(most, lead_frames());
    }
    ASSERT_GT(ticks_left, 0) << "still in the word";
    EXPECT_GE(most, buffer + word_lead - slack) << "the word goes out ahead";
    EXPECT_LE(most, buffer + word_lead + slack);
    EXPECT_LE(static_cast<std::int64_t>(stream.most_held), buffer + word_lead + slack);
    // The word ends just after the device was given its lead.
    while (lead_frames() < buffer + word_lead - slack) halt();
    ticks_left = 0;
    dos_set_vector(pic_first_vector, &bios::timer_tick);

    const std::int64_t before_ns = host.now;
    dos_key_waiting();
    EXPECT_LE(lead_frames(), buffer + slack) << "what was written ahead has been played";
    EXPECT_GE(host.now - before_ns, (word_lead - slack) * 1'000 * ms / device_rate_hz);
    for (int i = 0; i < 5; ++i) {
        halt_for(100 * ms);
        EXPECT_LE(lead_frames(), buffer + 2 * static_cast<std::int64_t>(chunk_frames) + 1024);
    }
    EXPECT_TRUE(notices.empty());
}

// While a word plays, the program wakes for the device a few times per lead it hands on, not
// at each of the server's requests, and the device never runs short: also with a server that
// sits on its first frames for a while, as a sink that played ahead before the stream came.
TEST_F(StreamClockTest, WhileAWordPlaysTheProgramWakesOnlyToHandOnMore) {
    struct Case {
        const char* name;
        std::int64_t start_after_ns;
        std::size_t ring_frames;
        std::size_t frames_until_room;
    };
    // A ring of 32 KB of 16-bit frames takes a word's piece in two rounds of the library's
    // loop: the rest must move on while the program waits, or the server runs dry. A device
    // that takes a small buffer at a time (SDL's card) must be given more while it still
    // holds all but that.
    for (const Case& c : {Case{"plays at once", 0, 0, 2'400},
                          Case{"sits on its first frames", 1'000 * ms, 0, 2'400},
                          Case{"sends through a ring", 0, 16'384, 2'400},
                          Case{"asks for little at a time", 0, 0, 600}}) {
        SCOPED_TRACE(c.name);
        const std::int64_t start_after_ns = c.start_after_ns;
        TearDown();
        SetUp();
        start();
        stream.ring_frames = c.ring_frames;
        stream.frames_until_room = c.frames_until_room;
        stream.starts_ns = host.now + start_after_ns;
        ticks_left = 60'000; // 7.5 s at 8 kHz
        dos_set_vector(pic_first_vector, &word_tick);
        port_out(port_pit_control, 0x34);
        port_out(port_pit_channel0, 149);
        port_out(port_pit_channel0, 0);
        const std::int64_t playing_from = host.now + start_after_ns;
        while (host.now < playing_from) halt();
        const int waits_before = stream.waits + host.sleeps;
        while (host.now < playing_from + 4'000 * ms) halt();
        ASSERT_GT(ticks_left, 0) << "still in the word";
        // Each lead of 800 ms is one wait through it and a few of 10 ms for the device's room.
        EXPECT_LE(stream.waits + host.sleeps - waits_before, 40);
        // The program is awake for the device's word before the device can have room
        // again, so even after a lead it never holds less than its buffer less the 10 ms
        // that its request takes here.
        EXPECT_GE(stream.least_held, stream.capacity - device_rate_hz / 100 - 48)
            << "given more within a millisecond of its request";
        EXPECT_GE(stream.played, 4 * std::size_t{device_rate_hz} - chunk_frames);
        EXPECT_TRUE(notices.empty());
    }
    ticks_left = 0;
    dos_set_vector(pic_first_vector, &bios::timer_tick);
}

// In a pause the program wakes for the device about once per request it has room for, not
// at each word of the server (which here speaks every 10 ms), and the device never runs
// short. Without a terminal no key can end the pause: it goes out ahead as a word does, and
// reading the keyboard waits for nothing; a device whose room comes by time is slept
// through to its room, once a lead.
TEST_F(StreamClockTest, APauseWakesTheProgramOncePerRequestOrAsAWordWithoutATerminal) {
    struct Case {
        const char* name;
        bool terminal;
        bool paced;
        int most_wakes; // in 4 s
        std::int64_t most_lead;
    };
    const auto buffer = static_cast<std::int64_t>(FakeStream{}.capacity);
    const auto chunks = 2 * static_cast<std::int64_t>(chunk_frames) + 1024;
    const auto word_lead = static_cast<std::int64_t>(StreamClock::word_lead_frames);
    for (const Case& c :
         {Case{"with a terminal", true, false, 4'000 / 50 + 10, buffer + chunks},
          Case{"without a terminal", false, false, 12, buffer + word_lead + chunks},
          Case{"paced by time, without a terminal", false, true, 4, buffer + word_lead + chunks}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start(true, c.terminal);
        stream.paced = c.paced;
        port_out(port_speaker, 0x4A);
        halt_for(500 * ms);
        const int waits_before = stream.waits + host.sleeps;
        std::int64_t most = 0;
        for (const std::int64_t end = host.now + 4'000 * ms; host.now < end;) {
            halt();
            most = std::max(most, lead_frames());
        }
        EXPECT_LE(stream.waits + host.sleeps - waits_before, c.most_wakes)
            << stream.waits << " waits, " << host.sleeps << " sleeps, " << waits_before
            << " before";
        EXPECT_LE(most, c.most_lead);
        EXPECT_GE(stream.least_held, stream.capacity - stream.frames_until_room - 48)
            << "given more within a millisecond of its request";
        const std::int64_t before_ns = host.now;
        dos_key_waiting();
        if (!c.terminal) {
            EXPECT_EQ(host.now, before_ns) << "no key to read in time";
        }
        EXPECT_TRUE(notices.empty());
    }
}

// Once the device is full, a key ends the wait at once, both ways the program can learn of
// it; the machine still runs no more than two chunks past the device's buffer.
TEST_F(StreamClockTest, AKeyEndsAWaitForTheDevice) {
    static bool key_waiting = false;
    const MachineClock::KeyCheck key_check = [] { return key_waiting; };
    for (const bool by_descriptor : {false, true}) {
        SCOPED_TRACE(by_descriptor ? "input at the terminal's descriptor" : "a key in the check");
        TearDown();
        SetUp();
        StreamClock& clock = start();
        port_out(port_speaker, 0x4A);
        halt_for(500 * ms);
        ASSERT_TRUE(clock.streaming());
        key_waiting = !by_descriptor;
        host.typed_fd = by_descriptor ? 42 : -1;
        const std::int64_t pressed_ns = host.now;
        clock.halt(key_check);
        EXPECT_EQ(host.now, pressed_ns) << "the halt came back without waiting";
        for (int i = 0; i < 1000; ++i) clock.halt(key_check);
        EXPECT_LE(lead_frames(),
                  static_cast<std::int64_t>(device->capacity + 2 * chunk_frames + 1024));
        EXPECT_GT(host.now, pressed_ns) << "a key left unread does not let the machine run away";
        key_waiting = false;
        host.typed_fd = -1;
        EXPECT_TRUE(notices.empty());
    }
}

// A device that stops taking frames, or whose server goes away: once it has held all it
// can (twice its latency before it first played, its latency after), the machine follows
// the host's clock, and the user hears of it once.
TEST_F(StreamClockTest, ADeviceThatStopsHandsTheMachineToTheHostClock) {
    struct Case {
        const char* name;
        std::int64_t play_first_ns; // before it stops
        bool lost;
        std::int64_t gives_up_within_ns;
    };
    for (const Case c : {Case{"stops before it played", 0, false, 4'100 * ms},
                         Case{"stops while it plays", 1'000 * ms, false, 2'100 * ms},
                         Case{"its server goes away", 1'000 * ms, true, 20 * ms}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        notices.clear();
        StreamClock& clock = start();
        if (c.play_first_ns == 0) device->taking = false;
        port_out(port_speaker, 0x4A);
        halt_for(c.play_first_ns);
        device->taking = false;
        device->is_lost = c.lost;
        const std::int64_t stopped_ns = host.now;
        while (clock.streaming()) halt();
        EXPECT_LE(host.now - stopped_ns, c.gives_up_within_ns);
        EXPECT_GE(host.now - stopped_ns, c.lost ? 0 : 2'000 * ms);
        // From here the machine keeps the host's time, a chunk ahead at most.
        const TimerClocks machine_from = machine_now();
        const std::int64_t host_from = host.now;
        halt_for(3'000 * ms);
        const auto machine_ms =
            static_cast<std::int64_t>(ms_from_clocks(machine_now() - machine_from));
        EXPECT_NEAR(static_cast<double>(machine_ms),
                    static_cast<double>(host.now - host_from) / static_cast<double>(ms), 31.0);
        clock.power_off();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "the sound device stopped playing; going on without sound");
    }
}

TEST_F(StreamClockTest, PowerOffLeavesADeviceThatStopsPlaying) {
    StreamClock& clock = start();
    port_out(port_speaker, 0x4A);
    halt_for(500 * ms);
    port_out(port_speaker, 0x48);
    device->taking = false;
    const std::int64_t off_ns = host.now;
    clock.power_off();
    EXPECT_LE(host.now - off_ns, 2'100 * ms);
    EXPECT_EQ(notices.size(), 1u);
}

// Quiet for a second while the program waits for a key with the BIOS on the timer: the
// device rests and the machine follows the host's clock; the next sound wakes it.
TEST_F(StreamClockTest, TheDeviceRestsWhileAllIsQuietAndWakesForTheNextSound) {
    StreamClock& clock = start();
    port_out(port_speaker, 0x4A);
    port_out(port_speaker, 0x48);
    halt_for(500 * ms);
    clock.idle_begin();
    EXPECT_EQ(device->rests, 0) << "not yet a second of quiet";
    halt_for(1'000 * ms);
    clock.idle_begin();
    EXPECT_EQ(device->rests, 1);
    EXPECT_FALSE(clock.streaming());
    const TimerClocks idle_from = machine_now();
    host.now += 10'000 * ms; // the program waits for a key
    clock.idle_end();
    EXPECT_NEAR(static_cast<double>(ms_from_clocks(machine_now() - idle_from)), 10'000.0, 1.0);
    const std::size_t heard_before = device->heard.size();
    port_out(port_speaker, 0x4A);
    EXPECT_EQ(device->resumes, 1);
    EXPECT_TRUE(clock.streaming());
    halt_for(200 * ms);
    EXPECT_GT(device->heard.size(), heard_before);
    EXPECT_TRUE(notices.empty());
}

TEST_F(StreamClockTest, WithoutADeviceTheMachineKeepsTheHostsTime) {
    StreamClock& clock = start(false);
    EXPECT_FALSE(clock.streaming());
    const TimerClocks from = machine_now();
    const std::int64_t host_from = host.now;
    halt_for(2'000 * ms);
    EXPECT_NEAR(static_cast<double>(ms_from_clocks(machine_now() - from)),
                static_cast<double>(host.now - host_from) / static_cast<double>(ms), 31.0);
    clock.power_off();
    EXPECT_TRUE(notices.empty());
}

} // namespace
