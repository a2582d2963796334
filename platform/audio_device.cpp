/*
 * Feeds frames from machine_render_audio to one of two kinds of device behind the same interface.
 * SDL calls back whenever it needs a buffer; the silent kind runs a thread that renders into a
 * scratch buffer and discards the result. Both destructors call stop, so stop has to bear being
 * called twice.
 */
#include "audio_device.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "machine.h"

namespace {

// Sends stderr to /dev/null for as long as it lives.
class QuietStderr {
  public:
    QuietStderr() {
        // The copy must be taken before dup2 replaces the descriptor; if it fails, stderr is left
        // alone and the destructor has nothing to restore.
        saved_ = dup(STDERR_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
        if (null_fd >= 0) close(null_fd);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

class SdlDevice final : public AudioDevice {
  public:
    explicit SdlDevice(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlDevice() override { stop(); }
    void start() override { SDL_PauseAudioDevice(id_, 0); }
    bool lost() override { return id_ != 0 && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    void stop() override {
        if (id_ != 0) {
            QuietStderr quiet;
            SDL_CloseAudioDevice(id_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            // Zero marks the device closed: a second stop does nothing, and lost answers false.
            id_ = 0;
        }
    }

    static void callback(void*, Uint8* stream, int bytes) {
        machine_render_audio(reinterpret_cast<float*>(stream),
                             static_cast<std::size_t>(bytes) / sizeof(float));
    }

  private:
    SDL_AudioDeviceID id_;
};

class SilentDevice final : public AudioDevice {
  public:
    ~SilentDevice() override { stop(); }
    void start() override {
        // Set before the thread exists, or run could read false and leave at once.
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() override {
        // The loop reads the flag only between sleeps, so the join can take about a period.
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        using clock = std::chrono::steady_clock;
        std::vector<float> scratch(device_buffer_frames);
        const auto period = std::chrono::microseconds(1'000'000LL * device_buffer_frames / device_rate_hz);
        auto next = clock::now();
        while (running_) {
            machine_render_audio(scratch.data(), scratch.size());
            // Deadlines add up from the first one, so rendering time does not build up as drift. A
            // period is 1,000,000 * 2048 / 48,000 = 42,666 microseconds, rounded down.
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<AudioDevice> open_sound_device(std::string& error) {
    QuietStderr quiet;
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Murmelin");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(device_rate_hz);
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = device_buffer_frames;
    want.callback = &SdlDevice::callback;
    SDL_AudioSpec have{};
    // With 0 allowed changes SDL converts for the hardware itself, so the callback can count on
    // mono floats.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlDevice>(id);
}

void abandon_device(std::unique_ptr<AudioDevice> device) { static_cast<void>(device.release()); }

std::unique_ptr<AudioDevice> open_silent_device() { return std::make_unique<SilentDevice>(); }
