// Code page 437, the PC's character set, as the glyphs a PC's screen shows for each code.
#pragma once

#include <array>
#include <cstdint>

namespace platform::host {

// The Unicode glyph that the display adapter draws for each of the 256 character codes. The
// control codes 0x01-0x1F and 0x7F are pictures (0x01 a face, 0x18 an up arrow), as on the
// screen of a PC; 0x00 and 0xFF draw as blanks, as there.
extern const std::array<char32_t, 256> cp437_glyphs;

// The code whose glyph is `glyph`, for characters typed on the host's keyboard; -1 when code
// page 437 has no such character. A blank (U+0020) is 0x20, never 0x00 or 0xFF.
int cp437_from_unicode(char32_t glyph);

} // namespace platform::host
