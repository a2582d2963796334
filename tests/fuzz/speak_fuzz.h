// What the speak_token and speak_sentence targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A few sound files and things that are none, in the working directory, so that tokens can
// reach every branch of the sound-file path: "snd" (100 bytes), "edge" (1,999), "long"
// (2,000), "one" (1), "empty" (0) and the folder "folder".
void make_sound_files();

// The text of an input after its first byte, up to its first NUL and at most `max_chars`
// long, with every '/' made '_': a fuzz input never names a file outside the working
// directory.
std::string text_of(const std::uint8_t* data, std::size_t size, std::size_t max_chars);

// A fresh machine for one input, by the input's first byte: bit 0 turns recording on, bit 1
// gives the machine an 8088.
void begin_speaking(std::uint8_t flags);
// Powers the machine off; when recording was on, checks that the recording file reads back
// to its end as whole records, as velp reads it.
void end_speaking(std::uint8_t flags);
