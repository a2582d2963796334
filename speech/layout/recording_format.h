// The recording file that the Compose screen's save appends to and velp plays: records one
// after another, all values little-endian, no header.
//
//   speed  4 bytes   record_tag_speed, then the speed number (signed)
//   pause  4 bytes   record_tag_pause, then the pause in milliseconds
//   sound  2 + n     n (sound_record_smallest .. sound_record_limit - 1), then n packed bytes
//
// A reader tells the records apart by their first word alone. The writer (speech/recording)
// and every reader (velp, the tests) take the layout from here.
#pragma once

#include <cstdint>

constexpr char recording_file_name[] = "test";

constexpr std::uint16_t record_tag_speed = 0x0000;
constexpr std::uint16_t record_tag_pause = 0x0001;
constexpr std::uint32_t tagged_record_bytes = 4; // a speed or a pause record

// A sound record's count: at least 2 (0 and 1 are the tags), and fewer bytes than the
// limit, which is the player's buffer (a sound file is held to the same).
constexpr std::uint16_t sound_record_smallest = 2;
constexpr std::uint16_t sound_record_limit = 2'000;
// A first word from here on is no record at all rather than an overlong sound.
constexpr std::uint16_t unknown_tag_first = 0x8000;

// The first word of a record, from its two bytes.
constexpr std::uint16_t record_word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
