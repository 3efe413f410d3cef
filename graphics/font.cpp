/*
 * Copies a font table's metrics into the font and measures text with its glyphs and kerning. Until
 * SetData supplies a table, no glyph is found and every width is 0.
 */
#include "graphics/font.h"

#include "core/numbers.h"
#include "graphics/texture.h"

namespace bw
{
namespace graphics
{
CFont::CFont() : m_Data(nullptr), PixHeight(0), SpaceWidth(0), LineSpacing(0), m_SymbolGap(0), m_Baseline(0)
{
}

const CTexture* CFont::GetTexture() const
{
    return Texture.Get();
}

void CFont::SetData(const FontData* data)
{
    // Only the pointer is kept, so the table must outlive its use here. Null resets the metrics to
    // their defaults.
    m_Data = data;
    const FontMetrics metrics = data ? data->GetMetrics() : FontMetrics();
    PixHeight = metrics.PixHeight;
    SpaceWidth = metrics.SpaceWidth;
    LineSpacing = metrics.LineSpacing;
    m_SymbolGap = metrics.SymbolGap;
    m_Baseline = metrics.Baseline;
    m_Padding = metrics.Padding;
}

int CFont::GetStringWidth(const std::wstring& text) const
{
    // Summed in float, as the layout's callers expect, then truncated.
    float sum = 0.0f;
    uint16_t previous = 0;
    for (wchar_t c : text)
    {
        const uint16_t code = static_cast<uint16_t>(c);
        // With advances 10 and 8, a gap of 1 and kerning of -2 on the second character, the sum is
        // 11 + 7 = 18.
        if (const FontGlyph* glyph = FindGlyph(code))
            sum += static_cast<float>(static_cast<long long>(GetKerning(*glyph, previous)) + glyph->Advance +
                                      m_SymbolGap);
        previous = code;
    }
    return misc::SaturateToInt(sum);
}
} // namespace graphics
} // namespace bw
