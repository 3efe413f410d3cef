/*
 * Computes along and across the bar instead of in X and Y, so one set of formulas serves both
 * orientations. Value, maximum and page size are the shared state; their setters keep them in
 * range and call UpdateThumb, which derives the thumb's length and position from them. Mouse input
 * runs the other way: track presses, arrow releases, drags and wheel turns become a value for
 * SetValue, which also notifies the parent. The track has to be laid out before the thumb, which
 * is measured against it.
 */
#include "gui/scrollwidget.h"

#include "core/settings.h"
#include "gui/attributes.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
ButtonWidgetPtr NewArrow(const graphics::CImage& image)
{
    return ButtonWidgetPtr(new CButtonWidget(image, LabelWidgetPtr(), Identifier(), 0, 0));
}

graphics::CImage Texture(const core::CSettingsGroup& look, const char* name)
{
    return graphics::CImage(String<char, 88>(look.GetValue(name).c_str()));
}

// A null button counts as not pressed.
bool IsPressed(const ButtonWidgetPtr& button)
{
    return button && button->GetButtonState() == CButtonWidget::StatePressed;
}

// A number of the element: missing keeps the default, empty gives 0.
float ReadNumber(const core::CSettingsGroup& element, const char* name, float missing)
{
    float value = missing;
    if (element.IsValue(name))
    {
        value = 0;
        ReadFloatAttribute(element, name, value);
    }
    return value;
}
} // namespace

CScrollWidget::CScrollWidget()
    : CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(), graphics::CImage(), true,
                    Identifier(), 0, 0)
{
}

CScrollWidget::CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb,
                             const graphics::CImage& nearArrow, const graphics::CImage& farArrow,
                             bool vertical, const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Thumb(NewArrow(thumb)),
      m_Near(NewArrow(nearArrow)), m_Far(NewArrow(farArrow)),
      m_Track(new CImageWidget(track, Identifier(), 0, 0)), m_DragOffset(0), m_Value(0), m_MaxValue(1),
      m_PageSize(1), m_ButtonValue(1), m_WheelFactor(1), m_Vertical(vertical)
{
    // The bar is as long as both arrows plus the longer of thumb and track.
    const float along = Along(m_Near->GetSize()) +
                        std::max(Along(m_Thumb->GetSize()), Along(m_Track->GetSize())) +
                        Along(m_Far->GetSize());
    const float across =
        std::max({Across(m_Track->GetSize()), Across(m_Near->GetSize()), Across(m_Far->GetSize())});
    const Vector<float> size = Make(along, across);
    const Vector<float> kept = KeepThickness(size.X, size.Y);
    // The base SetSize is used because the override also updates the thumb, and the track has no
    // final length until LayOut.
    CWidget::SetSize(kept.X, kept.Y);
    LayOut();
    AddParts();
    UpdateThumb();
}

CScrollWidget::~CScrollWidget() = default;

Vector<float> CScrollWidget::Make(float along, float across) const
{
    return m_Vertical ? Vector<float>(across, along) : Vector<float>(along, across);
}

// Once the bar has a thickness, only its length can change: a vertical bar 16 wide asked for 40 by
// 300 becomes 16 by 300. Thickness 0 means it has not been sized yet, so both numbers are taken.
Vector<float> CScrollWidget::KeepThickness(float width, float height) const
{
    const float thickness = Across(GetSize());
    if (thickness == 0)
        return Vector<float>(width, height);
    return m_Vertical ? Vector<float>(thickness, height) : Vector<float>(width, thickness);
}

// With maximum 100 and page 30 the limit is 70, so 85 becomes 70 and -5 becomes 0. The setters
// keep the page no larger than the maximum, so the limit is not negative.
float CScrollWidget::Clamped(float value) const
{
    return std::min(Limit(), std::max(0.0f, value));
}

void CScrollWidget::AddParts()
{
    for (const WidgetPtr& part :
         {WidgetPtr(m_Track), WidgetPtr(m_Thumb), WidgetPtr(m_Near), WidgetPtr(m_Far)})
        AddWidget(part);
}

// Works on the parts the members point to now, so it has to run before Load replaces them.
void CScrollWidget::RemoveParts()
{
    for (const WidgetPtr& part :
         {WidgetPtr(m_Track), WidgetPtr(m_Thumb), WidgetPtr(m_Near), WidgetPtr(m_Far)})
        RemoveWidget(part);
    RemoveDeadWidgets();
}

// Puts the track between the arrows and centres the other parts across the bar. For a vertical bar
// 16 by 200 with arrows 20 and 30 long, the track runs from 20 to 170 and the far arrow starts at
// 170; an arrow 12 wide sits 2 in from the side.
void CScrollWidget::LayOut()
{
    const Vector<float>& size = GetSize();
    const float nearLength = Along(m_Near->GetSize()), farLength = Along(m_Far->GetSize());
    const float length = Along(size) - nearLength - farLength, thickness = Across(size);
    graphics::CImage& image = m_Track->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    // Anchored at both ends so that the track's length follows the bar; SetSize does not call
    // LayOut and only refreshes the thumb.
    m_Track->SetAnchors(m_Vertical ? AnchorTop | AnchorBottom : AnchorLeft | AnchorRight);
    const Vector<float> trackAt = Make(nearLength, 0), trackSize = Make(length, thickness);
    m_Track->SetOffset(trackAt.X, trackAt.Y);
    m_Track->SetSize(trackSize.X, trackSize.Y);
    const struct
    {
        const ButtonWidgetPtr& part;
        int anchor;
        float along;
    } parts[] = {{m_Thumb, m_Vertical ? AnchorTop : AnchorLeft, nearLength},
                 {m_Near, m_Vertical ? AnchorTop : AnchorLeft, 0},
                 {m_Far, m_Vertical ? AnchorBottom : AnchorRight, nearLength + length}};
    for (const auto& p : parts)
    {
        p.part->SetAnchors(p.anchor);
        const Vector<float> at = Make(p.along, (thickness - Across(p.part->GetSize())) * 0.5f);
        p.part->SetOffset(at.X, at.Y);
    }
}

// For a track 200 long at offset 20, maximum 100, page 25 and value 50, the thumb is 50 long and
// starts at 120. At the limit of 75 it starts at 170 and ends with the track at 220. The maximum
// is at least 1, so the divisions are defined.
void CScrollWidget::UpdateThumb()
{
    const float length = Along(m_Track->GetSize());
    const Vector<float> size = Make(std::ceil(m_PageSize / m_MaxValue * length), Across(m_Thumb->GetSize()));
    m_Thumb->SetSize(size.X, size.Y);
    const float along = m_Value / m_MaxValue * length + Along(m_Track->GetOffset());
    const Vector<float> at = m_Vertical ? Vector<float>(m_Thumb->GetOffset().X, along)
                                        : Vector<float>(along, m_Thumb->GetOffset().Y);
    m_Thumb->SetOffset(at.X, at.Y);
}

// Notifies on each call, even when clamping leaves the value as it was.
void CScrollWidget::SetValue(float value)
{
    m_Value = Clamped(value);
    UpdateThumb();
    OnValueChanged();
}

// Keeps the value's share of the maximum: 30 of 100 becomes 60 of 200, subject to the clamp below.
// The value may move here, but OnValueChanged is not called.
void CScrollWidget::SetMaxValue(float max)
{
    max = std::max(1.0f, max);
    m_Value *= max / m_MaxValue;
    m_MaxValue = max;
    // The page is cut before the value is clamped, since a page above the maximum would make the
    // limit negative.
    if (m_MaxValue < m_PageSize)
        m_PageSize = m_MaxValue;
    m_Value = Clamped(m_Value);
    UpdateThumb();
}

// A page equal to the maximum leaves a limit of 0, which forces the value to 0. This does not
// notify either.
void CScrollWidget::SetPageSize(float page)
{
    m_PageSize = std::min(m_MaxValue, std::max(1.0f, page));
    m_Value = Clamped(m_Value);
    UpdateThumb();
}

void CScrollWidget::OnValueChanged()
{
    SendAction("value_changed");
}

void CScrollWidget::SetSize(float width, float height)
{
    const Vector<float> kept = KeepThickness(width, height);
    CWidget::SetSize(kept.X, kept.Y);
    UpdateThumb();
}

Vector<float> CScrollWidget::GetPreferredSize() const
{
    // The texture size is used because LayOut stretches the track widget itself.
    const Vector<float> track(m_Track->GetImage().GetTextureSize());
    const Vector<float> nearSize = m_Near->GetPreferredSize(), farSize = m_Far->GetPreferredSize();
    const float along =
        std::max(Along(m_Thumb->GetPreferredSize()), Along(track)) + Along(nearSize) + Along(farSize);
    const float across = std::max({Across(track), Across(nearSize), Across(farSize)});
    return Make(along, across);
}

bool CScrollWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // Remembered so that only a fresh grab sets the drag offset, not a further press while the
    // thumb is held.
    const bool thumbWasPressed = IsPressed(m_Thumb);
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
    {
        if (!thumbWasPressed && IsPressed(m_Thumb))
        {
            PlayGuiSound(m_DragSound);
            // The distance from the thumb's start to the pointer: a press at 130 on a thumb at 120
            // stores 10. OnMouseMove subtracts it, so the thumb does not jump to the pointer.
            m_DragOffset = Along(Vector<float>(point)) - Along(m_Thumb->GetOffset());
        }
        return true;
    }
    if (!m_Track->GetPoly().IsContains(Vector<float>(point)))
        return false;
    PlayGuiSound(m_SetValueSound);
    // A track press that no child took moves one page towards the pointer: from 50 with page 25 to
    // 75 or 25.
    const bool beyond = Along(Vector<float>(point)) >= Along(m_Thumb->GetOffset());
    SetValue(beyond ? m_Value + m_PageSize : m_Value - m_PageSize);
    return true;
}

bool CScrollWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnMouseMove(point, modifiers, broadcast);
    if (!IsPressed(m_Thumb))
        return false;
    // The thumb's free distance stands for the whole range up to the limit. With track 200 at
    // offset 20, thumb 50, limit 75 and drag offset 10, a pointer at 110 gives 80 * 75 / 150 = 40.
    const float free = Along(m_Track->GetSize()) - Along(m_Thumb->GetSize());
    // A thumb that fills the track has nowhere to go, and dividing by its free distance would
    // fail.
    if (std::fabs(free) < 0.01f)
        return false;
    SetValue((Along(Vector<float>(point)) - m_DragOffset - Along(m_Track->GetOffset())) * Limit() / free);
    return true;
}

bool CScrollWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // Read before the base class handles the release, because comparing before and after shows
    // which part was let go.
    const bool nearWas = IsPressed(m_Near), farWas = IsPressed(m_Far), thumbWas = IsPressed(m_Thumb);
    if (!CWidget::OnMouseUp(point, button, modifiers, broadcast))
        return false;
    // Arrows step on release, not on press.
    if (nearWas && !IsPressed(m_Near))
    {
        PlayGuiSound(m_ButtonSound);
        SetValue(m_Value - m_ButtonValue);
    }
    else if (farWas && !IsPressed(m_Far))
    {
        PlayGuiSound(m_ButtonSound);
        SetValue(m_Value + m_ButtonValue);
    }
    else if (thumbWas && !IsPressed(m_Thumb))
        PlayGuiSound(m_DragSound);
    return true;
}

bool CScrollWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseWheel(point, steps, modifiers, broadcast))
        return true;
    // Positive steps lower the value: from 50, two steps with factor 5 give 40.
    SetValue(m_Value - steps * m_WheelFactor);
    return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    RemoveParts();
    const core::CSettingsGroup& look = FindTemplate(templates, "scroll_template", element);
    m_DragSound = SoundName(look.GetValue("sound_on_drag_and_drop").c_str());
    m_ButtonSound = SoundName(look.GetValue("sound_on_button_press").c_str());
    m_SetValueSound = SoundName(look.GetValue("sound_on_set_value").c_str());
    // The orientation must be known before anything is measured, because Along, Across and Make
    // depend on it.
    ReadBoolAttribute(look, "vertical", m_Vertical);
    m_Thumb = NewArrow(Texture(look, "thumb_image"));
    m_Track.reset(new CImageWidget(String<char, 88>(look.GetValue("back_image").c_str())));
    m_Near = NewArrow(Texture(look, "top_image"));
    m_Far = NewArrow(Texture(look, "bottom_image"));
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    LayOut();
    AddParts();
    // The order matters: the page is limited by the maximum and the value by both. Setting value
    // 80 while the maximum and page were still 1 would clamp it to 0.
    SetMaxValue(std::max(1.0f, ReadNumber(element, "max_value", 1)));
    SetPageSize(ReadNumber(element, "page_size", 1));
    SetValue(ReadNumber(element, "value", 0));
    m_WheelFactor = ReadNumber(element, "mouse_wheel_k", 1);
    m_ButtonValue = ReadNumber(element, "button_value", 1);
    CWidget::Load(element, templates);
}

bool WheelToScroll(const ScrollWidgetPtr& scroll, const Vector<int>& point, int steps, int modifiers,
                   bool broadcast)
{
    if (!scroll)
        return false;
    // The bar's own answer is ignored; having a bar is enough to count the turn as handled.
    scroll->OnMouseWheel(point, steps, modifiers, broadcast);
    return true;
}
} // namespace gui
} // namespace bw
