#include "graphics/fontxml.h"

#include "core/littleendian.h"
#include "core/numbers.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "core/xml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bw
{
namespace graphics
{
namespace
{
const uint16_t SpaceCode = 32;
const uint16_t NewlineCode = 10;

// Tokens between runs of spaces.
std::vector<std::string> SplitOnSpaces(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(text.find(' ', start), text.size());
        tokens.push_back(text.substr(start, end - start));
        pos = end;
    }
    return tokens;
}

// The first UTF-16 unit of a UTF-8 text, 0 for an empty one.
uint16_t FirstUnit(const std::string& utf8)
{
    const std::wstring wide = misc::Utf8ToWide(utf8);
    return wide.empty() ? 0 : static_cast<uint16_t>(wide[0]);
}

enum class ElementKind
{
    Other,
    Font,
    Char
};

class FontXmlParser
{
public:
    explicit FontXmlParser(FontSource& font) : m_Font(font) {}

    bool Parse(const void* data, size_t size, const char* source)
    {
        if (!core::ParseXml(data, size, this, &OnElementBegin, &OnAttribute, nullptr, &OnElementEnd, nullptr,
                            source))
            return false;
        CollectKerning();
        return true;
    }

private:
    typedef void (FontXmlParser::*AttributeHandler)(const std::string& value);
    struct AttributeEntry
    {
        const char* name;
        AttributeHandler handler;
    };

    static const AttributeEntry FontAttributes[];
    static const AttributeEntry CharAttributes[];

    static ElementKind KindOf(const core::XmlLevel& level)
    {
        return static_cast<ElementKind>(reinterpret_cast<uintptr_t>(level.User[0]));
    }
    static void OnElementBegin(void*, core::XmlLevel* levels, int depth)
    {
        core::XmlLevel& level = levels[depth];
        const size_t length = static_cast<size_t>(level.NameLength);
        ElementKind kind = ElementKind::Other;
        if (misc::EqualsIgnoringCase(level.Name, length, "font"))
            kind = ElementKind::Font;
        else if (misc::EqualsIgnoringCase(level.Name, length, "char"))
            kind = ElementKind::Char;
        level.User[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
    }
    static void OnAttribute(void* context, core::XmlLevel* levels, int depth, const core::XmlSpan& name,
                            const core::XmlSpan& value, bool)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        switch (KindOf(levels[depth]))
        {
        case ElementKind::Font:
            parser.Apply(FontAttributes, name, value);
            break;
        case ElementKind::Char:
            parser.Apply(CharAttributes, name, value);
            break;
        case ElementKind::Other:
            break;
        }
    }
    static void OnElementEnd(void* context, core::XmlLevel* levels, int depth)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        if (KindOf(levels[depth]) == ElementKind::Char)
            parser.m_Font.Glyphs[parser.m_Glyph.Code] = parser.m_Glyph;
    }

    void Apply(const AttributeEntry* table, const core::XmlSpan& name, const core::XmlSpan& value)
    {
        for (const AttributeEntry* entry = table; entry->name; ++entry)
            if (misc::EqualsIgnoringCase(name.Ptr, static_cast<size_t>(name.Length), entry->name))
            {
                (this->*entry->handler)(std::string(value.Ptr, static_cast<size_t>(value.Length)));
                return;
            }
    }

    // Font: "left top right bottom", each as by %i; missing ones unchanged.
    void SetPadding(const std::string& value)
    {
        misc::Insets<int>& padding = m_Font.Metrics.Padding;
        std::sscanf(value.c_str(), "%i %i %i %i", &padding.Left, &padding.Top, &padding.Right,
                    &padding.Bottom);
    }
    void SetSpace(const std::string& value)
    {
        m_Font.Metrics.SpaceWidth = misc::ParseSaturatedInt(value.c_str());
    }
    void SetLineGap(const std::string& value)
    {
        m_Font.Metrics.LineSpacing = misc::ParseSaturatedInt(value.c_str());
    }
    void SetSymbolGap(const std::string& value)
    {
        m_Font.Metrics.SymbolGap = misc::ParseSaturatedInt(value.c_str());
    }
    void SetPixHeight(const std::string& value)
    {
        const misc::Insets<int>& padding = m_Font.Metrics.Padding;
        m_Font.Metrics.PixHeight = misc::SaturateToInt(double(misc::ParseSaturatedInt(value.c_str())) -
                                                       padding.Top - padding.Bottom);
    }
    void SetBaseline(const std::string& value)
    {
        m_Font.Metrics.Baseline =
            misc::SaturateToInt(double(m_Font.Metrics.PixHeight) - misc::ParseSaturatedInt(value.c_str()));
    }
    void SetKernPairs(const std::string& value) { m_PairTexts = SplitOnSpaces(value); }
    void SetKernData(const std::string& value) { m_Amounts = SplitOnSpaces(value); }

    // Char: "x1 y1 x2 y2"; the height counts both end rows, the width not.
    void SetRect(const std::string& value)
    {
        short x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::sscanf(value.c_str(), "%hi %hi %hi %hi", &x1, &y1, &x2, &y2);
        m_Glyph.X = x1;
        m_Glyph.Y = y1;
        m_Glyph.Width = static_cast<int16_t>(x2 - x1);
        m_Glyph.Height = static_cast<int16_t>(y2 - y1 + 1);
    }
    void SetWidth(const std::string& value)
    {
        m_Glyph.Advance = static_cast<uint16_t>(misc::SaturateToInt(std::atof(value.c_str())));
    }
    void SetCode(const std::string& value) { m_Glyph.Code = FirstUnit(value); }

    void CollectKerning()
    {
        for (size_t i = 0; i < m_PairTexts.size(); ++i)
        {
            const std::wstring pair = misc::Utf8ToWide(m_PairTexts[i]);
            if (pair.size() < 2)
                continue;
            const int amount = i < m_Amounts.size() ? misc::ParseSaturatedInt(m_Amounts[i].c_str()) : 0;
            m_Font.Kerning.push_back(FontKerningEntry{static_cast<uint16_t>(pair[0]),
                                                      static_cast<uint16_t>(pair[1]),
                                                      static_cast<int16_t>(amount)});
        }
    }

    FontSource& m_Font;
    // One glyph under construction for all Chars.
    FontGlyph m_Glyph = FontGlyph();
    std::vector<std::string> m_PairTexts;
    std::vector<std::string> m_Amounts;
};

const FontXmlParser::AttributeEntry FontXmlParser::FontAttributes[] = {
    {"padding", &FontXmlParser::SetPadding},
    {"space", &FontXmlParser::SetSpace},
    {"linegap", &FontXmlParser::SetLineGap},
    {"symbolgap", &FontXmlParser::SetSymbolGap},
    {"pixheight", &FontXmlParser::SetPixHeight},
    {"baseline", &FontXmlParser::SetBaseline},
    {"kernpairs", &FontXmlParser::SetKernPairs},
    {"kerndata", &FontXmlParser::SetKernData},
    {nullptr, nullptr}};

const FontXmlParser::AttributeEntry FontXmlParser::CharAttributes[] = {{"rect", &FontXmlParser::SetRect},
                                                                       {"width", &FontXmlParser::SetWidth},
                                                                       {"code", &FontXmlParser::SetCode},
                                                                       {nullptr, nullptr}};

FontGlyph BlankGlyph(uint16_t code, int advance)
{
    FontGlyph glyph = FontGlyph();
    glyph.Code = code;
    glyph.Advance = static_cast<uint16_t>(advance);
    return glyph;
}

// A surface without size gives zero UVs.
void SetUV(FontGlyph& glyph, unsigned surfaceWidth, unsigned surfaceHeight)
{
    if (!surfaceWidth || !surfaceHeight)
        return;
    const float w = static_cast<float>(surfaceWidth), h = static_cast<float>(surfaceHeight);
    glyph.U1 = glyph.X / w;
    glyph.V1 = glyph.Y / h;
    glyph.U2 = (glyph.X + glyph.Width) / w;
    glyph.V2 = (glyph.Y + glyph.Height) / h;
}

void PutHeader(unsigned char* p, const FontMetrics& m, uint32_t size, uint32_t glyphs)
{
    const int32_t fields[] = {m.PixHeight,    m.SpaceWidth,    m.LineSpacing, m.SymbolGap,     m.Baseline,
                              m.Padding.Left, m.Padding.Right, m.Padding.Top, m.Padding.Bottom};
    core::WriteU32LE(p, FontData::Magic);
    core::WriteU32LE(p + 4, size);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        core::WriteU32LE(p + 8 + 4 * i, static_cast<uint32_t>(fields[i]));
    core::WriteU32LE(p + 44, glyphs);
}

void PutGlyph(unsigned char* p, const FontGlyph& glyph, uint32_t pairOffset)
{
    core::WriteU16LE(p, glyph.Code);
    core::WriteU16LE(p + 2, glyph.Advance);
    const int16_t rect[] = {glyph.X, glyph.Y, glyph.Width, glyph.Height};
    for (size_t i = 0; i < 4; ++i)
        core::WriteU16LE(p + 4 + 2 * i, static_cast<uint16_t>(rect[i]));
    const float uv[] = {glyph.U1, glyph.V1, glyph.U2, glyph.V2};
    for (size_t i = 0; i < 4; ++i)
        core::WriteF32LE(p + 12 + 4 * i, uv[i]);
    core::WriteU32LE(p + 28, glyph.PairCount);
    core::WriteU32LE(p + 32, pairOffset);
}
} // namespace

bool ParseFontXml(const void* data, size_t size, FontSource& font, const char* source)
{
    return FontXmlParser(font).Parse(data, size, source);
}

std::vector<unsigned char> BuildFontBlock(const FontSource& font, unsigned surfaceWidth,
                                          unsigned surfaceHeight)
{
    std::map<uint16_t, FontGlyph> glyphs = font.Glyphs;
    for (auto& entry : glyphs)
        SetUV(entry.second, surfaceWidth, surfaceHeight);
    glyphs[SpaceCode] = BlankGlyph(SpaceCode, font.Metrics.SpaceWidth);
    glyphs[NewlineCode] = BlankGlyph(NewlineCode, 0);

    // Pairs by glyph, then by previous code; a later entry of a pair wins.
    std::map<uint16_t, std::map<uint16_t, int16_t>> pairs;
    for (const FontKerningEntry& entry : font.Kerning)
        if (entry.Second != SpaceCode && entry.Second != NewlineCode && glyphs.count(entry.Second))
            pairs[entry.Second][entry.First] = entry.Amount;

    const size_t pairsStart = FontData::HeaderSize + FontData::GlyphSize * glyphs.size();
    std::vector<unsigned char> block(pairsStart + FontData::PairSize * font.Kerning.size(), 0);
    PutHeader(block.data(), font.Metrics, static_cast<uint32_t>(block.size()),
              static_cast<uint32_t>(glyphs.size()));
    size_t glyphAt = FontData::HeaderSize, pairAt = pairsStart;
    for (auto& entry : glyphs)
    {
        FontGlyph& glyph = entry.second;
        const auto own = pairs.find(glyph.Code);
        glyph.PairCount = own == pairs.end() ? 0 : static_cast<uint32_t>(own->second.size());
        PutGlyph(block.data() + glyphAt, glyph, static_cast<uint32_t>(pairAt));
        glyphAt += FontData::GlyphSize;
        if (own == pairs.end())
            continue;
        for (const auto& pair : own->second)
        {
            core::WriteU16LE(block.data() + pairAt, pair.first);
            core::WriteU16LE(block.data() + pairAt + 2, static_cast<uint16_t>(pair.second));
            pairAt += FontData::PairSize;
        }
    }
    return block;
}
} // namespace graphics
} // namespace bw
