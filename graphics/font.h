// A loaded bitmap font: the glyph table of its file, its declaration's name
// and colour, the texture that holds its glyph cells and the line metrics.
#pragma once

#include "core/color.h"
#include "core/idpool.h"
#include "core/liveobject.h"
#include "graphics/fontdata.h"

#include <string>

namespace bw
{
namespace graphics
{
class CTexture;

class CFont : public misc::CLiveObject
{
public:
    // No data, an empty name, opaque white, no texture, zero metrics.
    CFont();

    // The width of the text as one line: advances, kerning and the symbol gap
    // of every character the font has; characters without a glyph add
    // nothing but still count as the previous character for kerning.
    int GetStringWidth(const std::wstring& text) const;

    // The table's header fields copied into the font.
    void SetData(const FontData* data);
    const FontData* GetData() const { return m_Data; }
    const FontGlyph* FindGlyph(uint16_t code) const { return m_Data ? m_Data->FindGlyph(code) : nullptr; }
    int GetKerning(const FontGlyph& glyph, uint16_t previous) const
    {
        return m_Data ? m_Data->GetKerning(glyph, previous) : 0;
    }

    const Identifier& GetName() const { return m_Name; }
    void SetName(const Identifier& name) { m_Name = name; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    const CTexture* GetTexture() const;
    void SetTexture(misc::CLiveRef<const CTexture> texture) { Texture = texture; }
    int GetSymbolGap() const { return m_SymbolGap; }
    int GetBaseline() const { return m_Baseline; }
    const misc::Insets<int>& GetPadding() const { return m_Padding; }

private:
    const FontData* m_Data;
    Identifier m_Name;
    Color m_Color;

public:
    // Readable from scripts. The texture belongs to the texture manager (or
    // whoever made it): a checked handle, so a font never draws from a
    // texture that is gone.
    misc::CLiveRef<const CTexture> Texture;
    int PixHeight;
    int SpaceWidth;
    int LineSpacing;

private:
    int m_SymbolGap;
    int m_Baseline;
    misc::Insets<int> m_Padding;
};
} // namespace graphics
} // namespace bw
