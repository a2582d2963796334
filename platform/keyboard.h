// The BIOS keyboard buffer and the host's sources of keys. Internal to the platform.
#pragma once

#include <cstdint>

// Where keys come from on the host. The terminal of the interactive mode decodes its input
// into key codes; the command-line mode only looks whether something was typed.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Moves whatever the host has ready into the keyboard buffer, without waiting.
    virtual void pump() {}
    // Blocks until input may be ready or `timeout_ms` has passed.
    virtual void wait_for_input(int timeout_ms) = 0;
    // Typed input that stays with the host (the command-line mode leaves it for the shell).
    virtual bool input_pending() { return false; }
};

void keyboard_attach(KeySource* source); // nullptr: no key ever arrives
KeySource* keyboard_source();

// Puts a key into the buffer, as the keyboard interrupt does; a full buffer drops it.
void keyboard_push(std::uint16_t code);
void keyboard_clear();
bool keyboard_empty();
// How many more keys the buffer takes before it is full.
int keyboard_room();

constexpr int keyboard_buffer_keys = 15; // the BIOS's 32-byte ring holds 15 keys
