#include "tests/graphics/fontfixture.h"

#include "core/textconvert.h"
#include "graphics/fontxml.h"

#include <stdexcept>

namespace bwtest
{
FontSpec LayoutFontSpec()
{
    FontSpec spec;
    for (wchar_t c = L'a'; c <= L'z'; ++c)
        spec.glyphs.push_back({c, 15});
    spec.glyphs.push_back({L'A', 12});
    spec.glyphs.push_back({L'V', 11});
    spec.kernPairs = "AV";
    spec.kernData = "-2";
    return spec;
}

std::string Utf8(wchar_t code)
{
    char bytes[4];
    return std::string(bytes, bw::misc::PutUtf8(bytes, static_cast<char32_t>(code)));
}

std::string FontXml(const FontSpec& spec)
{
    auto attr = [](const char* name, const std::string& value)
    { return std::string(" ") + name + "=\"" + value + "\""; };
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Font";
    xml += attr("Padding", std::to_string(spec.padLeft) + " " + std::to_string(spec.padTop) + " " +
                               std::to_string(spec.padRight) + " " + std::to_string(spec.padBottom));
    xml += attr("PixHeight", std::to_string(spec.pixHeight));
    xml += attr("Baseline", std::to_string(spec.baseline));
    xml += attr("Space", std::to_string(spec.space));
    xml += attr("LineGap", std::to_string(spec.lineGap));
    xml += attr("SymbolGap", std::to_string(spec.symbolGap));
    xml += attr("KernPairs", spec.kernPairs) + attr("KernData", spec.kernData) + ">\n";
    int x = 0;
    for (const GlyphSpec& glyph : spec.glyphs)
    {
        const std::string rect = std::to_string(x) + " 0 " + std::to_string(x + glyph.advance) + " " +
                                 std::to_string(spec.pixHeight - 1);
        xml += "  <Char" + attr("Code", Utf8(glyph.code)) + attr("Rect", rect) +
               attr("Width", std::to_string(glyph.advance)) + "/>\n";
        x += 16;
    }
    return xml + "</Font>\n";
}

TestFont::TestFont(const FontSpec& spec, unsigned surfaceWidth, unsigned surfaceHeight)
{
    const std::string xml = FontXml(spec);
    bw::graphics::FontSource source;
    if (!bw::graphics::ParseFontXml(xml.data(), xml.size(), source, "test font"))
        throw std::runtime_error("test font XML does not parse");
    m_Block = bw::graphics::BuildFontBlock(source, surfaceWidth, surfaceHeight);
    if (!m_Data.Read(m_Block.data(), m_Block.size()))
        throw std::runtime_error("test font block does not read");
    m_Font.SetData(&m_Data);
}
} // namespace bwtest
