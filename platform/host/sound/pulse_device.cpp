#include "pulse_device.h"

#include <poll.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "device_rate.h"
#include "library.h"
#include "pcm16.h"
#include "steady_clock.h"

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
    decltype(&pa_stream_get_timing_info) stream_get_timing_info = nullptr;
    decltype(&pa_stream_set_buffer_attr) stream_set_buffer_attr = nullptr;
    decltype(&pa_stream_get_buffer_attr) stream_get_buffer_attr = nullptr;
    decltype(&pa_stream_get_device_index) stream_get_device_index = nullptr;
    decltype(&pa_context_get_sink_info_by_index) context_get_sink_info_by_index = nullptr;
    decltype(&pa_context_get_source_output_info_list) context_get_source_output_info_list = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
};
Pulse pa;

bool load_pulse(std::string& error) {
    if (pa.operation_unref != nullptr) return true;
    // Lazily bound: of the functions of libpulse and the libraries it needs, only those
    // called are looked up.
    Library library;
    if (!library.open("libpulse.so.0", RTLD_LAZY, error)) return false;
    library.find(pa.mainloop_new, "pa_mainloop_new");
    library.find(pa.mainloop_free, "pa_mainloop_free");
    library.find(pa.mainloop_get_api, "pa_mainloop_get_api");
    library.find(pa.mainloop_set_poll_func, "pa_mainloop_set_poll_func");
    library.find(pa.mainloop_prepare, "pa_mainloop_prepare");
    library.find(pa.mainloop_poll, "pa_mainloop_poll");
    library.find(pa.mainloop_dispatch, "pa_mainloop_dispatch");
    library.find(pa.context_new, "pa_context_new");
    library.find(pa.context_connect, "pa_context_connect");
    library.find(pa.context_disconnect, "pa_context_disconnect");
    library.find(pa.context_unref, "pa_context_unref");
    library.find(pa.context_get_state, "pa_context_get_state");
    library.find(pa.context_errno, "pa_context_errno");
    library.find(pa.context_is_pending, "pa_context_is_pending");
    library.find(pa.strerror, "pa_strerror");
    library.find(pa.stream_new, "pa_stream_new");
    library.find(pa.stream_connect_playback, "pa_stream_connect_playback");
    library.find(pa.stream_disconnect, "pa_stream_disconnect");
    library.find(pa.stream_unref, "pa_stream_unref");
    library.find(pa.stream_get_state, "pa_stream_get_state");
    library.find(pa.stream_writable_size, "pa_stream_writable_size");
    library.find(pa.stream_begin_write, "pa_stream_begin_write");
    library.find(pa.stream_write, "pa_stream_write");
    library.find(pa.stream_cork, "pa_stream_cork");
    library.find(pa.stream_flush, "pa_stream_flush");
    library.find(pa.stream_drain, "pa_stream_drain");
    library.find(pa.stream_update_timing_info, "pa_stream_update_timing_info");
    library.find(pa.stream_get_latency, "pa_stream_get_latency");
    library.find(pa.stream_get_timing_info, "pa_stream_get_timing_info");
    library.find(pa.stream_set_buffer_attr, "pa_stream_set_buffer_attr");
    library.find(pa.stream_get_buffer_attr, "pa_stream_get_buffer_attr");
    library.find(pa.stream_get_device_index, "pa_stream_get_device_index");
    library.find(pa.context_get_sink_info_by_index, "pa_context_get_sink_info_by_index");
    library.find(pa.context_get_source_output_info_list, "pa_context_get_source_output_info_list");
    library.find(pa.operation_unref, "pa_operation_unref");
    if (library.all_found()) return true;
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
// A sink that has rendered ahead more than this (a null sink that played ahead at its largest
// latency before the stream came) would sit on the stream's first frames that long.
constexpr std::int64_t sitting_sink_ns = 250'000'000;
// A stream's buffer that long makes the server let its sink take back all it rendered ahead
// (a sink takes back at most its latency, which the server makes about half the stream's
// buffer, less two requests), up to the longest latency a server gives, 2 s.
constexpr std::int64_t rewinding_buffer_ns = 4'250'000'000;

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
        const std::size_t room =
            bytes == static_cast<std::size_t>(-1) ? 0 : bytes / sizeof(std::int16_t);
        if (!paced_) return room;
        // Against the server's long buffer, the device asks for itself as the server would
        // for its own buffer: for what is missing of it, once that is a request or more, and
        // that much may be written until it is.
        const std::size_t unplayed = std::max(unplayed_frames(steady_now_ns()), server_holds(room));
        const std::size_t held = unplayed + granted_;
        if (held < buffer_frames_ && buffer_frames_ - held >= request_frames_)
            granted_ = buffer_frames_ - unplayed;
        return std::min(room, granted_);
    }
    void write(const float* frames, std::size_t count) override {
        // Given after all it had was played (a program held up), the frames play from now.
        if (paced_ && unplayed_frames(steady_now_ns()) == 0) synced(steady_now_ns(), 0);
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
            written_ += taken;
            granted_ -= std::min(granted_, taken);
        }
        // On its way to the server now, not at the next wait.
        iterate(std::chrono::microseconds(0));
        if (paced_ && !started_) start_paced();
    }
    bool wait(int input_fd, std::chrono::microseconds timeout) override {
        input_fd_ = input_fd;
        input_ready_ = false;
        if (paced_) {
            // No word of the server's says when room comes: the time it takes to play down
            // to a request below the buffer does.
            const std::size_t unplayed = unplayed_now();
            const std::size_t full_at =
                buffer_frames_ > request_frames_ ? buffer_frames_ - request_frames_ : 0;
            const std::int64_t room_ns = unplayed > full_at ? ns_of_frames(unplayed - full_at) : 0;
            timeout = std::min(timeout, std::chrono::microseconds(room_ns / 1000));
        }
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
        unref_unawaited(pa.stream_flush(stream_, nullptr, nullptr));
        unref_unawaited(pa.stream_cork(stream_, 1, nullptr, nullptr));
        // Sent now: the program's wait for a key runs no main loop.
        iterate(std::chrono::microseconds(0));
        // Nothing is left to play; what comes next starts anew.
        granted_ = 0;
        synced(steady_now_ns(), 0);
        started_ = false;
    }
    void resume() override {
        unref_unawaited(pa.stream_cork(stream_, 0, nullptr, nullptr));
        iterate(std::chrono::microseconds(0));
    }
    std::int64_t play_out_ns() override {
        if (paced_) return ns_of_frames(unplayed_now());
        if (!timing()) return -1;
        pa_usec_t latency_us = 0;
        int negative = 0;
        if (pa.stream_get_latency(stream_, &latency_us, &negative) < 0) return -1;
        return negative != 0 ? 0 : static_cast<std::int64_t>(latency_us) * 1000;
    }
    void drain() override {
        drained_ = false;
        unref_unawaited(pa.stream_drain(stream_, &PulseDevice::on_drained, this));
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
    bool paces_itself() const override { return paced_; }
    std::size_t frames_until_room() const override { return request_frames_; }

  private:
    // Lets go of an operation without waiting for it: the server carries it out all the same.
    static void unref_unawaited(pa_operation* operation) {
        if (operation != nullptr) pa.operation_unref(operation);
    }
    static void on_drained(pa_stream*, int, void* self) {
        static_cast<PulseDevice*>(self)->drained_ = true;
    }
    static void on_timed(pa_stream*, int success, void* self) {
        auto* device = static_cast<PulseDevice*>(self);
        device->timing_asked_ = false;
        device->timed_ = success != 0;
    }
    static void on_buffer_set(pa_stream*, int success, void* self) {
        static_cast<PulseDevice*>(self)->buffer_set_ = success != 0 ? 1 : 0;
    }
    static void on_sink(pa_context*, const pa_sink_info* info, int last, void* self) {
        auto* device = static_cast<PulseDevice*>(self);
        if (info != nullptr) {
            device->sink_hardware_ = (info->flags & PA_SINK_HARDWARE) != 0;
            device->monitor_ = info->monitor_source;
        }
        if (last != 0) device->listed_ = true;
    }
    static void on_source_output(pa_context*, const pa_source_output_info* info, int last,
                                 void* self) {
        auto* device = static_cast<PulseDevice*>(self);
        if (info != nullptr && info->source == device->monitor_) device->monitor_heard_ = true;
        if (last != 0) device->listed_ = true;
    }
    // Runs the main loop until an answer listed_ or the timing limit; whether it came.
    bool until_listed();
    // Asks the server how it plays (answered in the main loop); timing() waits for the answer.
    void ask_timing();
    bool timing();
    // Asks for a stream buffer of `frames` and waits for the server's answer; false without it.
    bool set_buffer(std::size_t frames);
    // Whether the sink sits on what it rendered ahead before the stream came; if so, the
    // stream asks for the long buffer that lets the server take that back, and the device
    // keeps its own pace (paced_).
    void pace_if_sink_sits();
    // After the first frames against the long buffer: the sink took them at once, or it
    // cannot take back what it rendered ahead, and the stream asks for its own buffer again.
    void start_paced();
    // The frames given but not yet played, as the server last told, played on since in real
    // time.
    std::size_t unplayed_frames(std::int64_t now_ns) const;
    // What the server holds that its sink has not taken, by the room it leaves (`room`
    // frames): next to nothing while the sink takes each piece at once; all that was given
    // since, when the sink no longer does, or the server stopped (frozen).
    std::size_t server_holds(std::size_t room) const;
    std::size_t unplayed_now();
    void synced(std::int64_t now_ns, std::size_t unplayed);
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
    bool timing_asked_ = false;
    bool just_waited_ = false;
    int buffer_set_ = -1; // the server's answer to set_buffer: -1 none yet, 0 refused, 1 done
    // What the server says of the stream's sink: a list has been answered in full, the sink is
    // hardware, its monitor, and someone records that monitor.
    bool listed_ = false;
    bool sink_hardware_ = true;
    std::uint32_t monitor_ = PA_INVALID_INDEX;
    bool monitor_heard_ = true;
    // Against the server's long buffer (a sink that sits on what it rendered ahead takes that
    // back only for a stream of long latency), the device keeps its own buffer's pace: it
    // counts what it gave and what has been played since the server last told.
    bool paced_ = false;
    bool started_ = false;            // the first frames have gone since it started paced
    std::uint64_t written_ = 0;       // frames given, all told
    std::int64_t synced_ns_ = 0;      // when the server last told what was played
    std::size_t synced_unplayed_ = 0; // frames then not yet played
    std::size_t granted_ = 0;         // frames it may still be given, as asked for
    std::uint64_t synced_written_ = 0;
};

void PulseDevice::ask_timing() {
    pa_operation* operation = pa.stream_update_timing_info(stream_, &PulseDevice::on_timed, this);
    if (operation == nullptr) return;
    timing_asked_ = true;
    timed_ = false;
    unref_unawaited(operation);
}

bool PulseDevice::timing() {
    // One question to the server, answered within a round trip.
    ask_timing();
    if (!timing_asked_) return false;
    const auto limit = std::chrono::steady_clock::now() + timing_limit;
    while (timing_asked_ && !lost()) {
        const auto left = limit - std::chrono::steady_clock::now();
        if (left <= left.zero()) return false;
        iterate(std::chrono::duration_cast<std::chrono::microseconds>(left));
    }
    return timed_;
}

bool PulseDevice::set_buffer(std::size_t frames) {
    pa_buffer_attr attributes{};
    const auto bytes = static_cast<std::uint32_t>(frames * sizeof(std::int16_t));
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = bytes;
    attributes.minreq = static_cast<std::uint32_t>(request_frames_ * sizeof(std::int16_t));
    // Playing starts with the first frames: a tenth of the device's own buffer is enough.
    attributes.prebuf = static_cast<std::uint32_t>(buffer_frames_ * sizeof(std::int16_t) / 10);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    buffer_set_ = -1;
    pa_operation* operation =
        pa.stream_set_buffer_attr(stream_, &attributes, &PulseDevice::on_buffer_set, this);
    if (operation == nullptr) return false;
    unref_unawaited(operation);
    const auto limit = std::chrono::steady_clock::now() + timing_limit;
    while (buffer_set_ < 0 && !lost()) {
        const auto left = limit - std::chrono::steady_clock::now();
        if (left <= left.zero()) return false;
        iterate(std::chrono::duration_cast<std::chrono::microseconds>(left));
    }
    return buffer_set_ == 1;
}

bool PulseDevice::until_listed() {
    const auto limit = std::chrono::steady_clock::now() + timing_limit;
    while (!listed_ && !lost()) {
        const auto left = limit - std::chrono::steady_clock::now();
        if (left <= left.zero()) return false;
        iterate(std::chrono::duration_cast<std::chrono::microseconds>(left));
    }
    return listed_;
}

void PulseDevice::pace_if_sink_sits() {
    if (!timing()) return;
    const pa_timing_info* info = pa.stream_get_timing_info(stream_);
    if (info == nullptr || static_cast<std::int64_t>(info->sink_usec) * 1000 <= sitting_sink_ns)
        return;
    // Only a sink of no hardware (a sound card's sink takes back what it rendered ahead when a
    // stream asks for less), and only while nobody records its monitor: what the sink takes
    // back with every piece of a stream of long latency a recorder has been given already,
    // as silence.
    listed_ = false;
    pa_operation* sink = pa.context_get_sink_info_by_index(
        context_, pa.stream_get_device_index(stream_), &PulseDevice::on_sink, this);
    if (sink == nullptr) return;
    unref_unawaited(sink);
    if (!until_listed() || sink_hardware_ || monitor_ == PA_INVALID_INDEX) return;
    listed_ = false;
    monitor_heard_ = false;
    pa_operation* outputs =
        pa.context_get_source_output_info_list(context_, &PulseDevice::on_source_output, this);
    if (outputs == nullptr) return;
    unref_unawaited(outputs);
    if (!until_listed() || monitor_heard_) return;
    if (!set_buffer(frames_of_ns(rewinding_buffer_ns))) {
        set_buffer(buffer_frames_);
        return;
    }
    paced_ = true;
    started_ = false;
    synced(steady_now_ns(), 0);
}

void PulseDevice::start_paced() {
    started_ = true;
    const std::int64_t written_ns = steady_now_ns();
    if (timing()) {
        const pa_timing_info* info = pa.stream_get_timing_info(stream_);
        // The sink took back what it had rendered ahead at once: it has taken the frames, or
        // takes them as it next runs, now. It plays them from now on.
        if (info != nullptr &&
            (info->read_index > 0 ||
             static_cast<std::int64_t>(info->sink_usec) * 1000 <= ns_of_frames(buffer_frames_))) {
            synced(written_ns, synced_unplayed_ + (written_ - synced_written_));
            return;
        }
    }
    // Not taken: the sink cannot take back what it rendered ahead (it makes no rewinds), and
    // at a long latency it would render as far ahead with each piece. The server asks as
    // usual again, and the device waits for the sink as it did before.
    paced_ = false;
    set_buffer(buffer_frames_);
}

std::size_t PulseDevice::unplayed_frames(std::int64_t now_ns) const {
    const std::size_t given = synced_unplayed_ + (written_ - synced_written_);
    const std::size_t played = frames_of_ns(std::max<std::int64_t>(now_ns - synced_ns_, 0));
    return given > played ? given - played : 0;
}

std::size_t PulseDevice::server_holds(std::size_t room) const {
    const pa_buffer_attr* attributes = pa.stream_get_buffer_attr(stream_);
    if (attributes == nullptr) return 0;
    const std::size_t length = attributes->tlength / sizeof(std::int16_t);
    return length > room ? length - room : 0;
}

std::size_t PulseDevice::unplayed_now() {
    const std::size_t bytes = pa.stream_writable_size(stream_);
    const std::size_t room =
        bytes == static_cast<std::size_t>(-1) ? 0 : bytes / sizeof(std::int16_t);
    return std::max(unplayed_frames(steady_now_ns()), server_holds(room));
}

void PulseDevice::synced(std::int64_t now_ns, std::size_t unplayed) {
    synced_ns_ = now_ns;
    synced_unplayed_ = unplayed;
    synced_written_ = written_;
}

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
    pace_if_sink_sits();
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
