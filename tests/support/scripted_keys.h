// A keyboard that types a script. Each time the program waits for a key with the keyboard
// buffer empty, the next group of keys of the script arrives at once; keys that the program
// throws away before it waits therefore never eat the script. When the script has run out the
// test fails and Esc arrives, so that a screen waiting for more keys ends instead of hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "keyboard.h"

class ScriptedKeys final : public platform::bios::KeySource {
  public:
    ScriptedKeys() { platform::bios::keyboard_attach(this); }
    ~ScriptedKeys() override { platform::bios::keyboard_attach(nullptr); }
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    // Keys that arrive one at a time, one at each wait.
    ScriptedKeys& then(std::initializer_list<std::uint16_t> keys);
    // Keys that arrive together at one wait, as if typed ahead.
    ScriptedKeys& together(std::initializer_list<std::uint16_t> keys);
    // Runs `look` when the program next waits, before the keys that follow arrive: a view of
    // the screen as the user sees it between two keys.
    ScriptedKeys& check(std::function<void()> look);

    void wait_for_input(int timeout_ms) override;
    bool script_done() const { return next_ == groups_.size(); }

  private:
    struct Group {
        std::vector<std::uint16_t> keys;
        std::function<void()> look;
    };
    std::vector<Group> groups_;
    std::size_t next_ = 0;
    int overruns_ = 0;
};

// Key codes as a PC keyboard gives them: scan code high, character low.
namespace key {
constexpr std::uint16_t esc = 0x011B;
constexpr std::uint16_t backspace = 0x0E08;
constexpr std::uint16_t tab = 0x0F09;
constexpr std::uint16_t shift_tab = 0x0F00;
constexpr std::uint16_t enter = 0x1C0D;
constexpr std::uint16_t f1 = 0x3B00;
constexpr std::uint16_t f2 = 0x3C00;
constexpr std::uint16_t f9 = 0x4300;
constexpr std::uint16_t f10 = 0x4400;
constexpr std::uint16_t home = 0x4700;
constexpr std::uint16_t up = 0x4800;
constexpr std::uint16_t pgup = 0x4900;
constexpr std::uint16_t left = 0x4B00;
constexpr std::uint16_t right = 0x4D00;
constexpr std::uint16_t end = 0x4F00;
constexpr std::uint16_t down = 0x5000;
constexpr std::uint16_t pgdn = 0x5100;
constexpr std::uint16_t ins = 0x5200;
constexpr std::uint16_t del = 0x5300;
constexpr std::uint16_t keypad_8 = 0x4838; // Up with NumLock on
// A letter or other character typed on its key; the scan code is looked up for letters,
// digits and the few punctuation keys tests type.
std::uint16_t typed(char c);
} // namespace key
