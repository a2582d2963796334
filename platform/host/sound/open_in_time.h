// Opening a sound device waits on a sound server, which may never answer (a server stopped
// with SIGSTOP accepts the connection and then says nothing; the audio libraries have no
// time limit of their own). So a device is opened on a thread of its own, and the program
// waits for it open_limit.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace platform::host::sound {

constexpr auto open_limit = std::chrono::seconds(2);

// Why there is no device when open_in_time() gave up.
inline std::string no_answer_in_time() {
    return "the sound server did not answer within " +
           std::to_string(std::chrono::seconds(open_limit).count()) + " s";
}

// Runs `open()` on a thread of its own and waits for it at most open_limit. On that thread
// `after(opened, in_time)` then lets go of what the program does not take (what did not
// open, or opened too late) while the program goes on. Every signal is blocked there: the
// signals stay the program's, also from the threads the libraries start from this one.
// What `open` returned, or nullopt when the limit passed first.
template <typename Open, typename After>
auto open_in_time(Open open, After after) -> std::optional<decltype(open())> {
    using Opened = decltype(open());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done_cv;
        std::optional<Opened> opened;
        bool abandoned = false; // the program went on without it
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, open = std::move(open), after = std::move(after)]() mutable {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        Opened opened = open();
        bool in_time = false;
        {
            const std::lock_guard lock(shared->mutex);
            in_time = !shared->abandoned;
            if (in_time) {
                shared->opened = opened;
                shared->done_cv.notify_all();
            }
        }
        after(opened, in_time);
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done_cv.wait_for(lock, open_limit,
                                  [&shared] { return shared->opened.has_value(); })) {
        shared->abandoned = true;
        return std::nullopt;
    }
    return shared->opened;
}

} // namespace platform::host::sound
