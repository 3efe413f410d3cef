/*
 * Lays text out in a box, grows the box to the text and draws the result scaled to the object's
 * contour. Load, SetText and SetTextW lead to FitToText, which measures the shown text and hands
 * the new box to SetBound; that stretches the contour and the key points by the change of size.
 * Box and contour are separate sizes: m_Box is what the text renderer sees, and Draw bridges the
 * two with a matrix.
 */
#include "anim/textobject.h"

#include <algorithm>
#include <cmath>

#include "anim/colormodulate.h"
#include "anim/location.h"
#include "core/stringtable.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/textrender.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// Extents up to about this size count as none, since they serve as divisors.
const float kTiny = 0.001f;
// Box coordinates handed to the text renderer stay within this.
const float kMaxCoordinate = 1e9f;

// The one text renderer that measures every text object.
graphics::CTextRender& MeasuringText()
{
    static graphics::CTextRender render;
    return render;
}

// Keeps the conversion to int within its range, outside of which it is undefined. NaN comes out as
// the upper bound, because the comparison inside std::min fails.
float Bounded(float v)
{
    return std::max(-kMaxCoordinate, std::min(kMaxCoordinate, v));
}

Rect<int> Rounded(const Rect<float>& r)
{
    auto round = [](float v) { return int(std::round(Bounded(v))); };
    return Rect<int>(round(r.X), round(r.Y), round(r.Width), round(r.Height));
}

Rect<int> Truncated(const Rect<float>& r)
{
    return Rect<int>(int(Bounded(r.X)), int(Bounded(r.Y)), int(Bounded(r.Width)), int(Bounded(r.Height)));
}

// The diagonal between opposite corners; the extents keep their sign.
Vector<float> ContourSize(const Poly4& contour)
{
    return contour.Points[2] - contour.Points[0];
}
} // namespace

const char* const CTextObject::TypeName = "text";

CTextObject::CTextObject() : m_Additive(false), m_FlipFlags(0), m_Flags(DefaultFlags), m_Margins{5, 5, 5, 5}
{
}

// The low six bits move up by 5: DefaultFlags 0x1492 gives 0x12, shifted 0x240, and its bit 0x1000
// adds the renderer's word wrap flag.
unsigned CTextObject::GetTextFlags() const
{
    return ((m_Flags & 0x3F) << 5) | ((m_Flags & TextWordWrap) ? graphics::TextFlagWordWrap : 0u);
}

void CTextObject::ResetPoly()
{
    const Vector<float> size = ContourSize(m_Location.Contour);
    // A direction of no extent has nothing to stretch.
    const float kx = std::fabs(size.X) > kTiny ? m_Box.Width / size.X : 1.0f;
    const float ky = std::fabs(size.Y) > kTiny ? m_Box.Height / size.Y : 1.0f;
    ScaleLocation(m_Location, kx, ky, m_Flags);
}

void CTextObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    // An unknown font id leaves the font as it was.
    if (graphics::CFont* font = core::CFontManager::Instance()->GetItem(record.FontId().c_str()))
        m_Font = font;
    // Set ahead of SetBound, which passes the flags to ScaleLocation.
    m_Flags = record.TextFlags();
    SetBound(record.Bounds(), true);
    m_Background = core::CTextureManager::Instance()->GetItem(record.BackgroundId().c_str());
    m_BackgroundColor = record.BackgroundColor();
    record.Insets(m_Margins);
    CClipObject::Load(record, paths);
    // Comes last, because fitting measures with the font, flags and box set above and may stretch
    // the location and key points.
    SetText(record.Text().c_str());
}

void CTextObject::SetText(const std::string& text)
{
    m_SourceText = text;
    m_ShownText = CStringTable::Instance()->FormatByStringsID(text);
    FitToText();
}

void CTextObject::SetTextW(const std::wstring& text)
{
    // Cleared so that GetSourceText does not return a text that is no longer shown.
    m_SourceText.clear();
    m_ShownText = CStringTable::Instance()->FormatByStringsID(text);
    FitToText();
}

void CTextObject::SetBound(const Rect<float>& box, bool stretch)
{
    // The old box is the divisor, so from a box of no size there is no ratio, and just m_Box
    // changes.
    if (stretch && std::fabs(m_Box.Width) > kTiny && std::fabs(m_Box.Height) > kTiny)
    {
        const float kx = box.Width / m_Box.Width, ky = box.Height / m_Box.Height;
        ScaleLocation(m_Location, kx, ky, m_Flags);
        // The animation keeps its proportions: every key point stretches too.
        for (KeyPoint& key : OwnKeyPoints())
        {
            Location shape(key.Poly);
            shape.Pos = key.Pos;
            shape.Angle = key.Angle;
            ScaleLocation(shape, kx, ky, m_Flags);
            key.Pos = shape.Pos;
            key.Poly = shape.Contour;
            key.Angle = shape.Angle;
        }
    }
    m_Box = box;
}

// The box grows but does not shrink: a box of 100 by 20 with unwrapped text of 130 by 18 becomes
// 130 by 20. Wrapped text keeps the width and can raise the height alone.
void CTextObject::FitToText()
{
    if (!Font())
        return;
    const Rect<int> box = Rounded(m_Box);
    const unsigned flags = GetTextFlags();
    const unsigned length = static_cast<unsigned>(m_ShownText.size());
    float width = m_Box.Width, height = m_Box.Height;
    if (!(m_Flags & TextWordWrap))
    {
        Vector<int> size;
        if (length && MeasuringText().CalcTextSize(Font(), m_ShownText.c_str(), &box, flags, length, &size))
        {
            width = std::max(float(size.X), width);
            height = std::max(float(size.Y), height);
        }
    }
    else
    {
        // The bottom of the last character, the box's own Y included.
        Rect<int> last(box.X, box.Y, 0, 0);
        // The test also guards length - 1, which would wrap round to a huge index for an empty
        // text.
        if (length)
            MeasuringText().CalcCharPos(Font(), m_ShownText.c_str(), &box, flags, length, length - 1, &last);
        height = std::max(float(last.Y + last.Height), height);
    }
    SetBound(Rect<float>(0, 0, width, height), true);
}

void CTextObject::Draw(graphics::CRenderer* renderer) const
{
    // A box of no size gives no scale to draw it with.
    if (!IsVisible() || std::fabs(m_Box.Width) < kTiny || std::fabs(m_Box.Height) < kTiny)
        return;
    renderer->PushMatrix();
    if (m_Additive)
    {
        renderer->PushBlendMode();
        renderer->SetBlendMode(graphics::BlendAdditive);
    }
    const Poly4& c = m_Location.Contour;
    const Vector<float> size = ContourSize(c);
    // The factors stand in the order in which they act: box units to contour size, flips, shift to
    // the contour's corner, turn, then position. The turn is therefore about m_Location.Pos.
    FloatMatrix m = MatrixScale(size.X / m_Box.Width, size.Y / m_Box.Height);
    // Mirroring puts the text at -size.X to 0; the translation brings it back to 0 to size.X.
    if (m_FlipFlags & FlipHorizontal)
        m *= MatrixScale(-1, 1) * MatrixTranslation(size.X, 0);
    if (m_FlipFlags & FlipVertical)
        m *= MatrixScale(1, -1) * MatrixTranslation(0, size.Y);
    m *= MatrixTranslation(c.Points[0].X, c.Points[0].Y) * MatrixRotation(m_Location.Angle) *
         MatrixTranslation(m_Location.Pos.X, m_Location.Pos.Y);
    renderer->ApplyMatrix(m);
    if (const graphics::CTexture* background = m_Background.Get())
    {
        renderer->PushColor();
        renderer->SetColor(ModulateColor(renderer->GetColor(), m_BackgroundColor));
        // The background reaches outward past the box: with margins of 5 a box of 100 by 20 gets
        // one of 110 by 30.
        const float left = m_Margins[0], top = m_Margins[1], right = m_Margins[2], bottom = m_Margins[3];
        renderer->RenderTextureBox(background,
                                   Rect<float>(m_Box.X - left, m_Box.Y - top, m_Box.Width + left + right,
                                               m_Box.Height + top + bottom),
                                   background->GetSurfaceRect(), graphics::Color());
        renderer->PopColor();
    }
    if (Font())
    {
        const graphics::Color none(0, 0, 0, 0);
        renderer->RenderText(Font(), m_ShownText, Truncated(m_Box), GetTextFlags(), 0, m_Color, none, m_Color,
                             none, -1, -1);
    }
    if (m_Additive)
        renderer->PopBlendMode();
    renderer->PopMatrix();
}
} // namespace anim
} // namespace misc
} // namespace bw
