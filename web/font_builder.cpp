// font_builder FIRST.psf SECOND.psf OUT: draws the page's font, the 8 x 16 glyph of each of
// the 256 character codes (16 bytes a code, top row first, leftmost pixel in the high bit),
// from console fonts in the PSF 1 format with a Unicode table. A glyph that the first font
// lacks comes from the second; the two pointers that neither has come from their nearest
// forms. Runs under node at build time.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "cp437.h"

namespace {

constexpr int glyph_rows = 16;

struct ConsoleFont {
    std::vector<std::uint8_t> bytes;
    std::map<char32_t, std::size_t> glyph_of; // Unicode -> the offset of its bitmap
};

std::optional<ConsoleFont> read_font(const char* path) {
    std::ifstream in(path, std::ios::binary);
    ConsoleFont font;
    font.bytes.assign(std::istreambuf_iterator<char>(in), {});
    const auto& b = font.bytes;
    // Magic 0x36 0x04, the mode (bit 0: 512 glyphs, bit 1: a Unicode table), the height.
    if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04 || (b[2] & 2) == 0 || b[3] != glyph_rows)
        return std::nullopt;
    const std::size_t count = (b[2] & 1) != 0 ? 512 : 256;
    std::size_t at = 4 + count * glyph_rows;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool sequence = false; // after 0xFFFE come sequences of combining glyphs: skipped
        for (;;) {
            if (at + 2 > b.size()) return std::nullopt;
            const auto unit = static_cast<char32_t>(b[at] | b[at + 1] << 8);
            at += 2;
            if (unit == 0xFFFF) break;
            if (unit == 0xFFFE) sequence = true;
            if (!sequence) font.glyph_of.emplace(unit, 4 + glyph * glyph_rows);
        }
    }
    return font;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_builder FIRST.psf SECOND.psf OUT\n");
        return 2;
    }
    const std::optional<ConsoleFont> first = read_font(argv[1]);
    const std::optional<ConsoleFont> second = read_font(argv[2]);
    if (!first || !second) {
        std::fprintf(stderr,
                     "font_builder: %s or %s is not a PSF 1 font of 8 x 16 with a Unicode table\n",
                     argv[1], argv[2]);
        return 1;
    }
    const std::map<char32_t, char32_t> nearest = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};
    std::vector<std::uint8_t> out(256 * glyph_rows, 0);
    for (std::size_t code = 0; code < 256; ++code) {
        char32_t glyph = platform::host::cp437_glyphs[code];
        if (glyph == 0x0020 || glyph == 0x00A0) continue; // blank
        const std::uint8_t* bitmap = nullptr;
        for (int attempt = 0; attempt < 2 && bitmap == nullptr; ++attempt) {
            for (const ConsoleFont* font : {&*first, &*second}) {
                if (const auto found = font->glyph_of.find(glyph); found != font->glyph_of.end()) {
                    bitmap = font->bytes.data() + found->second;
                    break;
                }
            }
            if (const auto near = nearest.find(glyph); near != nearest.end()) glyph = near->second;
        }
        if (bitmap == nullptr) {
            std::fprintf(stderr, "font_builder: no glyph for code 0x%02zX (U+%04X)\n", code,
                         static_cast<unsigned>(platform::host::cp437_glyphs[code]));
            return 1;
        }
        std::copy(bitmap, bitmap + glyph_rows,
                  out.begin() + static_cast<std::ptrdiff_t>(code * glyph_rows));
    }
    std::ofstream file(argv[3], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "font_builder: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
