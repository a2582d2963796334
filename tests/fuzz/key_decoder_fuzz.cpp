// The terminal-input decoder with any input that a terminal and its library may deliver.
//
// The input is a list of items. A byte below 0xFE is that character; 0xFE and three bytes
// are a character from the whole Unicode range; 0xFF and two bytes are a key code of the
// terminal library (ncurses numbers them from 0401 octal). Some are bound as a terminal's
// description would bind them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <curses.h>

#include "key_decoder.h"

using namespace platform::host;
using namespace platform::host::terminal;

namespace {

class BytesSource final : public InputSource {
  public:
    BytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool next(TerminalInput& input) override {
        if (at_ >= size_) return false;
        const std::uint8_t lead = data_[at_++];
        if (lead == 0xFE) {
            input = {false, take(3) % 0x110000u};
        } else if (lead == 0xFF) {
            input = {true, KEY_MIN + take(2) % (KEY_MAX - KEY_MIN + 1u)};
        } else {
            input = {false, lead};
        }
        ++items_;
        return true;
    }
    bool drained() const { return at_ >= size_; }
    std::size_t items() const { return items_; }

  private:
    // The next `bytes` bytes as a big-endian number; what the input lacks reads as 0.
    std::uint32_t take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | (at_ < size_ ? data_[at_++] : 0u);
        return value;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::size_t items_ = 0;
};

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static KeyDecoder decoder = [] {
        KeyDecoder d;
        d.bind(0x220, PcKey::up, modifier::ctrl);  // xterm's kUP5
        d.bind(0x221, PcKey::down, modifier::alt); // kDN3
        return d;
    }();
    BytesSource source(data, size);
    const std::vector<std::uint16_t> keys = decoder.decode(source);
    check(source.drained(), "decode left input unread");
    check(keys.size() <= source.items(), "more keys than input items");
    for (const std::uint16_t key : keys) check(key != 0, "a key code of 0");
    return 0;
}
