#include "keyboard.h"

#include <array>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "machine_clock.h"
#include "pc.h"
#include "processor.h"
#include "time_source.h"

namespace platform::bios {

namespace {

struct KeyboardBuffer {
    // One slot more than the keys it holds, because head == tail has to mean empty and not full.
    std::array<std::uint16_t, keyboard_buffer_keys + 1> ring{};
    int head = 0;
    int tail = 0;
};

std::mutex buffer_mutex;
KeyboardBuffer buffer;
KeySource* source = nullptr;

// Before every look at the buffer. May block: the machine's clock first waits until the
// sound device has played what it was given beyond its room (so that a key typed while a word
// was heard is read as typed then); then the terminal's ready keys go into the buffer.
void catch_up_and_take_keys() {
    board::machine_clock().before_keys();
    if (source != nullptr) source->take_ready_keys();
}

} // namespace

void keyboard_attach(KeySource* new_source) {
    source = new_source;
    board::processor_watch_keys({&keyboard_before_wait, &keyboard_input_arrived,
                                 source != nullptr && source->shows_before_wait()});
}
KeySource* keyboard_source() {
    return source;
}
void keyboard_before_wait() {
    if (source != nullptr && source->shows_before_wait()) source->before_wait();
}
bool keyboard_input_arrived() {
    return source != nullptr && source->input_arrived();
}
int keyboard_input_fd() {
    return source != nullptr ? source->input_fd() : -1;
}

void keyboard_push(std::uint16_t code) {
    {
        std::lock_guard lock(buffer_mutex);
        const int next = (buffer.tail + 1) % static_cast<int>(buffer.ring.size());
        if (next == buffer.head) return;
        buffer.ring[static_cast<std::size_t>(buffer.tail)] = code;
        buffer.tail = next;
    }
    board::machine_clock().wake();
}

void keyboard_clear() {
    std::lock_guard lock(buffer_mutex);
    buffer.head = buffer.tail = 0;
}

bool keyboard_empty() {
    std::lock_guard lock(buffer_mutex);
    return buffer.head == buffer.tail;
}

int keyboard_room() {
    std::lock_guard lock(buffer_mutex);
    const int size = static_cast<int>(buffer.ring.size());
    // Adding size keeps the difference from going negative once tail has wrapped: with 16 slots,
    // head 14 and tail 2 give 4 keys held and 11 free.
    return keyboard_buffer_keys - (buffer.tail - buffer.head + size) % size;
}

} // namespace platform::bios

// ---- The facade: the BIOS keyboard and DOS's look at it, by the PC's plain names ----------

using namespace platform::bios;

bool bios_peek_key(std::uint16_t& code) {
    catch_up_and_take_keys();
    std::lock_guard lock(buffer_mutex);
    if (buffer.head == buffer.tail) return false;
    code = buffer.ring[static_cast<std::size_t>(buffer.head)];
    return true;
}

std::uint16_t bios_read_key() {
    for (;;) {
        catch_up_and_take_keys();
        {
            std::lock_guard lock(buffer_mutex);
            if (buffer.head != buffer.tail) {
                const std::uint16_t code = buffer.ring[static_cast<std::size_t>(buffer.head)];
                buffer.head = (buffer.head + 1) % static_cast<int>(buffer.ring.size());
                return code;
            }
        }
        keyboard_before_wait();
        if (source != nullptr) {
            source->wait_for_input(1000);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

bool dos_key_waiting() {
    catch_up_and_take_keys();
    if (!keyboard_empty()) return true;
    return source != nullptr && source->input_pending();
}

void release_time_slice() {
    catch_up_and_take_keys();
    if (!keyboard_empty()) return;
    keyboard_before_wait();
    // Sleep until the next second of the time of day, so that a clock shown stays current.
    const int ms_left = 1000 - time_source().now_ms_within_second();
    const int timeout_ms = ms_left <= 0 ? 1 : ms_left + 1;
    platform::board::machine_clock().idle_begin();
    if (source != nullptr) {
        source->wait_for_input(timeout_ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
    platform::board::machine_clock().idle_end();
    catch_up_and_take_keys();
}
