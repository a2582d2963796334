#include "alsa_device.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device_rate.h"
#include "library.h"
#include "open_in_time.h"
#include "quiet_stderr.h"
#include "steady_clock.h"

namespace platform::host::sound {

namespace {

// libasound's functions, found when a sound device is wanted.
struct Alsa {
    decltype(&snd_pcm_open) pcm_open = nullptr;
    decltype(&snd_pcm_close) pcm_close = nullptr;
    decltype(&snd_pcm_hw_params_malloc) hw_params_malloc = nullptr;
    decltype(&snd_pcm_hw_params_free) hw_params_free = nullptr;
    decltype(&snd_pcm_hw_params_any) hw_params_any = nullptr;
    decltype(&snd_pcm_hw_params_set_access) hw_params_set_access = nullptr;
    decltype(&snd_pcm_hw_params_set_format) hw_params_set_format = nullptr;
    decltype(&snd_pcm_hw_params_set_channels) hw_params_set_channels = nullptr;
    decltype(&snd_pcm_hw_params_set_rate) hw_params_set_rate = nullptr;
    decltype(&snd_pcm_hw_params_set_buffer_size_near) hw_params_set_buffer_size_near = nullptr;
    decltype(&snd_pcm_hw_params_set_period_size_near) hw_params_set_period_size_near = nullptr;
    decltype(&snd_pcm_hw_params_get_buffer_size) hw_params_get_buffer_size = nullptr;
    decltype(&snd_pcm_hw_params_get_period_size) hw_params_get_period_size = nullptr;
    decltype(&snd_pcm_hw_params) hw_params = nullptr;
    decltype(&snd_pcm_sw_params_malloc) sw_params_malloc = nullptr;
    decltype(&snd_pcm_sw_params_free) sw_params_free = nullptr;
    decltype(&snd_pcm_sw_params_current) sw_params_current = nullptr;
    decltype(&snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold = nullptr;
    decltype(&snd_pcm_sw_params_set_avail_min) sw_params_set_avail_min = nullptr;
    decltype(&snd_pcm_sw_params) sw_params = nullptr;
    decltype(&snd_pcm_avail_update) avail_update = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_prepare) prepare = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_resume) resume = nullptr;
    decltype(&snd_pcm_delay) delay = nullptr;
    decltype(&snd_pcm_state) state = nullptr;
    decltype(&snd_pcm_poll_descriptors_count) poll_descriptors_count = nullptr;
    decltype(&snd_pcm_poll_descriptors) poll_descriptors = nullptr;
    decltype(&snd_pcm_poll_descriptors_revents) poll_descriptors_revents = nullptr;
    decltype(&snd_strerror) strerror = nullptr;
    decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
};
Alsa alsa;

// ALSA's own words of what failed go nowhere: the program says it in its own.
void no_words(const char*, int, const char*, int, const char*, ...) {}

bool load_alsa(std::string& error) {
    if (alsa.pcm_open != nullptr) return true;
    Library library;
    if (!library.open("libasound.so.2", RTLD_NOW, error)) return false;
    library.find(alsa.pcm_close, "snd_pcm_close");
    library.find(alsa.hw_params_malloc, "snd_pcm_hw_params_malloc");
    library.find(alsa.hw_params_free, "snd_pcm_hw_params_free");
    library.find(alsa.hw_params_any, "snd_pcm_hw_params_any");
    library.find(alsa.hw_params_set_access, "snd_pcm_hw_params_set_access");
    library.find(alsa.hw_params_set_format, "snd_pcm_hw_params_set_format");
    library.find(alsa.hw_params_set_channels, "snd_pcm_hw_params_set_channels");
    library.find(alsa.hw_params_set_rate, "snd_pcm_hw_params_set_rate");
    library.find(alsa.hw_params_set_buffer_size_near, "snd_pcm_hw_params_set_buffer_size_near");
    library.find(alsa.hw_params_set_period_size_near, "snd_pcm_hw_params_set_period_size_near");
    library.find(alsa.hw_params_get_buffer_size, "snd_pcm_hw_params_get_buffer_size");
    library.find(alsa.hw_params_get_period_size, "snd_pcm_hw_params_get_period_size");
    library.find(alsa.hw_params, "snd_pcm_hw_params");
    library.find(alsa.sw_params_malloc, "snd_pcm_sw_params_malloc");
    library.find(alsa.sw_params_free, "snd_pcm_sw_params_free");
    library.find(alsa.sw_params_current, "snd_pcm_sw_params_current");
    library.find(alsa.sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold");
    library.find(alsa.sw_params_set_avail_min, "snd_pcm_sw_params_set_avail_min");
    library.find(alsa.sw_params, "snd_pcm_sw_params");
    library.find(alsa.avail_update, "snd_pcm_avail_update");
    library.find(alsa.writei, "snd_pcm_writei");
    library.find(alsa.prepare, "snd_pcm_prepare");
    library.find(alsa.start, "snd_pcm_start");
    library.find(alsa.resume, "snd_pcm_resume");
    library.find(alsa.delay, "snd_pcm_delay");
    library.find(alsa.state, "snd_pcm_state");
    library.find(alsa.poll_descriptors_count, "snd_pcm_poll_descriptors_count");
    library.find(alsa.poll_descriptors, "snd_pcm_poll_descriptors");
    library.find(alsa.poll_descriptors_revents, "snd_pcm_poll_descriptors_revents");
    library.find(alsa.strerror, "snd_strerror");
    library.find(alsa.lib_error_set_handler, "snd_lib_error_set_handler");
    library.find(alsa.pcm_open, "snd_pcm_open");
    if (!library.all_found()) {
        alsa.pcm_open = nullptr;
        error = "libasound.so.2 lacks the PCM functions";
        return false;
    }
    alsa.lib_error_set_handler(no_words);
    return true;
}

// The device's ring holds what the card plays next; what the program gives beyond the ring's
// room waits in the device's own queue and goes on as the ring has room, whenever the program
// looks at the device or waits for it (sending() until then). Only the program's thread
// touches it.
class AlsaStreamDevice final : public board::StreamDevice {
  public:
    AlsaStreamDevice(snd_pcm_t* pcm, std::size_t ring_frames, std::size_t period_frames)
        : pcm_(pcm), ring_frames_(ring_frames), period_frames_(period_frames) {
        const int count = alsa.poll_descriptors_count(pcm_);
        fds_.resize(static_cast<std::size_t>(std::max(count, 0)) + 1);
        if (count > 0) alsa.poll_descriptors(pcm_, fds_.data(), static_cast<unsigned int>(count));
        progress_ns_ = steady_now_ns();
    }
    ~AlsaStreamDevice() override {
        // Closing stops the device first, which a plugin's sound server that went quiet
        // would never confirm: a device that no longer plays is left to the process's end.
        if (!failed_ && steady_now_ns() - progress_ns_ < stalled_ns) alsa.pcm_close(pcm_);
    }
    AlsaStreamDevice(const AlsaStreamDevice&) = delete;
    AlsaStreamDevice& operator=(const AlsaStreamDevice&) = delete;

    std::size_t writable() override {
        pass_on();
        const std::size_t held = ring_held_ + queued();
        return held < ring_frames_ ? ring_frames_ - held : 0;
    }
    void write(const float* frames, std::size_t count) override {
        queue_.insert(queue_.end(), frames, frames + count);
        pass_on();
    }
    bool sending() override { return queued() > 0 && !failed_; }
    bool wait(int input_fd, std::chrono::microseconds timeout) override {
        const std::size_t pcm_fds = fds_.size() - 1;
        fds_[pcm_fds] = pollfd{input_fd, POLLIN, 0};
        const auto timeout_ms = static_cast<int>((timeout.count() + 999) / 1000);
        const bool with_input = input_fd >= 0;
        const int ready = poll(fds_.data(), pcm_fds + (with_input ? 1 : 0), timeout_ms);
        bool input = false;
        if (ready > 0) {
            unsigned short events = 0;
            alsa.poll_descriptors_revents(pcm_, fds_.data(), static_cast<unsigned int>(pcm_fds),
                                          &events);
            input = with_input && (fds_[pcm_fds].revents & POLLIN) != 0;
        }
        pass_on();
        return input;
    }
    bool lost() override {
        if (!failed_ && alsa.state(pcm_) == SND_PCM_STATE_DISCONNECTED) failed_ = true;
        return failed_;
    }
    void rest() override {
        // All it holds is silence by now: it plays that out and stops on its own (stopping it
        // here would wait for a plugin's sound server to confirm).
        queue_.clear();
        queue_start_ = 0;
    }
    void resume() override {}
    std::int64_t play_out_ns() override {
        pass_on();
        if (failed_) return -1;
        const std::int64_t now_ns = steady_now_ns();
        snd_pcm_sframes_t delay = 0;
        if (alsa.state(pcm_) == SND_PCM_STATE_RUNNING && alsa.delay(pcm_, &delay) == 0) {
            told_ns_ = ns_of_frames(
                static_cast<std::size_t>(std::max<snd_pcm_sframes_t>(delay, 0)) + queued());
            told_at_ns_ = now_ns;
            return told_ns_;
        }
        // Run dry (all of it taken by the card, or by a plugin's sound server, which plays
        // what it took within the delay it last told), or never started.
        if (queued() > 0 || ring_held_ > 0) return ns_of_frames(queued() + ring_held_);
        return std::max<std::int64_t>(told_at_ns_ + told_ns_ - now_ns, 0);
    }
    void drain() override {
        pass_on();
        // A last piece below the start's threshold starts the device itself.
        if (!failed_ && alsa.state(pcm_) == SND_PCM_STATE_PREPARED && ring_held_ > 0)
            alsa.start(pcm_);
    }
    bool drained() override { return play_out_ns() == 0; }
    std::int64_t latency_ns() const override { return board::sound_server_latency_ns; }
    std::size_t buffer_frames() const override { return ring_frames_; }
    std::size_t frames_until_room() const override { return period_frames_; }

  private:
    // A device that took nothing for this long while it held frames has stopped playing.
    static constexpr std::int64_t stalled_ns = 1'000'000'000;

    std::size_t queued() const { return queue_.size() - queue_start_; }

    // Moves what waits in the queue to the ring, as far as it has room. A ring run dry (the
    // program fell behind, it rested, or all is played) is readied again only for more
    // frames: through a sound server's plugin that is a new stream.
    void pass_on() {
        if (failed_) return;
        snd_pcm_sframes_t avail = alsa.avail_update(pcm_);
        if (avail < 0 && queued() == 0) {
            if (avail == -EPIPE) note_held(ring_frames_);
            return;
        }
        if (avail < 0) {
            if (!recover(static_cast<int>(avail))) return;
            avail = alsa.avail_update(pcm_);
            if (avail < 0) return;
        }
        note_held(static_cast<std::size_t>(avail));
        while (queued() > 0 && avail > 0) {
            const std::size_t count = std::min(queued(), static_cast<std::size_t>(avail));
            const snd_pcm_sframes_t written =
                alsa.writei(pcm_, queue_.data() + queue_start_, count);
            if (written == -EAGAIN) break;
            if (written < 0) {
                if (!recover(static_cast<int>(written))) return;
                avail = alsa.avail_update(pcm_);
                continue;
            }
            queue_start_ += static_cast<std::size_t>(written);
            avail -= written;
            ring_held_ += static_cast<std::size_t>(written);
        }
        if (queue_start_ > 0 && queue_start_ >= queued()) {
            queue_.erase(queue_.begin(),
                         queue_.begin() + static_cast<std::ptrdiff_t>(queue_start_));
            queue_start_ = 0;
        }
    }
    // What the ring holds, by the room it has; the card moving on is progress.
    void note_held(std::size_t avail) {
        const std::size_t held = avail < ring_frames_ ? ring_frames_ - avail : 0;
        if (held < ring_held_ || ring_held_ == 0) progress_ns_ = steady_now_ns();
        ring_held_ = held;
    }
    // After a run dry (-EPIPE) or a suspend (-ESTRPIPE) the device is readied again; any other
    // failure ends it.
    bool recover(int error) {
        if (error == -ESTRPIPE) {
            int resumed = alsa.resume(pcm_);
            while (resumed == -EAGAIN) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                resumed = alsa.resume(pcm_);
            }
            if (resumed == 0) return true;
            error = -EPIPE;
        }
        if (error == -EPIPE && alsa.prepare(pcm_) == 0) {
            ring_held_ = 0;
            return true;
        }
        failed_ = true;
        return false;
    }

    snd_pcm_t* pcm_;
    std::size_t ring_frames_;
    std::size_t period_frames_;
    std::vector<pollfd> fds_; // the device's, then the program's input
    std::vector<float> queue_;
    std::size_t queue_start_ = 0;
    std::size_t ring_held_ = 0;
    bool failed_ = false;
    std::int64_t progress_ns_ = 0;
    std::int64_t told_ns_ = 0;    // the delay the device last told
    std::int64_t told_at_ns_ = 0; // and when
};

// What one try at opening the device opened, or why not.
struct Opened {
    snd_pcm_t* pcm = nullptr;
    std::size_t ring_frames = 0;
    std::size_t period_frames = 0;
    std::string error;
};

// Set once an opener has been left waiting (a sound server stopped with SIGSTOP behind
// ALSA's plugin accepts the connection and then says nothing): from then on this run makes
// no sound through ALSA, which stays in that opener's hands.
bool opener_left_behind = false;

// Opens the default device at the device rate, in mono floats, with about `buffer_frames` in
// its ring and `request_frames` a period; it starts once a tenth of the ring is written.
Opened open_pcm(std::size_t buffer_frames, std::size_t request_frames) {
    Opened opened;
    if (!load_alsa(opened.error)) return opened;
    snd_pcm_t* pcm = nullptr;
    int result = alsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
        opened.error = alsa.strerror(result);
        return opened;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_uframes_t ring = buffer_frames;
    snd_pcm_uframes_t period = request_frames;
    const char* step = "";
    if (alsa.hw_params_malloc(&hw) < 0 || alsa.sw_params_malloc(&sw) < 0) {
        result = -ENOMEM;
    } else if ((result = alsa.hw_params_any(pcm, hw)) < 0 ||
               (result = alsa.hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
               (result = alsa.hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT)) < 0 ||
               (result = alsa.hw_params_set_channels(pcm, hw, 1)) < 0) {
        step = "mono floats: ";
    } else if ((result = alsa.hw_params_set_rate(pcm, hw, device_rate_hz, 0)) < 0) {
        step = "the rate: ";
    } else if ((result = alsa.hw_params_set_buffer_size_near(pcm, hw, &ring)) < 0 ||
               (result = alsa.hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0 ||
               (result = alsa.hw_params(pcm, hw)) < 0 ||
               (result = alsa.hw_params_get_buffer_size(hw, &ring)) < 0 ||
               (result = alsa.hw_params_get_period_size(hw, &period, nullptr)) < 0) {
        step = "the buffer: ";
    } else if ((result = alsa.sw_params_current(pcm, sw)) < 0 ||
               (result = alsa.sw_params_set_start_threshold(
                    pcm, sw, std::max<snd_pcm_uframes_t>(ring / 10, 1))) < 0 ||
               (result = alsa.sw_params_set_avail_min(pcm, sw, period)) < 0 ||
               (result = alsa.sw_params(pcm, sw)) < 0) {
        step = "the start: ";
    }
    if (hw != nullptr) alsa.hw_params_free(hw);
    if (sw != nullptr) alsa.sw_params_free(sw);
    if (result < 0) {
        opened.error = std::string(step) + alsa.strerror(result);
        alsa.pcm_close(pcm);
        return opened;
    }
    opened.pcm = pcm;
    opened.ring_frames = ring;
    opened.period_frames = period;
    return opened;
}

} // namespace

std::unique_ptr<board::StreamDevice> open_alsa_device(std::size_t buffer_frames,
                                                      std::size_t request_frames,
                                                      AlsaOpening& opening, std::string& error) {
    if (opener_left_behind) {
        opening = AlsaOpening::no_answer;
        error = "the sound device did not answer";
        return nullptr;
    }
    QuietStderr quiet;
    // Opened too late, it stays open, silent, to the process's end.
    const std::optional<Opened> opened = open_in_time(
        [buffer_frames, request_frames] { return open_pcm(buffer_frames, request_frames); },
        [](const Opened&, bool) {});
    if (!opened) {
        opener_left_behind = true;
        opening = AlsaOpening::no_answer;
        error = no_answer_in_time();
        return nullptr;
    }
    if (opened->pcm == nullptr) {
        opening = AlsaOpening::refused;
        error = "ALSA: " + opened->error;
        return nullptr;
    }
    opening = AlsaOpening::opened;
    return std::make_unique<AlsaStreamDevice>(opened->pcm, opened->ring_frames,
                                              opened->period_frames);
}

} // namespace platform::host::sound
