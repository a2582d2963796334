#include "stream_clock.h"

#include <algorithm>

#include "board.h"

namespace platform::board {

namespace {

// The clock whose device rests, woken by the speaker's next change.
StreamClock* resting_clock = nullptr;
void wake_resting_clock() {
    resting_clock->wake_for_sound();
}

} // namespace

StreamClock::StreamClock(HostClock& host, std::unique_ptr<StreamDevice> device,
                         std::size_t chunk_frames, Notice notice, InputFd input_fd)
    : host_(host), device_(std::move(device)), chunk_frames_(chunk_frames),
      notice_(std::move(notice)), input_fd_(input_fd) {
    set_mode(device_ ? Mode::streaming : Mode::without_device);
    // At most a chunk waits for the device, and a batch more is taken before it is handed
    // on: the frames stay in one block of memory from the first word on.
    pending_.reserve(std::max(chunk_frames_, word_chunk_frames) + 2 * FramePath::batch_frames);
    progress_ns_ = host_.now_ns();
    follow_host_clock(progress_ns_);
}

StreamClock::~StreamClock() {
    if (resting_clock == this) set_mode(Mode::without_device);
}

void StreamClock::set_mode(Mode mode) {
    mode_ = mode;
    // Only a resting device has anything to do before a sound: the speaker's every write
    // spares the call otherwise.
    resting_clock = mode == Mode::resting ? this : nullptr;
    board::watch_sound(mode == Mode::resting ? &wake_resting_clock : nullptr);
}

std::int64_t StreamClock::hold_ns() const {
    const std::int64_t latency_ns = device_ ? device_->latency_ns() : 0;
    // Until it first takes more than it was given at the start, a server may sit on the first
    // frames for as long as it had played ahead before the stream came: a null sink plays
    // its largest latency ahead, and as much again in one go.
    return std::max(playing_ ? latency_ns : 2 * latency_ns, least_hold_ns);
}

void StreamClock::note_room(std::size_t room, std::int64_t now_ns) {
    if (room <= room_) return;
    progress_ns_ = now_ns;
    if (written_) playing_ = true;
}

void StreamClock::room_again(std::int64_t now_ns) {
    given_beyond_room_ = 0;
    room_seen_ns_ = now_ns;
}

std::int64_t StreamClock::host_ns_of(TimerClocks when) const {
    const auto clocks = static_cast<std::int64_t>(when - host_base_clocks_);
    return host_base_ns_ + clocks * 1'000'000'000LL / timer_input_hz;
}

void StreamClock::follow_host_clock(std::int64_t at_ns) {
    host_base_ns_ = at_ns;
    host_base_clocks_ = machine_now();
}

void StreamClock::halt(KeyCheck key_arrived) {
    board::advance_to(board::halt_end(next_ms_edge_));
    send_or_pace(key_arrived, false);
}

void StreamClock::halt_while(const std::atomic<std::int16_t>& flag, KeyCheck key_arrived) {
    while (flag.load() != 0) {
        // Without the device the machine keeps pace with the host's clock halt by halt.
        if (mode_ != Mode::streaming || !board::timer_interrupts()) {
            halt(key_arrived);
            continue;
        }
        // A halt that ends before the next batch of frames is due does nothing more: the run
        // goes from edge to edge up to it.
        board::run_timer_while(frames_.due(), flag);
        send_or_pace(key_arrived, false);
    }
}

void StreamClock::spend(TimerClocks clocks) {
    board::advance_to(machine_now() + clocks);
    send_or_pace(nullptr, true);
}

void StreamClock::send_or_pace(KeyCheck key_arrived, bool counted_loop) {
    if (mode_ != Mode::streaming) {
        collect(false);
        pace(key_arrived);
        return;
    }
    // Most halts: no batch of frames is due, so nothing new for the device.
    if (machine_now() < frames_.due()) return;
    collect(false);
    feed(key_arrived, false, keys_answered(counted_loop) ? 0 : word_lead_frames);
}

bool StreamClock::keys_answered(bool counted_loop) const {
    // While a word plays from the timer's interrupt, nothing can answer a key; nor can
    // anything where no key comes (no terminal, or one whose keys go to another job).
    return !counted_loop && !board::program_owns_timer() && input_fd_() >= 0;
}

void StreamClock::collect(bool all) {
    if (mode_ != Mode::streaming) {
        frames_.drop(machine_now(), all);
        return;
    }
    if (!all && machine_now() < frames_.due()) return;
    // What the device has is dropped from the front once it is at least what is left, so the
    // frames stay in the same few pages however long the program speaks.
    if (pending_start_ > 0 && pending_start_ >= pending()) {
        pending_.erase(pending_.begin(),
                       pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_));
        pending_start_ = 0;
    }
    frames_.take(machine_now(), all, pending_);
}

void StreamClock::feed(KeyCheck key_arrived, bool all, std::size_t lead) {
    const std::size_t chunk = lead > 0 ? std::max(chunk_frames_, word_chunk_frames) : chunk_frames_;
    if (!all && pending() < chunk) return;
    // While a key waits, the machine may run on by another chunk without waiting, so that the
    // program sees the key at once; beyond, it waits for the device alone.
    const std::size_t key_limit = 2 * chunk_frames_;
    while (pending() > 0) {
        if (device_->lost()) {
            give_up_device();
            return;
        }
        const std::int64_t now_ns = host_.now_ns();
        std::size_t room = device_->writable();
        note_room(room, now_ns);
        if (room > 0) room_again(now_ns);
        const std::size_t beyond = all                         ? pending()
                                   : lead > given_beyond_room_ ? lead - given_beyond_room_
                                                               : 0;
        std::size_t count = std::min(room + beyond, pending());
        // Beyond its room, only whole chunks: each write is a message that wakes the server.
        if (!all && room == 0 && count < chunk) count = 0;
        if (count > 0) {
            device_->write(pending_.data() + pending_start_, count);
            pending_start_ += count;
            if (count > room) given_beyond_room_ += count - room;
            room -= std::min(room, count);
            written_ = true;
        }
        room_ = room;
        if (pending() == 0 || (!all && pending() < chunk)) return;
        const bool key_may_end = !all && pending() < key_limit;
        if (key_may_end && key_arrived != nullptr && key_arrived()) return;
        if (wait_for_device(now_ns, key_may_end ? input_fd_() : -1, true) && key_may_end) return;
        if (mode_ != Mode::streaming) return;
    }
}

bool StreamClock::wait_for_device(std::int64_t now_ns, int input_fd, bool for_room) {
    const std::int64_t still_ns = progress_ns_ + hold_ns() - now_ns;
    if (still_ns < 0) {
        give_up_device();
        return false;
    }
    // Full since it last had room, the device has no room again before it has played what it
    // was given beyond its room. In a pause (nothing beyond it) the program sleeps through that
    // and a request more without hearing the server's every word (a server tells of each piece
    // its sink takes, and the program would wake for each), then waits for the word that gives
    // room. After a word's lead it wakes half a request before that, and from then on waits
    // for the word: a server asks again as soon as it has played what it was given beyond its
    // room, and a program that slept past that met it with 15 ms of its 120 left (through a
    // socket), which a loaded machine let run dry; woken early, it answers at once even when
    // it wakes late. While the device still has frames of its own to send (a ring shared with
    // the server takes a large write in parts, each once the server has read the last), its
    // waits run until it has sent them. A device whose room comes by time alone has it when
    // it has played a request beyond what it was given beyond its room: the program sleeps
    // until then (a millisecond over, not to wake a hair early) and writes at once.
    std::int64_t wait_ns = still_ns;
    if (for_room && room_ == 0) {
        const std::int64_t full_request_ns = ns_of_frames(device_->frames_until_room());
        const std::int64_t request_ns = device_->paces_itself()  ? full_request_ns + 1'000'000
                                        : given_beyond_room_ > 0 ? -full_request_ns / 2
                                                                 : full_request_ns;
        std::int64_t quiet_ns =
            room_seen_ns_ + ns_of_frames(given_beyond_room_) + request_ns - now_ns;
        // Long after it would have had room, the device still sits on what it was given (a
        // server that had played ahead before the stream came): it tells how long it still
        // plays, and the program sleeps through that as well, but for a request.
        const std::int64_t buffer_ns = ns_of_frames(device_->buffer_frames());
        if (quiet_ns < -buffer_ns) {
            const std::int64_t play_out_ns = device_->play_out_ns();
            if (play_out_ns > buffer_ns) {
                now_ns = host_.now_ns();
                room_seen_ns_ = now_ns;
                given_beyond_room_ = frames_of_ns(play_out_ns - buffer_ns);
                quiet_ns = play_out_ns - buffer_ns - full_request_ns / 2;
            }
        }
        if (quiet_ns > 0) {
            wait_ns = std::min(quiet_ns, still_ns);
            if (!device_->sending())
                return host_.sleep(input_fd, std::chrono::microseconds(wait_ns / 1000 + 1));
        }
    }
    // The server's word (more room, a failure) ends the wait sooner.
    return device_->wait(input_fd, std::chrono::microseconds(wait_ns / 1000 + 1));
}

bool StreamClock::look_at_device(std::int64_t now_ns) {
    if (device_->lost()) {
        give_up_device();
        return false;
    }
    const std::size_t room = device_->writable();
    note_room(room, now_ns);
    room_ = room;
    return true;
}

template <typename Done>
void StreamClock::wait_until(bool for_room, Done done) {
    while (mode_ == Mode::streaming) {
        const std::int64_t now_ns = host_.now_ns();
        if (!look_at_device(now_ns)) return;
        if (done(room_)) return;
        wait_for_device(now_ns, -1, for_room);
    }
}

void StreamClock::before_keys() {
    if (mode_ != Mode::streaming || given_beyond_room_ == 0 || input_fd_() < 0) return;
    // Hand on what is made, then wait until the device has room again: it has played what it
    // was given beyond its buffer.
    feed(nullptr, true, 0);
    wait_until(true, [this](std::size_t room) {
        if (room == 0) return false;
        room_again(host_.now_ns());
        return true;
    });
}

void StreamClock::pace(KeyCheck key_arrived) {
    const std::int64_t now_ns = host_.now_ns();
    const std::int64_t ahead_ns = host_ns_of(machine_now()) - now_ns;
    if (ahead_ns < -hold_ns()) {
        // Far behind (the program was held up): the machine goes on from the present.
        catch_up();
        return;
    }
    const std::int64_t chunk_ns = ns_of_frames(chunk_frames_);
    if (ahead_ns <= chunk_ns) return;
    const bool key_may_end = ahead_ns < 2 * chunk_ns;
    if (key_may_end && key_arrived != nullptr && key_arrived()) return;
    host_.sleep(key_may_end ? input_fd_() : -1, std::chrono::microseconds(ahead_ns / 1000));
}

void StreamClock::catch_up() {
    const std::int64_t now_ns = host_.now_ns();
    if (now_ns > host_ns_of(machine_now())) {
        const auto elapsed_ns = static_cast<TimerClocks>(now_ns - host_base_ns_);
        board::advance_to(host_base_clocks_ + elapsed_ns * timer_input_hz / 1'000'000'000u);
    }
    collect(true);
    follow_host_clock(now_ns);
}

void StreamClock::give_up_device() {
    notice_("the sound device stopped playing; going on without sound");
    // Letting go of it waits for nothing: a frozen or vanished server is not asked.
    device_.reset();
    set_mode(Mode::without_device);
    pending_.clear();
    pending_start_ = 0;
    follow_host_clock(host_.now_ns());
}

void StreamClock::wake_for_sound() {
    if (mode_ != Mode::resting) return;
    catch_up();
    device_->resume();
    set_mode(Mode::streaming);
    room_ = 0;
    given_beyond_room_ = 0;
    written_ = false;
    playing_ = false;
    progress_ns_ = host_.now_ns();
}

void StreamClock::idle_begin() {
    if (mode_ != Mode::streaming) return;
    // Only when all is quiet: the device then holds only silence.
    if (!board::quiet()) return;
    device_->rest();
    set_mode(Mode::resting);
    given_beyond_room_ = 0;
    pending_.clear();
    pending_start_ = 0;
    follow_host_clock(host_.now_ns());
}

void StreamClock::idle_end() {
    if (mode_ != Mode::streaming) catch_up();
}

void StreamClock::power_off() {
    if (mode_ != Mode::streaming) {
        device_.reset();
        return;
    }
    if (board::sound_made()) {
        // Up to the machine's last instant, as the WAV file has it: what the steps' latency
        // still holds too.
        collect(true);
        frames_.take_end(machine_now(), pending_);
        feed(nullptr, true, 0);
        if (mode_ != Mode::streaming) return;
        play_out();
    }
    device_.reset();
}

void StreamClock::play_out() {
    // Everything goes to the device first (its library's loop runs until it has sent it),
    // then it is drained: a server may hold a last piece shorter than its own period until
    // then. It says when it will have played the last frame, and the program sleeps until
    // then; done once it says all is played or its drain is done (a server may tell that a
    // drain is done long after). One that cannot tell, or whose word does not come down as
    // the time it named passes (a server that sits on the frames, or names a latency of its
    // own that never ends), is waited for until its drain is done; one that stops taking is
    // left at once.
    while (device_->sending()) {
        if (!device_still_plays()) return;
        device_->wait(-1, std::chrono::milliseconds(10));
    }
    device_->drain();
    std::int64_t told_ns = -1;
    for (;;) {
        if (device_->drained()) return;
        const std::int64_t play_out_ns = device_->play_out_ns();
        if (play_out_ns == 0) return;
        if (play_out_ns < 0 || (told_ns >= 0 && play_out_ns > told_ns / 2)) break;
        told_ns = play_out_ns;
        if (!device_still_plays()) return;
        host_.sleep(-1, std::chrono::microseconds(play_out_ns / 1000 + 1));
    }
    wait_until(false, [this](std::size_t) { return device_->drained(); });
}

bool StreamClock::device_still_plays() {
    // A device that takes nothing for longer than it can hold has stalled.
    const std::int64_t now_ns = host_.now_ns();
    if (!look_at_device(now_ns)) return false;
    if (now_ns <= progress_ns_ + hold_ns()) return true;
    give_up_device();
    return false;
}

} // namespace platform::board
