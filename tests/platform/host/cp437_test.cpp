/*
 * Checks the table from the PC's character codes to Unicode glyphs and the search back from a
 * glyph to its code. The table must give one terminal cell per code and no glyph twice, apart from
 * code 0, or the way back would be ambiguous. The reverse tests rely on that and add characters
 * that are not in the table themselves.
 */
#include "cp437.h"

#include <clocale>
#include <cwchar>
#include <set>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host;

namespace {

struct GlyphCase {
    int code;
    char32_t glyph;
};

// The codes whose pictures a terminal would not show by itself, and a few of each range.
constexpr GlyphCase telling_glyphs[] = {
    {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'},      {0x03, U'♥'}, {0x07, U'•'}, {0x08, U'◘'},
    {0x0A, U'◙'}, {0x0D, U'♪'}, {0x10, U'►'},      {0x13, U'‼'}, {0x18, U'↑'}, {0x19, U'↓'},
    {0x1A, U'→'}, {0x1B, U'←'}, {0x1C, U'∟'},      {0x1D, U'↔'}, {0x1E, U'▲'}, {0x1F, U'▼'},
    {0x20, U' '}, {0x41, U'A'}, {0x5C, U'\\'},     {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
    {0x9E, U'₧'}, {0xA9, U'⌐'}, {0xB0, U'░'},      {0xB3, U'│'}, {0xBA, U'║'}, {0xBF, U'┐'},
    {0xC0, U'└'}, {0xC4, U'─'}, {0xC9, U'╔'},      {0xCD, U'═'}, {0xD9, U'┘'}, {0xDA, U'┌'},
    {0xDB, U'█'}, {0xE1, U'ß'}, {0xE8, U'Φ'},      {0xEC, U'∞'}, {0xEF, U'∩'}, {0xF9, U'∙'},
    {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
};

TEST(Cp437Glyphs, TellingCodesShowThePcPictures) {
    for (const GlyphCase& c : telling_glyphs) {
        EXPECT_EQ(cp437_glyphs[static_cast<std::size_t>(c.code)], c.glyph)
            << "code 0x" << std::hex << c.code;
    }
}

TEST(Cp437Glyphs, EveryCodeIsOnePrintableCell) {
    // wcwidth() answers by the current locale; in the plain "C" locale it would give -1 for glyphs
    // outside ASCII.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        const auto glyph = static_cast<wchar_t>(cp437_glyphs[static_cast<std::size_t>(code)]);
        EXPECT_EQ(wcwidth(glyph), 1) << "code 0x" << std::hex << code;
    }
}

TEST(Cp437Glyphs, OnlyTheNulCodeSharesItsGlyph) {
    std::set<char32_t> glyphs(cp437_glyphs.begin() + 1, cp437_glyphs.end());
    EXPECT_EQ(glyphs.size(), 255u);
    EXPECT_EQ(cp437_glyphs[0], cp437_glyphs[0x20]);
}

TEST(Cp437FromUnicode, EveryGlyphTypesItsCode) {
    // Code 0 is left out: it shows the same blank as 0x20, and a typed space has to give 0x20.
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(cp437_from_unicode(cp437_glyphs[static_cast<std::size_t>(code)]), code)
            << "code 0x" << std::hex << code;
    }
}

// A Greek beta types 0xE1, whose own glyph is the sharp s; a character with no code gives -1.
TEST(Cp437FromUnicode, AliasesAndStrangers) {
    EXPECT_EQ(cp437_from_unicode(U'β'), 0xE1);
    EXPECT_EQ(cp437_from_unicode(U'μ'), 0xE6);
    EXPECT_EQ(cp437_from_unicode(U'€'), -1);
    EXPECT_EQ(cp437_from_unicode(U'ł'), -1);
}

} // namespace
