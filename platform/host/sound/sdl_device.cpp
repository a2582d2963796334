#include "sdl_device.h"

#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "device_rate.h"
#include "library.h"
#include "open_in_time.h"
#include "quiet_stderr.h"
#include "steady_clock.h"

namespace platform::host::sound {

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
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
    decltype(&SDL_GetNumAudioDrivers) GetNumAudioDrivers = nullptr;
    decltype(&SDL_GetAudioDriver) GetAudioDriver = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr; // SDL 2.0.16 on; optional
};
Sdl sdl;

bool load_sdl(std::string& error) {
    if (sdl.OpenAudioDevice != nullptr) return true;
    Library library;
    if (!library.open("libSDL2-2.0.so.0", RTLD_NOW, error)) return false;
    library.find(sdl.SetHint, "SDL_SetHint");
    library.find(sdl.InitSubSystem, "SDL_InitSubSystem");
    library.find(sdl.QuitSubSystem, "SDL_QuitSubSystem");
    library.find(sdl.GetError, "SDL_GetError");
    library.find(sdl.CloseAudioDevice, "SDL_CloseAudioDevice");
    library.find(sdl.PauseAudioDevice, "SDL_PauseAudioDevice");
    library.find(sdl.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus");
    library.find(sdl.QueueAudio, "SDL_QueueAudio");
    library.find(sdl.GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
    library.find(sdl.ClearQueuedAudio, "SDL_ClearQueuedAudio");
    library.find(sdl.GetNumAudioDrivers, "SDL_GetNumAudioDrivers");
    library.find(sdl.GetAudioDriver, "SDL_GetAudioDriver");
    library.find(sdl.GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver");
    library.find(sdl.OpenAudioDevice, "SDL_OpenAudioDevice");
    if (library.all_found()) {
        library.find_optional(sdl.TLSCleanup, "SDL_TLSCleanup");
        return true;
    }
    sdl.OpenAudioDevice = nullptr;
    error = "libSDL2-2.0.so.0 lacks the audio functions";
    return false;
}

// SDL's thread takes the queue's frames a device buffer at a time; the program's thread
// queues them and learns how much is queued, with nothing to wait on but time.
//
// Through SDL's ALSA driver the device is left open when it is let go, to end with the
// process: its sound has been played out by then (or it stopped playing, and closing would
// wait on it), while closing waits a fixed two device buffers more and the sound server's
// goodbye, and taking SDL down waits for that driver's thread that looks for new cards every
// tenth of a second: a tenth of a second at every end.
class SdlStreamDevice final : public board::StreamDevice {
  public:
    SdlStreamDevice(SDL_AudioDeviceID id, std::size_t buffer_frames, std::size_t device_frames,
                    bool alsa)
        : id_(id), buffer_frames_(buffer_frames), device_frames_(device_frames), alsa_(alsa) {
        sdl.PauseAudioDevice(id_, 0);
    }
    ~SdlStreamDevice() override {
        if (alsa_) return;
        QuietStderr quiet;
        sdl.CloseAudioDevice(id_);
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlStreamDevice(const SdlStreamDevice&) = delete;
    SdlStreamDevice& operator=(const SdlStreamDevice&) = delete;

    std::size_t writable() override {
        const std::size_t queued = queued_frames();
        return queued < buffer_frames_ ? buffer_frames_ - queued : 0;
    }
    void write(const float* frames, std::size_t count) override {
        sdl.QueueAudio(id_, frames, static_cast<Uint32>(count * sizeof(float)));
    }
    bool sending() override { return false; }
    bool wait(int input_fd, std::chrono::microseconds timeout) override {
        // Room comes when SDL's thread takes the next device buffer from the queue: at the
        // latest once the queue beyond the room it needs has played.
        const std::size_t queued = queued_frames();
        const std::size_t full_at =
            buffer_frames_ > device_frames_ ? buffer_frames_ - device_frames_ : 0;
        const std::int64_t room_ns = queued > full_at ? ns_of_frames(queued - full_at) : 0;
        const std::int64_t wait_ns = std::min<std::int64_t>(
            timeout.count() * 1000, std::max<std::int64_t>(room_ns, 1'000'000));
        pollfd fd{input_fd, POLLIN, 0};
        const int ready =
            poll(&fd, input_fd >= 0 ? 1 : 0, static_cast<int>((wait_ns + 999'999) / 1'000'000));
        return ready > 0 && (fd.revents & POLLIN) != 0;
    }
    bool lost() override { return sdl.GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    void rest() override {
        sdl.PauseAudioDevice(id_, 1);
        sdl.ClearQueuedAudio(id_);
    }
    void resume() override { sdl.PauseAudioDevice(id_, 0); }
    std::int64_t play_out_ns() override {
        // The queue is empty once SDL's thread has taken its last buffer: the card has it
        // then, and plays it (and what its own driver holds, as much again) within two
        // device buffers; through ALSA's pulse plugin the server's stream and its sink hold up
        // to twice as much again (with four in all, the last 4 ms of a sentence were lost to
        // the program's end, twice in a row, in a loaded suite on two cores). Until the
        // drain has seen the queue empty, when it will be is told by the device's pace.
        const std::int64_t now_ns = steady_now_ns();
        if (const std::size_t queued = queued_frames(); queued > 0) {
            queue_empty_ns_ = now_ns + ns_of_frames(queued);
            return ns_of_frames(queued) + card_ns();
        }
        if (queue_empty_ns_ < 0 || queue_empty_ns_ > now_ns) queue_empty_ns_ = now_ns;
        return std::max<std::int64_t>(queue_empty_ns_ + card_ns() - now_ns, 0);
    }
    void drain() override {
        // Watches the queue until it is empty, a millisecond at a time near its end: when
        // SDL's thread took the last buffer is when the card's play-out starts, however late
        // a loaded machine let that thread run (told by the pace alone, the program ended
        // that much early and the sentence's end was lost). A device that stops taking is
        // left to the stream clock once it would have played all twice over.
        const std::int64_t give_up_ns =
            steady_now_ns() + 2 * (ns_of_frames(queued_frames()) + card_ns());
        for (;;) {
            const std::size_t queued = queued_frames();
            const std::int64_t now_ns = steady_now_ns();
            if (queued == 0) {
                queue_empty_ns_ = now_ns;
                return;
            }
            if (now_ns > give_up_ns || lost()) return;
            std::this_thread::sleep_for(std::chrono::nanoseconds(
                std::max<std::int64_t>(ns_of_frames(queued) - device_ns(), 1'000'000)));
        }
    }
    bool drained() override { return play_out_ns() == 0; }
    std::int64_t latency_ns() const override { return board::sound_server_latency_ns; }
    std::size_t buffer_frames() const override { return buffer_frames_ + device_frames_; }
    std::size_t frames_until_room() const override { return device_frames_; }

  private:
    std::size_t queued_frames() const { return sdl.GetQueuedAudioSize(id_) / sizeof(float); }
    std::int64_t device_ns() const { return ns_of_frames(device_frames_); }
    std::int64_t card_ns() const { return (alsa_ ? 6 : 2) * device_ns(); }

    SDL_AudioDeviceID id_;
    std::size_t buffer_frames_;
    std::size_t device_frames_;
    bool alsa_;
    std::int64_t queue_empty_ns_ = -1; // when the queue was, or will be, empty
};

// The drivers SDL tries, in its own order, but for its PulseAudio and ALSA drivers: the
// program has asked the sound server and ALSA itself. Empty when the user chose them in
// SDL_AUDIODRIVER.
std::string drivers_to_try() {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (chosen != nullptr && *chosen != '\0') return {};
    std::string drivers;
    for (int i = 0; i < sdl.GetNumAudioDrivers(); ++i) {
        const std::string name = sdl.GetAudioDriver(i);
        // The file and the null drivers play to nobody; SDL takes them only when named.
        if (name == "pulseaudio" || name == "alsa" || name == "disk" || name == "dummy") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    return drivers;
}

// SDL's thread hands the card this many frames at a time (21 ms): the card holds two of
// them, and the program's end waits four after the queue is empty. Smaller ones end the
// program sooner (768: 20 ms) but cost more wakes of SDL's thread and the sound library's
// (768: a fifth more CPU per second of speech); larger ones the other way round.
constexpr int sdl_device_frames = 1024;

// What one try at opening the device opened, or why not.
struct Opened {
    SDL_AudioDeviceID id = 0;
    std::size_t device_frames = 0;
    bool alsa = false;
    bool initialised = false; // SDL's audio was brought up
    std::string error;
};

// Set once an opener has been left waiting: from then on this run makes no sound through
// SDL, which stays in that opener's hands.
bool opener_left_behind = false;
// Held by an opener while it takes down what it started (nothing opened, or too late), and
// by the process's end, for good, so that an opener never runs into the libraries as they
// are taken down. Never freed.
std::timed_mutex* late_cleanup = nullptr;

void keep_late_openers_out() {
    if (late_cleanup->try_lock_for(std::chrono::seconds(1))) {
        // Held to the end of the process.
    }
}

Opened open_device() {
    // An earlier opener may still be taking SDL down.
    { const std::lock_guard earlier_done(*late_cleanup); }
    Opened opened;
    if (load_sdl(opened.error)) {
        sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Murmelin");
        // SIGINT and SIGTERM stay the program's: SDL's audio brings up its events, which
        // would otherwise take both signals where the program left them as they were, and
        // only queue a quit event that nobody reads (Ctrl+C and kill then did nothing).
        sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (const std::string drivers = drivers_to_try(); !drivers.empty())
            sdl.SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
        if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
            opened.error = sdl.GetError();
        } else {
            opened.initialised = true;
            SDL_AudioSpec want{};
            want.freq = static_cast<int>(device_rate_hz);
            want.format = AUDIO_F32SYS;
            want.channels = 1;
            want.samples = sdl_device_frames;
            want.callback = nullptr; // the queue
            SDL_AudioSpec have{};
            opened.id = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
            opened.device_frames = have.samples;
            const char* driver = sdl.GetCurrentAudioDriver();
            opened.alsa = driver != nullptr && std::string_view(driver) == "alsa";
            if (opened.id == 0) opened.error = sdl.GetError();
        }
    }
    // What SDL keeps for this thread (its error text) goes with it.
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
    return opened;
}

void let_go_unless_taken(const Opened& opened, bool in_time) {
    if (in_time && opened.id != 0) return;
    // Nothing opened, or too late: the program went on without sound. What SDL started (its
    // drivers' threads, which may take a tenth of a second to end) is taken down here, while
    // the program goes on, unless the process is on its way out (then this waits for its end).
    late_cleanup->lock();
    if (opened.id != 0) sdl.CloseAudioDevice(opened.id);
    if (opened.initialised) sdl.QuitSubSystem(SDL_INIT_AUDIO);
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
    late_cleanup->unlock();
}

} // namespace

std::unique_ptr<board::StreamDevice> open_sdl_device(std::size_t buffer_frames,
                                                     std::string& error) {
    if (opener_left_behind) {
        error = "the sound server did not answer";
        return nullptr;
    }
    QuietStderr quiet;
    if (late_cleanup == nullptr) {
        late_cleanup = new std::timed_mutex;
        std::atexit(keep_late_openers_out);
    }
    const std::optional<Opened> opened = open_in_time(open_device, let_go_unless_taken);
    if (!opened) {
        opener_left_behind = true;
        error = no_answer_in_time();
        return nullptr;
    }
    if (opened->id == 0) {
        error = opened->error;
        return nullptr;
    }
    return std::make_unique<SdlStreamDevice>(opened->id, buffer_frames, opened->device_frames,
                                             opened->alsa);
}

} // namespace platform::host::sound
