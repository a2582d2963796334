#include "realtime_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "pc.h"
#include "testing.h"

namespace {

// Host time that moves only when a test moves it, or when a wait runs out: a wait that
// nothing ends takes its whole timeout at once. `real_wait` lets another thread end a wait.
class FakeHostClock final : public HostClock {
  public:
    std::int64_t now_ns() override { return now.load(); }
    bool wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
              std::chrono::microseconds timeout, const std::function<bool()>& woken) override {
        if (real_wait.count() > 0) cv.wait_for(lock, real_wait, woken);
        if (woken()) return true;
        now += std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
        return false;
    }
    std::atomic<std::int64_t> now{1'000'000'000};
    std::chrono::milliseconds real_wait{0};
};

class FakeDevice final : public AudioDevice {
  public:
    void start() override { started = true; }
    void stop() override { stopped = true; }
    bool lost() override { return is_lost; }
    std::int64_t latency_ns() const override { return latency; }
    bool started = false;
    bool stopped = false;
    bool is_lost = false;
    std::int64_t latency = 0;
};

TimerClocks clocks_of_frames(std::uint64_t frames) {
    return (frames * timer_input_hz + device_rate_hz - 1) / device_rate_hz;
}
TimerClocks clocks_of_ns(std::int64_t ns) {
    return static_cast<TimerClocks>(ns) * timer_input_hz / 1'000'000'000u;
}
constexpr std::int64_t ms = 1'000'000;

class RealTimeClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_power_on_for_test();
        board_reset(true); // the device's thread shares the board
        set_machine_clock(&clock);
    }
    void TearDown() override {
        set_machine_clock(nullptr);
        machine_power_off_for_test();
    }
    // Starts the clock on a fake device with `latency_ns`.
    void start(std::int64_t latency_ns = 0) {
        latency = latency_ns;
        clock.start();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->started);
    }
    // The device asks for `frames`, in its buffers of 2048.
    void ask(std::size_t frames) {
        std::vector<float> out(device_buffer_frames);
        for (std::size_t done = 0; done < frames; done += out.size()) {
            const std::size_t now = std::min(out.size(), frames - done);
            clock.render(out.data(), now);
            asked += now;
        }
    }
    // The program waits `ms_total` of host time in halts (each one waits 100 ms).
    void halt_for(std::int64_t ms_total) {
        for (std::int64_t waited = 0; waited < ms_total; waited += 100) clock.halt(nullptr);
    }

    FakeHostClock host;
    FakeDevice* device = nullptr;
    std::int64_t latency = 0;
    std::vector<std::string> notices;
    std::uint64_t asked = 0;
    RealTimeClock clock{host,
                        [this](FrameSource&) {
                            auto fake = std::make_unique<FakeDevice>();
                            fake->latency = latency;
                            device = fake.get();
                            return fake;
                        },
                        [this](const char* what) { notices.emplace_back(what); }};
};

TEST_F(RealTimeClockTest, FramesAdvanceTheMachineExactlyAndTickTheTimer) {
    start();
    ask(2048);
    EXPECT_EQ(machine_now(), clocks_of_frames(2048));
    ask(100'000);
    EXPECT_EQ(machine_now(), clocks_of_frames(102'048));
    EXPECT_EQ(interrupts_taken(8), machine_now() / 65536) << "IRQ 0 at every divisor boundary";
}

// Devices that keep their promise, each in its own way of asking; none has stalled, and the
// machine goes exactly as far as the frames they asked for.
TEST_F(RealTimeClockTest, ADeviceSlowToAskHasNotStalled) {
    struct Case {
        const char* name;
        std::int64_t latency_ns;
        std::size_t first_frames; // asked at once at the start
        std::int64_t quiet_ms;    // then nothing for this long
        std::size_t burst_frames; // then bursts of this many frames
        std::int64_t burst_every_ms;
    };
    for (const Case c : {
             Case{"asks in 2-second bursts", 0, 96'000, 2000, 96'000, 2000},
             Case{"a server that sits on its first buffer", sound_server_latency_ns, 2048, 1500,
                  2048, 0},
             Case{"asks steadily", 0, 2048, 0, 2048, 0},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        notices.clear();
        asked = 0;
        start(c.latency_ns);
        ask(c.first_frames);
        halt_for(c.quiet_ms);
        for (int burst = 0; burst < 5; ++burst) {
            ask(c.burst_frames);
            if (c.burst_every_ms > 0) {
                halt_for(c.burst_every_ms);
            } else {
                host.now +=
                    static_cast<std::int64_t>(c.burst_frames) * 1'000'000'000 / device_rate_hz;
            }
        }
        EXPECT_FALSE(clock.device_stalled());
        EXPECT_TRUE(notices.empty()) << notices.front();
        EXPECT_EQ(machine_now(), clocks_of_frames(asked));
    }
}

TEST_F(RealTimeClockTest, AFrozenDeviceHandsOverToTheHostClockOnceItHasHeldAllItCan) {
    start();
    ask(2048);
    const std::int64_t sound_ends_ns = host.now + 2048 * 1'000'000'000LL / device_rate_hz;
    halt_for(200); // within the least it is trusted to hold
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(machine_now(), clocks_of_frames(2048));
    halt_for(5000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "the sound device stopped playing; going on without sound");
    // From where its sound ran out, the machine follows the host's clock.
    EXPECT_NEAR(
        static_cast<double>(machine_now()),
        static_cast<double>(clocks_of_frames(2048) + clocks_of_ns(host.now - sound_ends_ns)),
        100.0);
    EXPECT_FALSE(device->stopped) << "a stalled device is not waited for";
}

TEST_F(RealTimeClockTest, ALostDeviceSaysSoOnceAndStillClocksTheMachine) {
    start();
    device->is_lost = true;
    for (int i = 0; i < 10; ++i) {
        ask(2048);
        clock.halt(nullptr);
    }
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(machine_now(), clocks_of_frames(asked));
}

// The device asks for a long buffer; a program waiting for machine time `due` answers within
// the slice in which it came, not at the end of the buffer.
TEST_F(RealTimeClockTest, SlicesLetAWaitingProgramAnswer) {
    start();
    host.real_wait = std::chrono::seconds(10); // only a fault waits that long
    const TimerClocks due = clocks_of_frames(3 * RealTimeClock::render_slice_frames + 100);
    std::atomic<bool> rendered{false};
    TimerClocks answered_at = 0;
    std::thread program([&] {
        while (machine_now() < due) clock.halt(nullptr);
        answered_at = machine_now();
        port_out(port_speaker, 0x4A);
        while (!rendered) clock.halt(nullptr);
    });
    while (!clock.program_waiting()) std::this_thread::yield();
    std::vector<float> out(16 * RealTimeClock::render_slice_frames);
    clock.render(out.data(), out.size());
    rendered = true;
    clock.wake();
    program.join();
    EXPECT_LT(board.last_sound - due, clocks_of_frames(RealTimeClock::render_slice_frames));
    EXPECT_LE(board.last_sound - answered_at, 0u + clocks_of_frames(1));
    EXPECT_EQ(machine_now(), clocks_of_frames(out.size()));
}

TEST_F(RealTimeClockTest, PowerOffPlaysOutTheLastSoundThenClosesTheDevice) {
    start();
    host.real_wait = std::chrono::seconds(10);
    port_out(port_speaker, 0x4A);
    const TimerClocks sound = board.last_sound;
    std::atomic<bool> playing{true};
    std::thread device_thread([&] {
        std::vector<float> out(device_buffer_frames);
        while (playing) {
            clock.render(out.data(), out.size());
            host.now += device_buffer_frames * 1'000'000'000LL / device_rate_hz;
            std::this_thread::yield();
        }
    });
    clock.power_off();
    playing = false;
    device_thread.join();
    EXPECT_GE(machine_now(), sound + timer_input_hz / 8);
    EXPECT_TRUE(notices.empty());
}

TEST_F(RealTimeClockTest, PowerOffLeavesAFrozenDeviceWithoutWaitingForIt) {
    start();
    ask(2048);
    port_out(port_speaker, 0x4A);
    const TimerClocks sound = board.last_sound;
    clock.power_off();
    EXPECT_GE(machine_now(), sound + timer_input_hz / 8);
    EXPECT_FALSE(device->stopped);
}

} // namespace
