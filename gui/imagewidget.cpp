/*
 * Fits an image into the widget's rectangle and draws it there. A new size, image or stretch type
 * ends in UpdateImageRect, which picks the rule and rewrites the image's rectangle; DoDraw then
 * only draws the result. The fitting methods take the image's size from its current rectangle and
 * the available space from the widget.
 */
#include "gui/imagewidget.h"

#include "core/settings.h"

namespace bw
{
namespace gui
{
using misc::Rect;
using misc::Vector;

CImageWidget::CImageWidget(const String<char, 88>& texture, const Identifier& id, unsigned layer,
                           int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(texture), m_StretchType(StretchMaximum)
{
    Init();
}

CImageWidget::CImageWidget(const graphics::CImage& image, const Identifier& id, unsigned layer,
                           int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(image), m_StretchType(StretchMaximum)
{
    Init();
}

CImageWidget::~CImageWidget() = default;

// Shared by the constructors, which must have set m_Image and m_StretchType first: the widget
// takes its size from the image and the fit depends on the type.
void CImageWidget::Init()
{
    SetFlags(FlagDisabled);
    CBaseWidget::SetSize(m_Image.GetRect().Width, m_Image.GetRect().Height);
    UpdateImageRect();
}

void CImageWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    UpdateImageRect();
}

Vector<float> CImageWidget::GetPreferredSize() const
{
    // Unstretched, the image itself sets the wanted size; with the other types the base class
    // decides.
    if (m_StretchType == StretchNo)
        return Vector<float>(m_Image.GetRect().Width, m_Image.GetRect().Height);
    return CWidget::GetPreferredSize();
}

void CImageWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    m_Image.SetTexture(String<char, 88>(element.GetValue("image").c_str()), true);
    const Vector<float>& size = GetSize();
    const Rect<float>& rect = m_Image.GetRect();
    SetSize(size.X != 0 ? size.X : rect.Width, size.Y != 0 ? size.Y : rect.Height);
}

void CImageWidget::DoDraw(graphics::CRenderer* renderer)
{
    m_Image.Draw(renderer);
    CWidget::DoDraw(renderer);
}

void CImageWidget::SetImage(const String<char, 88>& texture)
{
    m_Image.SetTexture(texture, true);
    UpdateImageRect();
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_Image = image;
    UpdateImageRect();
}

void CImageWidget::SetStretchType(StretchType type)
{
    m_StretchType = type;
    UpdateImageRect();
}

void CImageWidget::UpdateImageRect()
{
    const Vector<float>& size = GetSize();
    const Rect<float>& rect = m_Image.GetRect();
    switch (m_StretchType)
    {
    case StretchProportional:
        FitProportional();
        break;
    case StretchOnlyDecrease:
        // Being too large on one axis is enough to shrink: an image of 50 by 120 in a widget of
        // 100 by 100 is scaled, while one of 50 by 80 is only centred.
        if (rect.Width > size.X || rect.Height > size.Y)
            FitProportional();
        else
            CentreAtCurrentSize();
        break;
    case StretchNo:
        CentreAtCurrentSize();
        break;
    default:
        m_Image.SetRect(Rect<float>(0, 0, size.X, size.Y));
        break;
    }
}

void CImageWidget::CentreAtCurrentSize()
{
    const Vector<float>& size = GetSize();
    const float iw = m_Image.GetRect().Width, ih = m_Image.GetRect().Height;
    // An image larger than the widget gets a negative offset and sticks out evenly: 140 wide in
    // 100 starts at x = -20.
    m_Image.SetRect(Rect<float>((size.X - iw) * 0.5f, (size.Y - ih) * 0.5f, iw, ih));
}

void CImageWidget::FitProportional()
{
    const Vector<float>& size = GetSize();
    const float iw = m_Image.GetRect().Width, ih = m_Image.GetRect().Height;
    // Guards the divisions below; an image with an empty side has no ratio to keep.
    if (iw == 0 || ih == 0)
    {
        CentreAtCurrentSize();
        return;
    }
    const float kx = size.X / iw, ky = size.Y / ih;
    // The smaller factor makes both sides fit. An image of 50 by 50 in 200 by 100 has factors 4
    // and 2, so it becomes 100 by 100 at x = 50, y = 0.
    const float k = kx <= ky ? kx : ky;
    m_Image.SetRect(Rect<float>((size.X - iw * k) * 0.5f, (size.Y - ih * k) * 0.5f, iw * k, ih * k));
}
} // namespace gui
} // namespace bw
