// The font cache reader over arbitrary bytes, and the font XML over the same
// bytes when they parse: an accepted table is searched for every glyph and
// pair it holds and a text of its glyphs is laid out, so that any read
// outside the bytes shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/fontdata.h"
#include "graphics/fontxml.h"
#include "graphics/textrender.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

namespace
{
void Use(const FontData& data)
{
    CFont font;
    font.SetData(&data);
    std::wstring text;
    int sink = 0;
    for (const FontGlyph& glyph : data.GetGlyphs())
    {
        const FontGlyph* found = data.FindGlyph(glyph.Code);
        for (uint32_t k = 0; k < glyph.PairCount; ++k)
            sink += data.GetKerning(*found, data.GetPairs()[glyph.FirstPair + k].Previous);
        text += static_cast<wchar_t>(glyph.Code);
        if (text.size() > 4096)
            break;
    }
    CTextRender render;
    const bw::misc::Rect<int> box(0, 0, 200, 200);
    bw::misc::Vector<int> size;
    render.CalcTextSize(&font, text.c_str(), &box, 0, 0, &size);
    int index = 0;
    bool left = false, upper = false;
    const bw::misc::Vector<int> point(50, 10);
    render.HitTest(&font, text.c_str(), &box, TextFlagWordWrap | TextAlignJustify, 0, &point, false, &index,
                   &left, &upper);
    volatile long long keep = static_cast<long long>(sink) + font.GetStringWidth(text) + size.X + index;
    (void)keep;
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("fontcache")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    FontData table;
    if (table.Read(bytes.data(), bytes.size()))
        Use(table);
    FontSource source;
    if (ParseFontXml(bytes.data(), bytes.size(), source, "fuzz"))
    {
        const std::vector<unsigned char> block = BuildFontBlock(source, 256, 256);
        FontData built;
        if (!built.Read(block.data(), block.size()))
            __builtin_trap(); // what the XML builds must always read back
        Use(built);
    }
    return 0;
}
