// Rasterises a TrueType font with FreeType into the engine's bitmap-font
// form: a picture of white glyph cells (coverage in alpha) and the font
// properties XML naming each cell, its advance and the kerning pairs.
//
// Usage: bw_fontgen <font.ttf> <pixel size> <picture.png> <properties.xml>
// Prints the picture's size (for its surface declaration). The output is
// deterministic for a given FreeType and font file.
//
// Cell layout: every cell is the whole padded line high; the pen origin sits
// PadLeft pixels into the cell and the baseline PadTop + ascent pixels down.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/textconvert.h"
#include "tools/samplepictures/picturefile.h"

namespace
{
using bw::tools::Canvas;
using bw::tools::Rgba;

const int PadLeft = 1, PadRight = 1, PadTop = 1, PadBottom = 1;
const int AtlasWidth = 256;
// Free pixels between cells, so that filtering never reads a neighbour.
const int CellGap = 1;
// The engine draws the underline 8 pixels below the cell top plus Baseline;
// Baseline is chosen to put it this far under the baseline.
const int UnderlineDepth = 2;
const int UnderlineOffset = 8;

// Printable ASCII, Latin-1 and the typographic punctuation of texts.
std::vector<unsigned> CharacterSet()
{
    std::vector<unsigned> codes;
    for (unsigned c = 0x21; c <= 0x7E; ++c)
        codes.push_back(c);
    for (unsigned c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD)
            codes.push_back(c);
    for (unsigned c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu})
        codes.push_back(c);
    return codes;
}

struct Glyph
{
    unsigned code;
    int advance;
    int left, top; // bitmap offset from the pen origin (top upwards)
    int width, rows;
    std::vector<unsigned char> coverage;
    int cellX = 0, cellY = 0, cellWidth = 0;
};

struct Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

bool LoadGlyph(FT_Face face, unsigned code, Glyph& glyph)
{
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.code = code;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[size_t(y) * glyph.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    return true;
}

struct Metrics
{
    int ascent, descent, lineAdvance, space;
};

// Ascent and descent cover every glyph of the set, not only the font's own
// figures, so that no accent is cut.
Metrics Measure(FT_Face face, const std::vector<Glyph>& glyphs)
{
    Metrics m;
    m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    m.lineAdvance = static_cast<int>((face->size->metrics.height + 32) >> 6);
    for (const Glyph& g : glyphs)
    {
        m.ascent = std::max(m.ascent, g.top);
        m.descent = std::max(m.descent, g.rows - g.top);
    }
    FT_Load_Char(face, ' ', FT_LOAD_TARGET_LIGHT);
    m.space = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    return m;
}

// Rows of cells from the top left; returns the picture height (a power of 2).
int Pack(std::vector<Glyph>& glyphs, int cellHeight)
{
    int x = 0, y = 0;
    for (Glyph& g : glyphs)
    {
        g.cellWidth = PadLeft + std::max({g.advance, g.left + g.width, 1}) + PadRight;
        if (x + g.cellWidth > AtlasWidth)
        {
            x = 0;
            y += cellHeight + CellGap;
        }
        g.cellX = x;
        g.cellY = y;
        x += g.cellWidth + CellGap;
    }
    int height = 1;
    while (height < y + cellHeight)
        height *= 2;
    return height;
}

Canvas Draw(const std::vector<Glyph>& glyphs, int height, int ascent)
{
    Canvas canvas(AtlasWidth, height, Rgba{255, 255, 255, 0});
    for (const Glyph& g : glyphs)
    {
        const int originX = g.cellX + PadLeft, baseline = g.cellY + PadTop + ascent;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                const int px = originX + g.left + x, py = baseline - g.top + y;
                if (px >= g.cellX && px < g.cellX + g.cellWidth && py >= 0 && py < height)
                    canvas.At(px, py).a = g.coverage[size_t(y) * g.width + x];
            }
    }
    return canvas;
}

std::string Escaped(unsigned code)
{
    switch (code)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
    {
        char bytes[4];
        return std::string(bytes, bw::misc::PutUtf8(bytes, code));
    }
    }
}

// Pairs with a kerning amount of at least one pixel, as "AV" texts and amounts.
void Kerning(FT_Face face, const std::vector<Glyph>& glyphs, std::string& pairs, std::string& amounts)
{
    if (!FT_HAS_KERNING(face))
        return;
    for (const Glyph& first : glyphs)
        for (const Glyph& second : glyphs)
        {
            FT_Vector delta;
            if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.code),
                               FT_Get_Char_Index(face, second.code), FT_KERNING_DEFAULT, &delta))
                continue;
            const int amount = static_cast<int>(delta.x >> 6);
            if (!amount)
                continue;
            if (!pairs.empty())
            {
                pairs += ' ';
                amounts += ' ';
            }
            pairs += Escaped(first.code) + Escaped(second.code);
            amounts += std::to_string(amount);
        }
}

bool WriteProperties(const std::string& path, FT_Face face, const std::vector<Glyph>& glyphs,
                     const Metrics& m)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const int content = m.ascent + m.descent;
    // Stored as content - Baseline by the loader: the underline's depth.
    const int baseline = content - (PadTop + m.ascent + UnderlineDepth - UnderlineOffset);
    std::string pairs, amounts;
    Kerning(face, glyphs, pairs, amounts);
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    std::fprintf(file, "<!-- %s %s, generated by bw_fontgen -->\n", face->family_name, face->style_name);
    std::fprintf(file,
                 "<Font Padding=\"%d %d %d %d\" PixHeight=\"%d\" Baseline=\"%d\" Space=\"%d\" LineGap=\"%d\" "
                 "SymbolGap=\"0\"\n      KernPairs=\"%s\"\n      KernData=\"%s\">\n",
                 PadLeft, PadTop, PadRight, PadBottom, PadTop + content + PadBottom, baseline, m.space,
                 std::max(0, m.lineAdvance - content), pairs.c_str(), amounts.c_str());
    const int cellHeight = PadTop + content + PadBottom;
    for (const Glyph& g : glyphs)
        std::fprintf(file, "  <Char Code=\"%s\" Rect=\"%d %d %d %d\" Width=\"%d\"/>\n",
                     Escaped(g.code).c_str(), g.cellX, g.cellY, g.cellX + g.cellWidth,
                     g.cellY + cellHeight - 1, g.advance);
    std::fprintf(file, "</Font>\n");
    return std::fclose(file) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s <font.ttf> <pixel size> <picture.png> <properties.xml>\n", argv[0]);
        return 2;
    }
    Face face;
    if (FT_Init_FreeType(&face.library) || FT_New_Face(face.library, argv[1], 0, &face.face) ||
        FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(std::atoi(argv[2]))))
    {
        std::fprintf(stderr, "cannot open %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    std::vector<Glyph> glyphs;
    for (unsigned code : CharacterSet())
    {
        Glyph glyph;
        if (LoadGlyph(face.face, code, glyph))
            glyphs.push_back(glyph);
    }
    const Metrics metrics = Measure(face.face, glyphs);
    const int height = Pack(glyphs, PadTop + metrics.ascent + metrics.descent + PadBottom);
    if (!bw::tools::WritePng(argv[3], Draw(glyphs, height, metrics.ascent)) ||
        !WriteProperties(argv[4], face.face, glyphs, metrics))
    {
        std::fprintf(stderr, "cannot write %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    std::printf("%s: %d x %d, %zu glyphs\n", argv[3], AtlasWidth, height, glyphs.size());
    return 0;
}
