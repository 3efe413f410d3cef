// Fonts for tests: font XML written from a short description, and a font
// built from it the way the loader builds one (parse, block, table).
#pragma once

#include "graphics/font.h"
#include "graphics/fontdata.h"

#include <string>
#include <vector>

namespace bwtest
{
struct GlyphSpec
{
    wchar_t code;
    int advance;
};

struct FontSpec
{
    // XML attributes of Font, in this order: Padding, PixHeight, Baseline,
    // Space, LineGap, SymbolGap.
    int padLeft = 0, padTop = 2, padRight = 0, padBottom = 2;
    int pixHeight = 24; // with the padding: 20 stored
    int baseline = 6;   // stored as 20 - 6 = 14
    int space = 10;
    int lineGap = 5;
    int symbolGap = 0;
    std::string kernPairs;
    std::string kernData;
    std::vector<GlyphSpec> glyphs;
};

// Lower-case letters of advance 15 and A, V of 12 and 11 with "AV" -2: the
// layout tests' font (line advance 25, cells 24 high).
FontSpec LayoutFontSpec();

// Cells of the glyphs side by side, 16 pixels apart, each as wide as its
// advance and the whole padded line high.
std::string FontXml(const FontSpec& spec);

// UTF-8 of one UTF-16 unit (below the surrogates).
std::string Utf8(wchar_t code);

// The font as the loader would have it, over a surface of the given size.
class TestFont
{
public:
    explicit TestFont(const FontSpec& spec, unsigned surfaceWidth = 512, unsigned surfaceHeight = 64);
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;

    const bw::graphics::CFont& Font() const { return m_Font; }
    bw::graphics::CFont& Font() { return m_Font; }
    const std::vector<unsigned char>& Block() const { return m_Block; }

private:
    std::vector<unsigned char> m_Block;
    bw::graphics::FontData m_Data;
    bw::graphics::CFont m_Font;
};
} // namespace bwtest
