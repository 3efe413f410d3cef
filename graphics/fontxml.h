// The font properties file: glyphs, metrics and kerning in XML, and the
// block (graphics/fontdata.h) built from it.
//
//   <Font Padding="left top right bottom" PixHeight=".." Baseline=".."
//         Space=".." LineGap=".." SymbolGap=".." KernPairs="AV To .."
//         KernData="-2 -1 ..">
//     <Char Code="A" Rect="x1 y1 x2 y2" Width="9.5"/>
//   </Font>
// Names in any case; attributes apply in document order (PixHeight takes off
// the padding read before it, Baseline counts from the PixHeight read before
// it). A Char that leaves out an attribute keeps the previous Char's value.
#pragma once

#include "graphics/fontdata.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace bw
{
namespace graphics
{
// A kerning entry read from KernPairs and KernData: Amount is added when
// Second follows First.
struct FontKerningEntry
{
    uint16_t First;
    uint16_t Second;
    int16_t Amount;
};

// What a font XML describes, before it is laid out as a block.
struct FontSource
{
    FontMetrics Metrics;
    // By code; UVs and pairs are not set yet.
    std::map<uint16_t, FontGlyph> Glyphs;
    // Every entry read, in order, duplicates included.
    std::vector<FontKerningEntry> Kerning;
};

// False when the XML does not parse (the reader logs where); source names the
// file in that message.
bool ParseFontXml(const void* data, size_t size, FontSource& font, const char* source);

// The block: UVs from the surface size, the space glyph (advance Space) and
// the newline glyph (advance 0) generated in place of any Char of theirs,
// each glyph's pairs attached. Its size counts every kerning entry read; room
// of entries not stored (duplicates, glyphs missing) stays zero.
std::vector<unsigned char> BuildFontBlock(const FontSource& font, unsigned surfaceWidth,
                                          unsigned surfaceHeight);
} // namespace graphics
} // namespace bw
