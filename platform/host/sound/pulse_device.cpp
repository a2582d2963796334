#include "pulse_device.h"

#include <dlfcn.h>
#include <poll.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>
#include <vector>

#include "device_rate.h"
#include "pcm16.h"

namespace platform::host::sound {

namespace {

// libpulse is loaded when a sound device is wanted: a WAV file or no sound costs none of its
// loading, and the program needs no sound server's library to start.
struct Pulse {
    decltype(&pa_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_mainloop_set_poll_func) mainloop_set_poll_func = nullptr;
    decltype(&pa_mainloop_prepare) mainloop_prepare = nullptr;
    decltype(&pa_mainloop_poll) mainloop_poll = nullptr;
    decltype(&pa_mainloop_dispatch) mainloop_dispatch = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_errno) context_errno = nullptr;
    decltype(&pa_context_is_pending) context_is_pending = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    decltype(&pa_stream_new) stream_new = nullptr;
    decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&pa_stream_unref) stream_unref = nullptr;
    decltype(&pa_stream_get_state) stream_get_state = nullptr;
    decltype(&pa_stream_writable_size) stream_writable_size = nullptr;
    decltype(&pa_stream_begin_write) stream_begin_write = nullptr;
    decltype(&pa_stream_write) stream_write = nullptr;
    decltype(&pa_stream_cork) stream_cork = nullptr;
    decltype(&pa_stream_flush) stream_flush = nullptr;
    decltype(&pa_stream_drain) stream_drain = nullptr;
    decltype(&pa_stream_update_timing_info) stream_update_timing_info = nullptr;
    decltype(&pa_stream_get_latency) stream_get_latency = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
};
Pulse pa;

bool load_pulse(std::string& error) {
    if (pa.operation_unref != nullptr) return true;
    // Lazily bound: of the functions of libpulse and the libraries it needs, only those
    // called are looked up.
    void* library = dlopen("libpulse.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "libpulse.so.0 not found";
        return false;
    }
    bool found = true;
    auto find = [library, &found](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        found = found && function != nullptr;
    };
    find(pa.mainloop_new, "pa_mainloop_new");
    find(pa.mainloop_free, "pa_mainloop_free");
    find(pa.mainloop_get_api, "pa_mainloop_get_api");
    find(pa.mainloop_set_poll_func, "pa_mainloop_set_poll_func");
    find(pa.mainloop_prepare, "pa_mainloop_prepare");
    find(pa.mainloop_poll, "pa_mainloop_poll");
    find(pa.mainloop_dispatch, "pa_mainloop_dispatch");
    find(pa.context_new, "pa_context_new");
    find(pa.context_connect, "pa_context_connect");
    find(pa.context_disconnect, "pa_context_disconnect");
    find(pa.context_unref, "pa_context_unref");
    find(pa.context_get_state, "pa_context_get_state");
    find(pa.context_errno, "pa_context_errno");
    find(pa.context_is_pending, "pa_context_is_pending");
    find(pa.strerror, "pa_strerror");
    find(pa.stream_new, "pa_stream_new");
    find(pa.stream_connect_playback, "pa_stream_connect_playback");
    find(pa.stream_disconnect, "pa_stream_disconnect");
    find(pa.stream_unref, "pa_stream_unref");
    find(pa.stream_get_state, "pa_stream_get_state");
    find(pa.stream_writable_size, "pa_stream_writable_size");
    find(pa.stream_begin_write, "pa_stream_begin_write");
    find(pa.stream_write, "pa_stream_write");
    find(pa.stream_cork, "pa_stream_cork");
    find(pa.stream_flush, "pa_stream_flush");
    find(pa.stream_drain, "pa_stream_drain");
    find(pa.stream_update_timing_info, "pa_stream_update_timing_info");
    find(pa.stream_get_latency, "pa_stream_get_latency");
    find(pa.operation_unref, "pa_operation_unref");
    if (found) return true;
    pa.operation_unref = nullptr;
    error = "libpulse.so.0 lacks the stream functions";
    return false;
}

// How long the server is waited for when connecting; one that says nothing that long is
// taken for frozen (a server stopped with SIGSTOP accepts the connection, then is silent).
constexpr auto connect_limit = std::chrono::seconds(2);
// How long the server's word on its timing is waited for; a server slower than that is
// listened to as it asks.
constexpr auto timing_limit = std::chrono::milliseconds(100);

class PulseDevice final : public board::StreamDevice {
  public:
    PulseDevice(std::size_t buffer_frames, std::size_t request_frames)
        : buffer_frames_(buffer_frames), request_frames_(request_frames) {}
    ~PulseDevice() override;
    PulseDevice(const PulseDevice&) = delete;
    PulseDevice& operator=(const PulseDevice&) = delete;

    PulseOpening open(std::string& error);

    std::size_t writable() override {
        if (!std::exchange(just_waited_, false)) iterate(std::chrono::microseconds(0));
        if (lost()) return 0;
        const std::size_t bytes = pa.stream_writable_size(stream_);
        return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / sizeof(std::int16_t);
    }
    void write(const float* frames, std::size_t count) override {
        // As the WAV file has them (half the bytes of floats, so half the server's messages),
        // straight into the memory it shares with the server, a block at a time.
        while (count > 0) {
            void* block = nullptr;
            std::size_t bytes = count * sizeof(std::int16_t);
            if (pa.stream_begin_write(stream_, &block, &bytes) < 0 || block == nullptr) break;
            const std::size_t taken = std::min(count, bytes / sizeof(std::int16_t));
            to_pcm16(frames, taken, static_cast<std::int16_t*>(block));
            if (pa.stream_write(stream_, block, taken * sizeof(std::int16_t), nullptr, 0,
                                PA_SEEK_RELATIVE) < 0)
                break;
            frames += taken;
            count -= taken;
        }
        // On its way to the server now, not at the next wait.
        iterate(std::chrono::microseconds(0));
    }
    bool wait(int input_fd, std::chrono::microseconds timeout) override {
        input_fd_ = input_fd;
        input_ready_ = false;
        iterate(timeout);
        input_fd_ = -1;
        // The main loop has just run what the server said: the next look at the stream needs
        // no round of its own (what comes later is seen by the next wait, at once).
        just_waited_ = true;
        return input_ready_;
    }
    // What the library has not yet passed on to the server (or an answer it awaits): with
    // POSIX shared memory, a write larger than the ring it shares with the server waits in
    // part for the server to read the ring, and only the main loop moves it on.
    bool sending() override { return !lost() && pa.context_is_pending(context_) != 0; }
    bool lost() override {
        const pa_context_state_t context = pa.context_get_state(context_);
        if (context == PA_CONTEXT_FAILED || context == PA_CONTEXT_TERMINATED) return true;
        const pa_stream_state_t stream = pa.stream_get_state(stream_);
        return stream == PA_STREAM_FAILED || stream == PA_STREAM_TERMINATED;
    }
    void rest() override {
        done(pa.stream_flush(stream_, nullptr, nullptr));
        done(pa.stream_cork(stream_, 1, nullptr, nullptr));
        // Sent now: the program's wait for a key runs no main loop.
        iterate(std::chrono::microseconds(0));
    }
    void resume() override {
        done(pa.stream_cork(stream_, 0, nullptr, nullptr));
        iterate(std::chrono::microseconds(0));
    }
    std::int64_t play_out_ns() override {
        // One question to the server, answered within a round trip.
        timed_ = false;
        pa_operation* operation =
            pa.stream_update_timing_info(stream_, &PulseDevice::on_timed, this);
        if (operation == nullptr) return -1;
        done(operation);
        const auto limit = std::chrono::steady_clock::now() + timing_limit;
        while (!timed_ && !lost()) {
            const auto left = limit - std::chrono::steady_clock::now();
            if (left <= left.zero()) return -1;
            iterate(std::chrono::duration_cast<std::chrono::microseconds>(left));
        }
        pa_usec_t latency_us = 0;
        int negative = 0;
        if (!timed_ || pa.stream_get_latency(stream_, &latency_us, &negative) < 0) return -1;
        return negative != 0 ? 0 : static_cast<std::int64_t>(latency_us) * 1000;
    }
    void drain() override {
        drained_ = false;
        done(pa.stream_drain(stream_, &PulseDevice::on_drained, this));
        iterate(std::chrono::microseconds(0));
    }
    bool drained() override {
        if (!std::exchange(just_waited_, false)) iterate(std::chrono::microseconds(0));
        return drained_;
    }
    // A server may sit on the first frames that long before it asks steadily (a null sink
    // that rendered ahead at its largest latency before the stream came), or ask in bursts
    // that far apart.
    std::int64_t latency_ns() const override { return board::sound_server_latency_ns; }
    std::size_t buffer_frames() const override { return buffer_frames_; }
    std::size_t request_frames() const override { return request_frames_; }

  private:
    static void done(pa_operation* operation) {
        if (operation != nullptr) pa.operation_unref(operation);
    }
    static void on_drained(pa_stream*, int, void* self) {
        static_cast<PulseDevice*>(self)->drained_ = true;
    }
    static void on_timed(pa_stream*, int success, void* self) {
        static_cast<PulseDevice*>(self)->timed_ = success != 0;
    }
    // The main loop's poll, with the terminal's input beside the server's descriptors.
    static int poll_with_input(pollfd* fds, unsigned long count, int timeout_ms, void* self) {
        return static_cast<PulseDevice*>(self)->poll_fds(fds, count, timeout_ms);
    }
    int poll_fds(pollfd* fds, unsigned long count, int timeout_ms);
    // One round of the main loop: waits at most `timeout` for the server, then runs what it
    // said.
    void iterate(std::chrono::microseconds timeout);
    // Runs the main loop until `finished` or the connect limit, from `start`.
    template <typename Finished>
    bool run_until(std::chrono::steady_clock::time_point start, Finished finished);

    std::size_t buffer_frames_;
    std::size_t request_frames_;
    pa_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<pollfd> fds_;
    int input_fd_ = -1;
    bool input_ready_ = false;
    bool drained_ = false;
    bool timed_ = false;
    bool just_waited_ = false;
};

PulseDevice::~PulseDevice() {
    // Nothing here waits for the server: a frozen one is simply left.
    if (stream_ != nullptr) {
        pa.stream_disconnect(stream_);
        pa.stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa.context_disconnect(context_);
        pa.context_unref(context_);
    }
    if (mainloop_ != nullptr) pa.mainloop_free(mainloop_);
}

int PulseDevice::poll_fds(pollfd* fds, unsigned long count, int timeout_ms) {
    if (input_fd_ < 0) return poll(fds, count, timeout_ms);
    fds_.assign(fds, fds + count);
    fds_.push_back({input_fd_, POLLIN, 0});
    int ready = poll(fds_.data(), fds_.size(), timeout_ms);
    if (ready <= 0) return ready;
    for (unsigned long i = 0; i < count; ++i) fds[i].revents = fds_[i].revents;
    if (fds_.back().revents != 0) {
        input_ready_ = (fds_.back().revents & POLLIN) != 0;
        --ready;
    }
    return ready;
}

void PulseDevice::iterate(std::chrono::microseconds timeout) {
    just_waited_ = false;
    if (pa.mainloop_prepare(mainloop_, static_cast<int>(timeout.count())) < 0) return;
    if (pa.mainloop_poll(mainloop_) < 0) return;
    pa.mainloop_dispatch(mainloop_);
}

template <typename Finished>
bool PulseDevice::run_until(std::chrono::steady_clock::time_point start, Finished finished) {
    for (;;) {
        if (finished()) return true;
        const auto left = start + connect_limit - std::chrono::steady_clock::now();
        if (left <= left.zero()) return false;
        iterate(std::chrono::duration_cast<std::chrono::microseconds>(left));
    }
}

PulseOpening PulseDevice::open(std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    mainloop_ = pa.mainloop_new();
    if (mainloop_ == nullptr) {
        error = "no main loop for the sound server";
        return PulseOpening::no_server;
    }
    pa.mainloop_set_poll_func(mainloop_, &PulseDevice::poll_with_input, this);
    context_ = pa.context_new(pa.mainloop_get_api(mainloop_), "Murmelin");
    if (context_ == nullptr ||
        pa.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = context_ != nullptr ? pa.strerror(pa.context_errno(context_)) : "no context";
        return PulseOpening::no_server;
    }
    const bool answered = run_until(start, [this] {
        const pa_context_state_t state = pa.context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!answered) return PulseOpening::no_answer;
    if (pa.context_get_state(context_) != PA_CONTEXT_READY) {
        error = pa.strerror(pa.context_errno(context_));
        return PulseOpening::no_server;
    }

    const pa_sample_spec spec{PA_SAMPLE_S16NE, device_rate_hz, 1};
    stream_ = pa.stream_new(context_, "Speech", &spec, nullptr);
    if (stream_ == nullptr) {
        error = pa.strerror(pa.context_errno(context_));
        return PulseOpening::no_server;
    }
    const auto buffer_bytes = static_cast<std::uint32_t>(buffer_frames_ * sizeof(std::int16_t));
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = buffer_bytes;
    attributes.minreq = static_cast<std::uint32_t>(request_frames_ * sizeof(std::int16_t));
    // Playing starts with the first frames: a tenth of the buffer is enough to begin.
    attributes.prebuf = buffer_bytes / 10;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    if (pa.stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        error = pa.strerror(pa.context_errno(context_));
        return PulseOpening::no_server;
    }
    const bool ready = run_until(start, [this] {
        const pa_stream_state_t state = pa.stream_get_state(stream_);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state) || lost();
    });
    if (!ready) return PulseOpening::no_answer;
    if (pa.stream_get_state(stream_) != PA_STREAM_READY) {
        error = pa.strerror(pa.context_errno(context_));
        return PulseOpening::no_server;
    }
    return PulseOpening::opened;
}

} // namespace

std::unique_ptr<board::StreamDevice> open_pulse_device(std::size_t buffer_frames,
                                                       std::size_t request_frames,
                                                       PulseOpening& opening, std::string& error) {
    if (!load_pulse(error)) {
        opening = PulseOpening::no_server;
        return nullptr;
    }
    auto device = std::make_unique<PulseDevice>(buffer_frames, request_frames);
    opening = device->open(error);
    if (opening == PulseOpening::no_answer) {
        error = "the sound server did not answer within " +
                std::to_string(std::chrono::seconds(connect_limit).count()) + " s";
    }
    if (opening != PulseOpening::opened) return nullptr;
    return device;
}

} // namespace platform::host::sound
