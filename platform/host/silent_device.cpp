// The device of a machine without sound: nothing is heard, but frames are asked for at the
// pace of the host's clock, so the machine keeps real time.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "audio_device.h"

namespace {

class SilentDevice final : public AudioDevice {
  public:
    explicit SilentDevice(FrameSource& source) : source_(source) {}
    ~SilentDevice() override { stop(); }
    void start() override {
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        using clock = std::chrono::steady_clock;
        std::vector<float> scratch(device_buffer_frames);
        const auto period =
            std::chrono::microseconds(1'000'000LL * device_buffer_frames / device_rate_hz);
        auto next = clock::now();
        while (running_) {
            source_.render(scratch.data(), scratch.size());
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    FrameSource& source_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<AudioDevice> open_silent_device(FrameSource& source) {
    return std::make_unique<SilentDevice>(source);
}
