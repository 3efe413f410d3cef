/*
 * Decodes a little-endian font block into glyphs sorted by code and one shared array of kerning
 * pairs. Read checks the header, ReadGlyphs validates and fills the tables, and the lookups then
 * search them by bisection, relying on the order enforced while reading. A failed read leaves the
 * object empty.
 */
#include "graphics/fontdata.h"

#include "core/littleendian.h"

#include <algorithm>

namespace bw
{
namespace graphics
{
namespace
{
using core::ReadF32LE;
using core::ReadI32LE;
using core::ReadU16LE;
using core::ReadU32LE;

// Reinterprets the 16 bits as signed: 0xFFFE becomes -2.
int16_t ReadI16LE(const unsigned char* p)
{
    return static_cast<int16_t>(ReadU16LE(p));
}

// Reads up to byte 43 unchecked, so Read must have verified the header size first.
FontMetrics ReadMetrics(const unsigned char* header)
{
    FontMetrics metrics;
    metrics.PixHeight = ReadI32LE(header + 8);
    metrics.SpaceWidth = ReadI32LE(header + 12);
    metrics.LineSpacing = ReadI32LE(header + 16);
    metrics.SymbolGap = ReadI32LE(header + 20);
    metrics.Baseline = ReadI32LE(header + 24);
    metrics.Padding = misc::Insets<int>(ReadI32LE(header + 28), ReadI32LE(header + 32),
                                        ReadI32LE(header + 36), ReadI32LE(header + 40));
    return metrics;
}

FontGlyph ReadGlyph(const unsigned char* p)
{
    FontGlyph glyph;
    glyph.Code = ReadU16LE(p);
    glyph.Advance = ReadU16LE(p + 2);
    glyph.X = ReadI16LE(p + 4);
    glyph.Y = ReadI16LE(p + 6);
    glyph.Width = ReadI16LE(p + 8);
    glyph.Height = ReadI16LE(p + 10);
    glyph.U1 = ReadF32LE(p + 12);
    glyph.V1 = ReadF32LE(p + 16);
    glyph.U2 = ReadF32LE(p + 20);
    glyph.V2 = ReadF32LE(p + 24);
    glyph.PairCount = ReadU32LE(p + 28);
    // The record holds a byte offset instead; ReadGlyphs checks it and sets this index into
    // m_Pairs.
    glyph.FirstPair = 0;
    return glyph;
}
} // namespace

FontData::FontData()
{
    // -1 marks a code without a glyph; other values are indices into m_Glyphs.
    m_LowGlyphs.fill(-1);
}

bool FontData::Read(const unsigned char* block, size_t size)
{
    *this = FontData();
    // The length is tested first so that the reads stay inside the block. The stored size must
    // match exactly, which rejects truncated and padded blocks.
    if (size < HeaderSize || ReadU32LE(block) != Magic || ReadU32LE(block + 4) != size)
        return false;
    const uint32_t count = ReadU32LE(block + 44);
    if (!ReadGlyphs(block, size, count))
    {
        *this = FontData();
        return false;
    }
    m_Metrics = ReadMetrics(block);
    return true;
}

// Counts and offsets come from the file: each is checked against the block
// before anything is read through it (64-bit sums cannot wrap). The runs of
// pairs follow one another in glyph order, so no pair is decoded twice and
// the table never outgrows the block.
bool FontData::ReadGlyphs(const unsigned char* block, size_t size, uint32_t count)
{
    const uint64_t pairsStart = HeaderSize + uint64_t(GlyphSize) * count;
    // Bounds the count by the block's size before memory is reserved for it.
    if (pairsStart > size)
        return false;
    uint64_t runEnd = pairsStart;
    m_Glyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = block + HeaderSize + GlyphSize * i;
        FontGlyph glyph = ReadGlyph(record);
        const uint64_t offset = ReadU32LE(record + 32);
        // Codes must rise strictly, which rules out duplicates and lets FindHighGlyph bisect.
        if (!m_Glyphs.empty() && glyph.Code <= m_Glyphs.back().Code)
            return false;
        if (offset < pairsStart || offset + uint64_t(PairSize) * glyph.PairCount > size)
            return false;
        // A run of 3 pairs at pairsStart forces the next non-empty run to start at pairsStart + 3
        // * PairSize. Glyphs without pairs need only an offset within range.
        if (glyph.PairCount > 0 && offset != runEnd)
            return false;
        runEnd += uint64_t(PairSize) * glyph.PairCount;
        glyph.FirstPair = static_cast<uint32_t>(m_Pairs.size());
        for (uint32_t k = 0; k < glyph.PairCount; ++k)
        {
            const unsigned char* pair = block + offset + PairSize * k;
            const FontKerningPair read = {ReadU16LE(pair), ReadI16LE(pair + 2)};
            // Rising order within each run is what FindKerning's search needs.
            if (k > 0 && read.Previous <= m_Pairs.back().Previous)
                return false;
            m_Pairs.push_back(read);
        }
        // Taken before the push, so the size is this glyph's index. As codes rise strictly, the
        // index never exceeds the code.
        if (glyph.Code < LowCodes)
            m_LowGlyphs[glyph.Code] = static_cast<int16_t>(m_Glyphs.size());
        m_Glyphs.push_back(glyph);
    }
    return true;
}

const FontGlyph* FontData::FindHighGlyph(uint16_t code) const
{
    auto found = std::lower_bound(m_Glyphs.begin(), m_Glyphs.end(), code,
                                  [](const FontGlyph& glyph, uint16_t c) { return glyph.Code < c; });
    return found != m_Glyphs.end() && found->Code == code ? &*found : nullptr;
}

// Searches only this glyph's run, so the glyph must come from this table. An empty run or an
// unlisted predecessor gives 0.
int FontData::FindKerning(const FontGlyph& glyph, uint16_t previous) const
{
    auto first = m_Pairs.begin() + glyph.FirstPair;
    auto last = first + glyph.PairCount;
    auto found = std::lower_bound(first, last, previous,
                                  [](const FontKerningPair& pair, uint16_t p) { return pair.Previous < p; });
    return found != last && found->Previous == previous ? found->Amount : 0;
}
} // namespace graphics
} // namespace bw
