// The clip object of record type 5: a box of text, optionally on a
// nine-patch background, placed, turned, coloured and animated like any clip
// object. Its text goes through the string table ("$<id>" markers). When the
// text needs more room the box grows, and the shape and every key point's
// shape stretch with it about the edges the flags name.
#pragma once

#include <string>

#include "anim/clipobject.h"
#include "core/liveobject.h"

namespace bw
{
namespace graphics
{
class CFont;
class CTexture;
} // namespace graphics

namespace misc
{
namespace anim
{
class CTextObject : public CClipObject
{
public:
    // Text-object flags: alignment (bits 0x01..0x20, as the text renderer's
    // shifted by 5), the edges kept on resizing (ScaleAnchors), word wrap.
    enum Flags : uint32_t
    {
        TextWordWrap = 0x1000,
        DefaultFlags = 0x1492 // wrapped, centred, resized about the centre
    };
    // What GetType returns for every text object: the same pointer.
    static const char* const TypeName;

    CTextObject();
    CTextObject(const CTextObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_Location.Pos; }
    void DoSetPos(const Vector<float>& pos) override { m_Location.Pos = pos; }
    // The contour, relative to the position and not turned.
    Poly4 GetPoly() const override { return m_Location.Contour; }
    void SetPoly(const Poly4& poly) override { m_Location.Contour = poly; }
    // The contour stretched to the box's size.
    void ResetPoly() override;
    float GetAngle() const override { return m_Location.Angle; }
    void SetAngle(float angle) override { m_Location.Angle = angle; }
    Location GetLocation() const override { return m_Location; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
    bool IsAdditiveBlend() const override { return m_Additive; }
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    void Load(const ClipObjectBase& record, const LoadPathHelper& paths) override;
    const char* GetType() const override { return TypeName; }
    CClipObject* Clone() const override { return new CTextObject(*this); }

    // The text as given, shown through the string table; the box grows to it.
    void SetText(const std::string& text);
    // A wide text shown through the string table; the given text is not kept.
    void SetTextW(const std::wstring& text);
    // The box; with stretch, the shape and the key points' shapes stretch
    // by the change of size (from a box of some size only).
    void SetBound(const Rect<float>& box, bool stretch);
    // Grows the box to the shown text (nothing without a font).
    void FitToText();

    const std::string& GetSourceText() const { return m_SourceText; }
    const std::wstring& GetShownText() const { return m_ShownText; }
    const Rect<float>& GetBound() const { return m_Box; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    const graphics::CFont* GetFont() const { return m_Font.Get(); }
    // The flags of the text renderer.
    unsigned GetTextFlags() const;

private:
    Location m_Location;
    graphics::Color m_Color;
    bool m_Additive;
    int m_FlipFlags;
    const graphics::CFont* Font() const { return m_Font.Get(); }
    // Font and background belong to their managers: checked handles.
    CLiveRef<const graphics::CFont> m_Font;
    std::string m_SourceText;
    std::wstring m_ShownText;
    uint32_t m_Flags;
    Rect<float> m_Box;
    float m_Margins[4]; // left, top, right, bottom
    CLiveRef<const graphics::CTexture> m_Background;
    graphics::Color m_BackgroundColor;
};
} // namespace anim
} // namespace misc
} // namespace bw
