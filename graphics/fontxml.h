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
#include <string>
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

// A font declaration met in a file read as a font's: it is a file of font
// declarations, named as a glyph file by mistake.
struct FontDeclared
{
    std::string Id, File;
    std::string Where; // "file: element path"
};

// What a font XML describes, before it is laid out as a block.
struct FontSource
{
    FontMetrics Metrics;
    // By code; UVs and pairs are not set yet.
    std::map<uint16_t, FontGlyph> Glyphs;
    // Every entry read, in order, duplicates included.
    std::vector<FontKerningEntry> Kerning;
    // "file: root element", for reports about the file as a whole.
    std::string Root;
    std::vector<FontDeclared> Declared;
};

// False when the XML does not parse (the reader logs where); source names the
// file in that message and in the reports of what the file gives that a font
// cannot take (each once): numbers that are none or beyond their fields,
// unknown attributes and elements, a Code of no or several characters, a
// Char given twice, kerning pairs of other than two characters and amounts
// without a pair. A file of font declarations is not told of line by line:
// its Declared entries say what it is.
bool ParseFontXml(const void* data, size_t size, FontSource& font, const char* source);

// The block: UVs from the surface size, the space glyph (advance Space) and
// the newline glyph (advance 0) generated in place of any Char of theirs,
// each glyph's pairs attached. Its size counts every kerning entry read; room
// of entries not stored (duplicates, glyphs missing) stays zero.
std::vector<unsigned char> BuildFontBlock(const FontSource& font, unsigned surfaceWidth,
                                          unsigned surfaceHeight);
} // namespace graphics
} // namespace bw
