#include "audio_device.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace {

// SDL is loaded when a sound device is wanted, not at every start: a WAV file or no sound
// then costs none of the audio libraries' loading.
struct Sdl {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr; // SDL 2.0.16 on; optional
};
Sdl sdl;

bool load_sdl(std::string& error) {
    if (sdl.OpenAudioDevice != nullptr) return true;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "libSDL2-2.0.so.0 not found";
        return false;
    }
    auto find = [library](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        return function != nullptr;
    };
    if (find(sdl.SetHint, "SDL_SetHint") && find(sdl.InitSubSystem, "SDL_InitSubSystem") &&
        find(sdl.QuitSubSystem, "SDL_QuitSubSystem") && find(sdl.GetError, "SDL_GetError") &&
        find(sdl.CloseAudioDevice, "SDL_CloseAudioDevice") &&
        find(sdl.PauseAudioDevice, "SDL_PauseAudioDevice") &&
        find(sdl.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus") &&
        find(sdl.OpenAudioDevice, "SDL_OpenAudioDevice")) {
        find(sdl.TLSCleanup, "SDL_TLSCleanup");
        return true;
    }
    sdl.OpenAudioDevice = nullptr;
    error = "libSDL2-2.0.so.0 lacks the audio functions";
    return false;
}

// Sends stderr to /dev/null for as long as it lives.
class QuietStderr {
  public:
    QuietStderr() {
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
    void start() override { sdl.PauseAudioDevice(id_, 0); }
    bool lost() override { return id_ != 0 && sdl.GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    std::int64_t latency_ns() const override { return sound_server_latency_ns; }
    void stop() override {
        if (id_ != 0) {
            QuietStderr quiet;
            sdl.CloseAudioDevice(id_);
            sdl.QuitSubSystem(SDL_INIT_AUDIO);
            id_ = 0;
        }
    }

    static void callback(void* source, Uint8* stream, int bytes) {
        static_cast<FrameSource*>(source)->render(reinterpret_cast<float*>(stream),
                                                  static_cast<std::size_t>(bytes) / sizeof(float));
    }

  private:
    SDL_AudioDeviceID id_;
};

// Opening the device waits on the sound server, which may never answer (a server stopped
// with SIGSTOP accepts the connection and then says nothing; the audio libraries have no
// time limit of their own). So the device is opened on a thread of its own, and the program
// waits for it this long.
constexpr auto open_limit = std::chrono::seconds(2);

// One try at opening the device, shared by the program's thread and the opener's.
struct Opening {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    bool abandoned = false; // the program went on without it
    FrameSource* source = nullptr;
    SDL_AudioDeviceID id = 0;
    std::string error;
};

// Set once an opener has been left waiting: from then on this run makes no sound through
// SDL, which stays in that opener's hands.
bool opener_left_behind = false;
// Held by a late opener while it closes what it opened, and by the process's end, for good,
// so that a late opener never runs into the libraries as they are taken down. Never freed.
std::timed_mutex* late_cleanup = nullptr;

void keep_late_openers_out() {
    if (late_cleanup->try_lock_for(std::chrono::seconds(1))) {
        // Held to the end of the process.
    }
}

void open_on_this_thread(const std::shared_ptr<Opening>& opening) {
    // The signals are the program's: they go to its own thread, also from the audio
    // libraries' threads, which start from this one.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::string error;
    SDL_AudioDeviceID id = 0;
    if (load_sdl(error)) {
        sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Murmelin");
        if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = sdl.GetError();
        } else {
            SDL_AudioSpec want{};
            want.freq = static_cast<int>(device_rate_hz);
            want.format = AUDIO_F32SYS;
            want.channels = 1;
            want.samples = device_buffer_frames;
            want.callback = &SdlDevice::callback;
            want.userdata = opening->source;
            SDL_AudioSpec have{};
            id = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (id == 0) {
                error = sdl.GetError();
                sdl.QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    // What SDL keeps for this thread (its error text) goes with it.
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
    std::unique_lock lock(opening->mutex);
    if (!opening->abandoned) {
        opening->id = id;
        opening->error = error;
        opening->done = true;
        opening->done_cv.notify_all();
        return;
    }
    lock.unlock();
    // Too late: the program went on without sound. What was opened is closed here, unless
    // the process is on its way out (then this waits for its end).
    late_cleanup->lock();
    if (id != 0) sdl.CloseAudioDevice(id);
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
    late_cleanup->unlock();
}

} // namespace

std::unique_ptr<AudioDevice> open_sound_device(FrameSource& source, std::string& error) {
    if (opener_left_behind) {
        error = "the sound server did not answer";
        return nullptr;
    }
    QuietStderr quiet;
    auto opening = std::make_shared<Opening>();
    opening->source = &source;
    std::thread opener(open_on_this_thread, opening);
    std::unique_lock lock(opening->mutex);
    if (!opening->done_cv.wait_for(lock, open_limit, [&opening] { return opening->done; })) {
        opening->abandoned = true;
        lock.unlock();
        if (late_cleanup == nullptr) {
            late_cleanup = new std::timed_mutex;
            std::atexit(keep_late_openers_out);
        }
        opener.detach();
        opener_left_behind = true;
        error = "the sound server did not answer within " +
                std::to_string(std::chrono::seconds(open_limit).count()) + " s";
        return nullptr;
    }
    lock.unlock();
    opener.join();
    if (opening->id == 0) {
        error = opening->error;
        return nullptr;
    }
    return std::make_unique<SdlDevice>(opening->id);
}
