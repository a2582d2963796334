#include "audio_device.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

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
        find(sdl.OpenAudioDevice, "SDL_OpenAudioDevice"))
        return true;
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

} // namespace

std::unique_ptr<AudioDevice> open_sound_device(FrameSource& source, std::string& error) {
    QuietStderr quiet;
    if (!load_sdl(error)) return nullptr;
    sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Murmelin");
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = sdl.GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(device_rate_hz);
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = device_buffer_frames;
    want.callback = &SdlDevice::callback;
    want.userdata = &source;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = sdl.GetError();
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlDevice>(id);
}
