#include "key_decoder.h"

#include <curses.h>

#include "key_tables.h"

namespace platform::host::terminal {

KeyDecoder::KeyDecoder() {
    for (const LibraryKey& k : library_keys()) bind(k.code, k.key, k.modifiers);
    for (int group = 0; group < 5; ++group) {
        for (int i = 0; i < 12; ++i) {
            bind(KEY_F(group * 12 + i + 1), static_cast<PcKey>(static_cast<int>(PcKey::f1) + i),
                 function_key_groups[group]);
        }
    }
}

void KeyDecoder::bind(int key_code, PcKey key, unsigned modifiers) {
    bindings_[static_cast<std::uint32_t>(key_code)] = {key, modifiers};
}

std::uint16_t KeyDecoder::library_key(std::uint32_t code, unsigned extra_modifiers) const {
    const auto found = bindings_.find(code);
    if (found == bindings_.end()) return 0;
    return pc_key_code(found->second.key, found->second.modifiers | extra_modifiers);
}

namespace {

// Alt with a character key, but Alt+1 .. Alt+0, which are F1 .. F10.
std::uint16_t alt_key_code(char32_t c) {
    if (const int number = alt_digit_function_key(c); number != 0)
        return pc_key_code(static_cast<PcKey>(static_cast<int>(PcKey::f1) + number - 1), 0);
    return pc_char_code(c, true);
}

} // namespace

std::vector<std::uint16_t> KeyDecoder::decode(InputSource& source, std::size_t most_keys) {
    std::vector<std::uint16_t> keys;
    TerminalInput input;
    const auto push = [&keys](std::uint16_t code) {
        if (code != 0) keys.push_back(code);
    };
    while (keys.size() < most_keys && source.next(input)) {
        if (input.is_key) {
            push(library_key(input.value, 0));
            continue;
        }
        if (const char32_t key = eight_bit_alt_key(input.value); key != 0) {
            push(alt_key_code(key));
            continue;
        }
        if (input.value != 0x1B) {
            push(pc_char_code(input.value, false));
            continue;
        }
        decode_escape(source, 0, keys);
    }
    return keys;
}

// After Esc: a key at once is that key with Alt; a second Esc starts a sequence with Alt
// held (some terminals send Alt+Up as Esc Esc [ A) or is Alt+Esc.
void KeyDecoder::decode_escape(InputSource& source, unsigned modifiers,
                               std::vector<std::uint16_t>& keys) {
    const bool alt = modifiers != 0;
    TerminalInput after;
    if (!source.next(after)) {
        keys.push_back(pc_char_code(0x1B, alt));
    } else if (after.is_key) {
        if (const std::uint16_t code = library_key(after.value, modifier::alt); code != 0)
            keys.push_back(code);
    } else if (after.value == '[' || after.value == 'O') {
        decode_sequence(source, after.value, modifiers, keys);
    } else if (after.value == 0x1B && !alt) {
        decode_escape(source, modifier::alt, keys);
    } else if (alt) {
        if (const std::uint16_t code = pc_char_code(after.value, true); code != 0)
            keys.push_back(code);
    } else if (const std::uint16_t code = alt_key_code(after.value); code != 0) {
        keys.push_back(code);
    }
}

// After Esc and the introducer ('[' or 'O'): parameters, then one final byte. Esc and the
// introducer alone are Alt with that key.
void KeyDecoder::decode_sequence(InputSource& source, char32_t introducer, unsigned extra_modifiers,
                                 std::vector<std::uint16_t>& keys) {
    std::vector<int> numbers;
    bool in_number = false;
    bool linux_function_key = false;
    TerminalInput input;
    bool first = true;
    for (;;) {
        if (!source.next(input)) {
            if (first && extra_modifiers == 0) keys.push_back(pc_char_code(introducer, true));
            return; // cut off: nothing a PC key could be
        }
        if (input.is_key) {
            // A sequence broken by a decoded key: the key still counts.
            if (const std::uint16_t code = library_key(input.value, 0); code != 0)
                keys.push_back(code);
            return;
        }
        const char32_t c = input.value;
        if (first && introducer == '[' && c == '[') {
            linux_function_key = true; // the Linux console's F1-F5: Esc [ [ A ... E
            first = false;
            continue;
        }
        first = false;
        if (c >= '0' && c <= '9') {
            if (!in_number) numbers.push_back(0);
            in_number = true;
            // A number stops growing once it is past any key's: no overflow, and the
            // sequence is dropped at its final byte.
            if (numbers.back() <= largest_parameter)
                numbers.back() = numbers.back() * 10 + static_cast<int>(c - '0');
            continue;
        }
        if (c == ';') {
            if (!in_number) numbers.push_back(0);
            in_number = false;
            continue;
        }
        if (c < 0x40 || c > 0x7E) {
            if (c >= 0x20 && c < 0x40) continue; // other parameter and intermediate bytes
            return;                              // not a sequence after all
        }
        // The final byte.
        for (const int number : numbers)
            if (number > largest_parameter) return;
        // xterm's modifier parameter is one more than the modifier bits: CSI 1;5A is Ctrl+Up;
        // SS3 carries it alone (SS3 5P is Ctrl+F1 on some terminals).
        const std::size_t at = introducer == 'O' ? 0 : 1;
        unsigned modifiers = extra_modifiers;
        if (numbers.size() > at && numbers[at] >= 2)
            modifiers |= static_cast<unsigned>(numbers[at] - 1);
        PcKey key = PcKey::esc;
        if (linux_function_key) {
            if (c < 'A' || c > 'E') return;
            key = static_cast<PcKey>(static_cast<int>(PcKey::f1) + static_cast<int>(c - 'A'));
        } else if (c == '~') {
            if (numbers.empty() || !tilde_key(numbers[0], key)) return;
        } else if (c == 'Z' && introducer == '[') {
            keys.push_back(pc_key_code(PcKey::tab, modifiers | modifier::shift));
            return;
        } else if (introducer == 'O' && keypad_key(c) != 0) {
            keys.push_back(keypad_key(c));
            return;
        } else if (!letter_key(c, key)) {
            return;
        }
        keys.push_back(pc_key_code(key, modifiers));
        return;
    }
}

} // namespace platform::host::terminal
