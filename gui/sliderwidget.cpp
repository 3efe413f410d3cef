/*
 * Keeps a value from 0 to 1 and shows it as the position of a thumb along a horizontal bar. Travel
 * is the distance the thumb's left edge can cover; PlaceThumb uses it to turn the value into an
 * offset, and SetValueFromX to turn a pointer position into a value. A press on the thumb starts a
 * drag that lasts until the release, while a press on the bar sets the value once.
 */
#include "gui/sliderwidget.h"

#include "core/settings.h"
#include "gui/attributes.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
void AddImageFlags(CImageWidget& widget, int flags)
{
    widget.GetImage().SetFlags(widget.GetImage().GetFlags() | flags);
}
} // namespace

CSliderWidget::CSliderWidget() : CSliderWidget(graphics::CImage(), graphics::CImage(), Identifier(), 0, 0) {}

CSliderWidget::CSliderWidget(const graphics::CImage& bar, const graphics::CImage& thumb, const Identifier& id,
                             unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Value(0),
      m_Thumb(new CImageWidget(thumb, Identifier(), 0, 0)), m_Bar(new CImageWidget(bar, Identifier(), 0, 0)),
      m_Dragging(false)
{
    m_Bar->SetAnchors(AnchorAll);
    // The height must be set before CentreParts, which centres both images on it.
    CBaseWidget::SetSize(float(bar.GetTextureSize().X), GetPreferredSize().Y);
    CentreParts();
    AddWidget(m_Bar);
    AddWidget(m_Thumb);
    PlaceThumb();
}

CSliderWidget::~CSliderWidget() = default;

// Moves the thumb back to X 0, so PlaceThumb has to run afterwards. In a widget 20 high, a thumb
// 12 high gets Y offset 4.
void CSliderWidget::CentreParts()
{
    m_Thumb->SetAnchors(AnchorLeft | AnchorTop);
    AddImageFlags(*m_Thumb, graphics::CImage::FlagIntDest);
    m_Thumb->SetOffset(0, (GetSize().Y - m_Thumb->GetSize().Y) * 0.5f);
    AddImageFlags(*m_Bar, graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Bar->SetOffset(0, (GetSize().Y - m_Bar->GetSize().Y) * 0.5f);
}

// A width of 200 with insets of 5 on each side and a thumb of 20 leaves 170. The result is
// negative when the thumb does not fit.
float CSliderWidget::Travel() const
{
    const misc::Insets<float>& in = GetInsets();
    return GetSize().X - in.Left - in.Right - m_Thumb->GetSize().X;
}

void CSliderWidget::PlaceThumb()
{
    m_Thumb->SetOffset(Travel() * m_Value + GetInsets().Left, m_Thumb->GetOffset().Y);
}

// Aims the thumb's centre at x: with travel 170, left inset 5 and a thumb 20 wide, x 100 gives 85
// / 170 = 0.5.
void CSliderWidget::SetValueFromX(float x)
{
    const float travel = Travel();
    // Ordering the bounds keeps the clamp valid for negative travel too; p then has the same sign
    // as travel.
    const float lo = std::min(0.0f, travel), hi = std::max(0.0f, travel);
    const float p = std::min(hi, std::max(lo, x - GetInsets().Left - m_Thumb->GetSize().X * 0.5f));
    // Zero travel would divide by 0, so the value becomes 0.
    m_Value = travel == 0 ? 0 : std::min(1.0f, std::max(0.0f, p / travel));
    PlaceThumb();
    OnValueChanged();
}

void CSliderWidget::SetValue(float value, bool notify)
{
    m_Value = std::min(1.0f, std::max(0.0f, value));
    PlaceThumb();
    if (notify)
        OnValueChanged();
}

void CSliderWidget::OnValueChanged()
{
    SendAction("value_changed");
}

// The requested height is ignored in favour of the taller texture. The value stays, and the thumb
// moves to match the new width.
void CSliderWidget::SetSize(float width, float)
{
    CBaseWidget::SetSize(width, GetPreferredSize().Y);
    PlaceThumb();
}

Vector<float> CSliderWidget::GetPreferredSize() const
{
    const Vector<int> bar = m_Bar->GetImage().GetTextureSize(), thumb = m_Thumb->GetImage().GetTextureSize();
    return Vector<float>(float(bar.X), float(std::max(bar.Y, thumb.Y)));
}

bool CSliderWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    CWidget::OnMouseDown(point, button, modifiers, broadcast);
    const Vector<float> at(point);
    const Vector<float>& thumbAt = m_Thumb->GetOffset();
    const Vector<float>& thumbSize = m_Thumb->GetSize();
    // The thumb is tested before the bar it lies over, so grabbing it does not change the value by
    // itself.
    if (at.X >= thumbAt.X && at.X < thumbAt.X + thumbSize.X && at.Y >= thumbAt.Y &&
        at.Y < thumbAt.Y + thumbSize.Y)
    {
        m_Dragging = true;
        PlayGuiSound(m_Sound);
        return true;
    }
    const float barY = m_Bar->GetOffset().Y;
    if (at.X >= 0 && at.X < GetSize().X && at.Y >= barY && at.Y < barY + m_Bar->GetSize().Y)
    {
        // Dragging is not started here, so later moves leave the value alone.
        SetValueFromX(at.X);
        PlayGuiSound(m_Sound);
        return true;
    }
    return false;
}

bool CSliderWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnMouseMove(point, modifiers, broadcast);
    if (!m_Dragging)
        return false;
    SetValueFromX(float(point.X));
    return true;
}

bool CSliderWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    CWidget::OnMouseUp(point, button, modifiers, broadcast);
    if (!m_Dragging)
        return false;
    // The release position is applied as a last update, with its own notification.
    SetValueFromX(float(point.X));
    PlayGuiSound(m_Sound);
    m_Dragging = false;
    return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "slider_template", element);
    m_Sound = SoundName(look.GetValue("sound").c_str());
    // Insets take part in Travel, so they are read before the value places the thumb.
    SetInsets(ReadInsets(look.GetNamedChild("insets")));
    // The old parts are removed while the members still point to them.
    RemoveWidget(m_Bar);
    RemoveWidget(m_Thumb);
    RemoveDeadWidgets();
    m_Bar.reset(new CImageWidget(String<char, 88>(look.GetValue("slider_image").c_str())));
    m_Bar->SetAnchors(AnchorAll);
    const Vector<int> barSize = m_Bar->GetImage().GetTextureSize();
    SetSize(float(barSize.X), float(barSize.Y));
    m_Thumb.reset(new CImageWidget(String<char, 88>(look.GetValue("thumb_image").c_str())));
    CentreParts();
    AddWidget(m_Bar);
    AddWidget(m_Thumb);
    float value = 0;
    ReadFloatAttribute(element, "value", value);
    // Puts the thumb in place after CentreParts and notifies the parent during loading; a missing
    // value counts as 0.
    SetValue(value, true);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
