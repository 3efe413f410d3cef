/*
 * Shows a fraction by narrowing a clipped child widget while its image keeps the rectangle of the
 * full bar, so the picture is cut off rather than squeezed. New images, a new value and a new size
 * all end in LayOutProgress, which derives the progress child from the current size and value.
 */
#include "gui/progressbarwidget.h"

#include "core/settings.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
const float NoSize = 0.001f;

void SetBoxImage(CImageWidget& widget, const graphics::CImage& image)
{
    widget.SetImage(image);
    widget.GetImage().SetFlags(graphics::CImage::FlagBoxImage);
}
} // namespace

CProgressBarWidget::CProgressBarWidget(const String<char, 88>& id, unsigned layer, int broadcastMask)
    : CWidget(Identifier(id.c_str()), layer, broadcastMask), m_Frame(new CImageWidget()),
      m_Progress(new CImageWidget()), m_Value(0)
{
    AddWidget(m_Frame);
    AddWidget(m_Progress);
    // Clipping hides the part of the full-width image that reaches past the narrowed widget.
    m_Progress->SetFlags(m_Progress->GetFlags() | FlagClipDraw);
}

CProgressBarWidget::~CProgressBarWidget() = default;

void CProgressBarWidget::SetImages(const graphics::CImage& frame, const graphics::CImage& progress)
{
    SetBoxImage(*m_Frame, frame);
    SetBoxImage(*m_Progress, progress);
    LayOutProgress();
}

void CProgressBarWidget::SetValue(float value)
{
    m_Value = std::min(1.0f, std::max(0.0f, value));
    LayOutProgress();
}

void CProgressBarWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    m_Frame->SetSize(width, height);
    LayOutProgress();
}

void CProgressBarWidget::LayOutProgress()
{
    const Vector<float>& size = GetSize();
    // At value 0.25 a bar of 200 by 20 gets a child 50 wide, while the image rectangle stays 200
    // wide.
    m_Progress->SetSize(size.X * m_Value, size.Y);
    m_Progress->GetImage().SetRect(misc::Rect<float>(0, 0, size.X, size.Y));
}

void CProgressBarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The images come first because the progress texture supplies the fallback size below.
    SetImages(graphics::CImage(String<char, 88>(element.GetValue("frame").c_str())),
              graphics::CImage(String<char, 88>(element.GetValue("progress").c_str())));
    CWidget::Load(element, templates);
    const Vector<int> texture = m_Progress->GetImage().GetTextureSize();
    Vector<float> size = GetSize();
    // Each dimension still near 0 after the base load is taken from the texture on its own.
    if (std::fabs(size.X) < NoSize)
        size.X = float(texture.X);
    if (std::fabs(size.Y) < NoSize)
        size.Y = float(texture.Y);
    SetSize(size.X, size.Y);
}
} // namespace gui
} // namespace bw
