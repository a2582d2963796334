// The BIOS keyboard buffer and the host's terminal, its source of keys. Internal to the
// platform.
#pragma once

#include <cstdint>

namespace platform::bios {

// The host's terminal, where keys come from and the page is shown: the back end that
// power-on chooses. The terminal of the interactive mode decodes its input into key codes and
// shows the text page; the command-line mode only looks whether something was typed.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // The program is about to wait: whatever it should see or hear by then is shown.
    virtual void before_wait() {}
    // Input has arrived at the terminal that is not yet in the buffer.
    virtual bool input_arrived() { return false; }
    // The machine powers off: the terminal goes back as it was found.
    virtual void give_back() {}
    // Moves whatever keys the host has ready into the keyboard buffer, as many as it has room
    // for, without waiting for more.
    virtual void take_ready_keys() {}
    // Blocks until input may be ready or `timeout_ms` has passed.
    virtual void wait_for_input(int timeout_ms) = 0;
    // Typed input that stays with the host (the command-line mode leaves it for the shell).
    virtual bool input_pending() { return false; }
    // The file descriptor whose input ends a wait of the machine's clock for its device;
    // -1 when there is none.
    virtual int input_fd() { return -1; }
    // Whether before_wait does anything: a source with nothing to show spares every halt the
    // call (a word's every sample is one).
    bool shows_before_wait() const { return shows_before_wait_; }

  protected:
    bool shows_before_wait_ = true; // cleared by a source whose before_wait does nothing
};

void keyboard_attach(KeySource* source); // nullptr: no key ever arrives
KeySource* keyboard_source();
// The attached terminal's before_wait and input_arrived; nothing without one.
void keyboard_before_wait();
bool keyboard_input_arrived();
// The attached terminal's input_fd; -1 without one.
int keyboard_input_fd();

// Puts a key into the buffer, as the keyboard interrupt does; a full buffer drops it.
void keyboard_push(std::uint16_t code);
void keyboard_clear();
bool keyboard_empty();
// How many more keys the buffer takes before it is full.
int keyboard_room();

constexpr int keyboard_buffer_keys = 15; // the BIOS's 32-byte ring holds 15 keys

} // namespace platform::bios
