// A font's glyph table and its binary block, which is both the font cache
// (the font file's path followed by ".bindump") and what the XML loader
// builds.
//
// Block (little-endian):
//   header, 48 bytes: u32 magic 0x01544E46 ("FNT", 1), u32 block size,
//     i32 PixHeight, i32 SpaceWidth, i32 LineSpacing, i32 SymbolGap,
//     i32 Baseline, i32 padding Left, Right, Top, Bottom, u32 glyph count G;
//   G glyphs, 36 bytes each, in ascending order of code:
//     u16 code, u16 advance, i16 x, y, width, height (surface pixels),
//     f32 u1, v1, u2, v2, u32 kerning pair count, u32 byte offset of the
//     glyph's first pair from the block start;
//   kerning pairs, 4 bytes each: u16 previous code, i16 amount; the pairs of
//     one glyph in ascending order of previous code, each glyph's run
//     starting where the previous glyph's run ended.
#pragma once

#include "core/geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw
{
namespace graphics
{
struct FontGlyph
{
    uint16_t Code;
    uint16_t Advance;
    int16_t X, Y, Width, Height;
    float U1, V1, U2, V2;
    uint32_t PairCount;
    // Index of the glyph's first pair in the font's pair list.
    uint32_t FirstPair;
};

// Added to the pen when the glyph follows Previous.
struct FontKerningPair
{
    uint16_t Previous;
    int16_t Amount;
};

struct FontMetrics
{
    int32_t PixHeight = 0;
    int32_t SpaceWidth = 0;
    int32_t LineSpacing = 0;
    int32_t SymbolGap = 0;
    int32_t Baseline = 0;
    misc::Insets<int> Padding;
};

class FontData
{
public:
    static constexpr uint32_t Magic = 0x01544E46;
    static constexpr size_t HeaderSize = 48;
    static constexpr size_t GlyphSize = 36;
    static constexpr size_t PairSize = 4;

    // Takes the table from a block. False, the table left empty, unless the
    // block holds together: magic, size field equal to size, every glyph and
    // pair inside the block, runs of pairs in glyph order without overlap,
    // codes and each glyph's previous codes strictly ascending.
    bool Read(const unsigned char* block, size_t size);

    FontData();

    // Null when absent. The first 256 codes are looked up in a table, the
    // others by binary search.
    const FontGlyph* FindGlyph(uint16_t code) const
    {
        if (code < LowCodes)
        {
            const int index = m_LowGlyphs[code];
            return index < 0 ? nullptr : &m_Glyphs[size_t(index)];
        }
        return FindHighGlyph(code);
    }
    // The amount of the pair (glyph after previous), 0 when there is none.
    int GetKerning(const FontGlyph& glyph, uint16_t previous) const
    {
        if (glyph.PairCount == 0)
            return 0;
        // Pairs are sorted by the previous character: most characters come
        // after one outside the glyph's range.
        const FontKerningPair* pairs = m_Pairs.data() + glyph.FirstPair;
        if (previous < pairs[0].Previous || previous > pairs[glyph.PairCount - 1].Previous)
            return 0;
        return FindKerning(glyph, previous);
    }

    const FontMetrics& GetMetrics() const { return m_Metrics; }
    const std::vector<FontGlyph>& GetGlyphs() const { return m_Glyphs; }
    const std::vector<FontKerningPair>& GetPairs() const { return m_Pairs; }

private:
    static constexpr unsigned LowCodes = 256;

    bool ReadGlyphs(const unsigned char* block, size_t size, uint32_t count);
    const FontGlyph* FindHighGlyph(uint16_t code) const;
    int FindKerning(const FontGlyph& glyph, uint16_t previous) const;

    FontMetrics m_Metrics;
    std::vector<FontGlyph> m_Glyphs;
    std::vector<FontKerningPair> m_Pairs;
    // The glyph index of each code below LowCodes; -1 for none. Codes are
    // ascending and unique, so an index is never above its code.
    std::array<int16_t, LowCodes> m_LowGlyphs;
};
} // namespace graphics
} // namespace bw
