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

// An escape sequence read up to its final byte.
struct ControlSequence {
    std::vector<int> numbers;        // its parameters, in order; an empty one is 0
    bool linux_function_key = false; // Esc [ [ and a letter
    char32_t final_byte = 0;
};

namespace {

// A digit or ';' of the parameters, added to `sequence`; false for any other byte.
// `in_number` says whether the byte before was a digit.
bool take_parameter_byte(char32_t c, ControlSequence& sequence, bool& in_number) {
    if (c >= '0' && c <= '9') {
        if (!in_number) sequence.numbers.push_back(0);
        in_number = true;
        // A number stops growing once it is past any key's: no overflow, and the sequence is
        // dropped at its final byte.
        if (sequence.numbers.back() <= largest_parameter)
            sequence.numbers.back() = sequence.numbers.back() * 10 + static_cast<int>(c - '0');
        return true;
    }
    if (c == ';') {
        if (!in_number) sequence.numbers.push_back(0);
        in_number = false;
        return true;
    }
    return false;
}

// No key has a parameter past largest_parameter: a sequence with one is dropped.
bool parameters_in_range(const ControlSequence& sequence) {
    for (const int number : sequence.numbers)
        if (number > largest_parameter) return false;
    return true;
}

// xterm's modifier parameter is one more than the modifier bits: CSI 1;5A is Ctrl+Up; SS3
// carries it alone (SS3 5P is Ctrl+F1 on some terminals).
unsigned sequence_modifiers(const ControlSequence& sequence, char32_t introducer,
                            unsigned extra_modifiers) {
    const std::size_t at = introducer == 'O' ? 0 : 1;
    unsigned modifiers = extra_modifiers;
    if (sequence.numbers.size() > at && sequence.numbers[at] >= 2)
        modifiers |= static_cast<unsigned>(sequence.numbers[at] - 1);
    return modifiers;
}

// The BIOS code of the key that the final byte (and the number before a '~') names, with
// `modifiers` held; 0 for a sequence that means no PC key.
std::uint16_t sequence_key_code(const ControlSequence& sequence, char32_t introducer,
                                unsigned modifiers) {
    const char32_t c = sequence.final_byte;
    PcKey key = PcKey::esc;
    if (sequence.linux_function_key) {
        if (c < 'A' || c > 'E') return 0;
        key = static_cast<PcKey>(static_cast<int>(PcKey::f1) + static_cast<int>(c - 'A'));
    } else if (c == '~') {
        if (sequence.numbers.empty() || !tilde_key(sequence.numbers[0], key)) return 0;
    } else if (c == 'Z' && introducer == '[') {
        return pc_key_code(PcKey::tab, modifiers | modifier::shift);
    } else if (introducer == 'O' && keypad_key(c) != 0) {
        return keypad_key(c);
    } else if (!letter_key(c, key)) {
        return 0;
    }
    return pc_key_code(key, modifiers);
}

} // namespace

// After Esc and the introducer ('[' or 'O'): parameters, then one final byte. Esc and the
// introducer alone are Alt with that key.
void KeyDecoder::decode_sequence(InputSource& source, char32_t introducer, unsigned extra_modifiers,
                                 std::vector<std::uint16_t>& keys) {
    ControlSequence sequence;
    if (!read_sequence(source, introducer, extra_modifiers, sequence, keys)) return;
    if (!parameters_in_range(sequence)) return;
    const unsigned modifiers = sequence_modifiers(sequence, introducer, extra_modifiers);
    if (const std::uint16_t code = sequence_key_code(sequence, introducer, modifiers); code != 0)
        keys.push_back(code);
}

// Reads the sequence's parameters up to its final byte. Where the input ends first, is
// broken by a key the library decoded, or turns out to be no sequence, false, with what that
// input means in `keys`.
bool KeyDecoder::read_sequence(InputSource& source, char32_t introducer, unsigned extra_modifiers,
                               ControlSequence& sequence, std::vector<std::uint16_t>& keys) const {
    bool in_number = false;
    TerminalInput input;
    bool first = true;
    for (;;) {
        if (!source.next(input)) {
            if (first && extra_modifiers == 0) keys.push_back(pc_char_code(introducer, true));
            return false; // cut off: nothing a PC key could be
        }
        if (input.is_key) {
            // A sequence broken by a decoded key: the key still counts.
            if (const std::uint16_t code = library_key(input.value, 0); code != 0)
                keys.push_back(code);
            return false;
        }
        const char32_t c = input.value;
        if (first && introducer == '[' && c == '[') {
            sequence.linux_function_key = true; // the Linux console's F1-F5: Esc [ [ A ... E
            first = false;
            continue;
        }
        first = false;
        if (take_parameter_byte(c, sequence, in_number)) continue;
        if (c < 0x40 || c > 0x7E) {
            if (c >= 0x20 && c < 0x40) continue; // other parameter and intermediate bytes
            return false;                        // not a sequence after all
        }
        sequence.final_byte = c;
        return true;
    }
}

} // namespace platform::host::terminal
