// Turns a terminal's input into BIOS key codes (scan code in the high byte, character in the
// low byte), as a PC keyboard gives them. Tables and a parser over an input source passed
// in, so that tests feed it whatever a terminal may send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "pc_keys.h"

namespace platform::host::terminal {

// One item of the terminal's input, after the terminal library's own decoding: a key code of
// the library (ncurses' KEY_UP ...) or a character.
struct TerminalInput {
    bool is_key = false;
    std::uint32_t value = 0;
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // The next item that is ready, without waiting; false when there is none.
    virtual bool next(TerminalInput& input) = 0;
};

struct ControlSequence;

class KeyDecoder {
  public:
    // Knows ncurses' standard key codes.
    KeyDecoder();
    // A key code that the terminal's description adds (Ctrl+Up as kUP5 ...).
    void bind(int key_code, PcKey key, unsigned modifiers);

    // Takes what `source` has ready and returns the BIOS codes of the keys in it, in order.
    // Reading stops once `most_keys` keys are decoded (a whole sequence may add one more),
    // so that the rest stays with the source. Esc followed at once by a key is that key with
    // Alt held, but Alt+1 .. Alt+0 are F1 .. F10; Esc with nothing after it is Esc. The
    // eight-bit forms of the Alt keys that the screens read (U+00B0 .. U+00B9, U+00F8) are
    // those Alt keys, as xterm and mlterm send them by default. Escape
    // sequences that the library left undecoded (xterm's modified cursor and function keys,
    // the keypad in application mode) are decoded here, by the sequence itself; one that
    // means no PC key is dropped whole.
    std::vector<std::uint16_t>
    decode(InputSource& source, std::size_t most_keys = std::numeric_limits<std::size_t>::max());

  private:
    void decode_escape(InputSource& source, unsigned modifiers, std::vector<std::uint16_t>& keys);
    void decode_sequence(InputSource& source, char32_t introducer, unsigned extra_modifiers,
                         std::vector<std::uint16_t>& keys);
    bool read_sequence(InputSource& source, char32_t introducer, unsigned extra_modifiers,
                       ControlSequence& sequence, std::vector<std::uint16_t>& keys) const;
    std::uint16_t library_key(std::uint32_t code, unsigned extra_modifiers) const;

    struct Binding {
        PcKey key;
        unsigned modifiers;
    };
    std::map<std::uint32_t, Binding> bindings_;
};

} // namespace platform::host::terminal
