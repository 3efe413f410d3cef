/*
 * Runs a push button whose looks are image widgets cut side by side from one texture. The mouse
 * handlers move m_State and pick a pair of looks through SetStates; a timer then counts down
 * towards the second look of the pair or up towards the first, and DoUpdate turns its time into
 * image opacity and caption colour. Moves and releases also arrive as broadcasts, which is how the
 * button learns that the pointer left it or was let go elsewhere. Load depends on its order:
 * images and caption come before the size, and colours before SetStates.
 */
#include "gui/buttonwidget.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "graphics/alphamask.h"
#include "graphics/surface.h"
#include "gui/attributes.h"
#include "gui/cursor.h"
#include "gui/widgettimer.h"
#include "gui/window.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using misc::Rect;
using misc::Vector;

namespace
{
// Equal to neither StateNormal nor StateDisabled, so DisableButton cannot take it for the state it
// is asked to set.
const int NoState = 4;
// Indexed by the States values, so the order has to follow that enum.
const char* const LabelColorNames[CButtonWidget::StateCount] = {"color_normal", "color_over", "color_pressed",
                                                                "color_disabled"};

// The size of one look: a quarter of the width, the full height. Whole-number division drops the
// remainder, so a 258 by 40 texture gives 64 by 40.
Vector<float> QuarterOfTexture(const graphics::CImage& image)
{
    const Vector<int> size = image.GetTextureSize();
    return Vector<float>(float(size.X / 4), float(size.Y));
}
} // namespace

CButtonWidget::CButtonWidget() : CButtonWidget(graphics::CImage(), LabelWidgetPtr(), Identifier(), 0, 0) {}

// Moves and releases are added to whatever mask the caller gives, because hover and press tracking
// rely on them. The size is the larger of caption and look on each axis: a 100 by 20 label with a
// 64 by 32 look gives 100 by 32.
CButtonWidget::CButtonWidget(const graphics::CImage& image, const LabelWidgetPtr& label, const Identifier& id,
                             unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_State(StateNormal),
      m_Label(label), m_FadeTime(0), m_FadeTimer(NewWidgetTimer()), m_FromState(StateNormal),
      m_ToState(StateOver), m_TileStepX(0), m_TileStepY(0), m_UseAlpha(false)
{
    Vector<float> size = label ? label->GetSize() : Vector<float>(0, 0);
    if (SetStateImages(image))
    {
        const Vector<float> quarter = QuarterOfTexture(image);
        size = Vector<float>(std::max(size.X, quarter.X), std::max(size.Y, quarter.Y));
    }
    AddWidget(m_Label);
    SetSize(size.X, size.Y);
    SetStates(StateNormal, StateOver);
}

CButtonWidget::~CButtonWidget()
{
    // The timer is a raw pointer obtained from NewWidgetTimer, so it has to be handed back here; a
    // pointer kept from GetFadeTimer must not be used after this.
    DestroyWidgetTimer(m_FadeTimer);
}

// Without a texture this returns false and leaves the present looks alone. New looks start hidden,
// so a caller has to follow up with SetStates or DisableButton to make one visible.
bool CButtonWidget::SetStateImages(const graphics::CImage& image)
{
    const graphics::CTexture* texture = image.GetTexture();
    if (!texture)
        return false;
    const graphics::CSurface* surface = texture->GetSurface();
    const float sw = surface ? float(surface->GetWidth()) : float(texture->GetWidth());
    const float sh = surface ? float(surface->GetHeight()) : float(texture->GetHeight());
    const graphics::UVRect uv = texture->GetSurfaceRect();
    // The strip may be only a part of a larger surface. With a surface 512 wide and u from 0.5 to
    // 1, a quarter is 256 / 4 = 64 and the looks start at x = 256, 320, 384 and 448.
    const int quarter = int((uv.u2 - uv.u1) * sw) / 4;
    Rect<int> source(int(sw * uv.u1), int(uv.v1 * sh), quarter, int((uv.v2 - uv.v1) * sh));
    for (int state = 0; state < StateCount; ++state)
    {
        if (m_StateImages[state])
            RemoveWidget(m_StateImages[state]);
        ImageWidgetPtr look(new CImageWidget(image, Identifier(), 0, 0));
        look->SetSize(GetSize().X, GetSize().Y);
        look->SetAnchors(AnchorAll);
        look->GetImage().SetSourceRect(source);
        look->GetImage().SetFlags(look->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                  graphics::CImage::FlagIntDest);
        look->AddFlags(FlagHidden);
        m_StateImages[state] = look;
        source.X += quarter;
    }
    // Added from the disabled look down to the normal one, so in the pairs normal/over and
    // over/pressed the first look is added after the second. DoUpdate fades that first look while
    // the second stays opaque.
    for (int state = StateCount; state-- > 0;)
        AddWidget(m_StateImages[state]);
    return true;
}

void CButtonWidget::ShowStates(int first, int second)
{
    for (int state = 0; state < StateCount; ++state)
    {
        if (!m_StateImages[state])
            continue;
        CImageWidget& look = *m_StateImages[state];
        Color color = look.GetColor();
        // An earlier fade may have left the look partly or wholly transparent, so opacity is
        // restored before the flags decide what shows.
        color.Alpha = 255;
        look.SetColor(color);
        if (state == first || state == second)
            look.RemFlags(FlagHidden);
        else
            look.AddFlags(FlagHidden);
    }
}

// Turns the timer towards the second look but keeps its time. A hover fade that has already
// reached 0 therefore shows the pressed look on the next update, with no new fade.
void CButtonWidget::SetStates(int from, int to)
{
    m_FromState = from;
    m_ToState = to;
    m_FadeTimer->SetK(-1);
    ShowStates(from, to);
    // The range check guards the array index; ShowStates only compares the numbers and needs none.
    if (m_Label && from >= 0 && from < StateCount)
        m_Label->SetColor(m_LabelColors[from]);
}

void CButtonWidget::DisableButton(bool disable)
{
    const States state = disable ? StateDisabled : StateNormal;
    // Only the very same state returns early, so enabling a button that is hovered or pressed puts
    // it back to StateNormal.
    if (state == m_State)
        return;
    m_State = state;
    if (!disable)
    {
        SetStates(StateNormal, StateOver);
        return;
    }
    // Equal ends make DoUpdate return early, so nothing fades while disabled and the caption
    // colour has to be set here.
    m_FromState = m_ToState = StateDisabled;
    ShowStates(StateDisabled, StateDisabled);
    if (m_Label)
        m_Label->SetColor(m_LabelColors[StateDisabled]);
}

void CButtonWidget::SetLabelColor(States state, const Color& color)
{
    if (state >= 0 && state < StateCount)
        m_LabelColors[state] = color;
}

void CButtonWidget::SetText(const std::wstring& text)
{
    if (m_Label)
        m_Label->SetText(text);
}

std::wstring CButtonWidget::GetText() const
{
    return m_Label ? m_Label->GetText() : std::wstring();
}

void CButtonWidget::OnButtonPressed()
{
    PlayGuiSound(m_PressSound);
    SendAction("pressed");
}

void CButtonWidget::DoUpdate()
{
    CWidget::DoUpdate();
    // SetStates takes any int and images may be missing, so both ends are checked before they are
    // used as indexes.
    if (m_FromState == m_ToState || m_FromState < 0 || m_FromState >= StateCount || m_ToState < 0 ||
        m_ToState >= StateCount || !m_StateImages[m_FromState] || !m_StateImages[m_ToState])
        return;
    Color alpha = m_StateImages[m_FromState]->GetColor();
    Color label = m_Label ? m_Label->GetColor() : Color();
    const Color& from = m_LabelColors[m_FromState];
    const Color& to = m_LabelColors[m_ToState];
    const bool towardTo = m_FadeTimer->GetK() < 0;
    // A fade time of 0 jumps straight to the end the timer points at and avoids the division
    // below.
    if (m_FadeTime == 0)
    {
        alpha.Alpha = towardTo ? 0 : 255;
        label = towardTo ? to : from;
    }
    else
    {
        // The clamped time is written back to the timer. Otherwise it would run on past the end,
        // and a reversed fade would first have to count back through the excess.
        const int time = std::min(misc::SaturateToInt(m_FadeTime), std::max(0, m_FadeTimer->GetTime()));
        m_FadeTimer->SetTime(time);
        const float e = time / m_FadeTime;
        alpha.Alpha = int16_t(misc::SaturateToInt(e * 255));
        alpha.Clamp();
        // e is the share of the first look. With a fade time of 200 and 40 left, e is 0.2: the
        // first look gets alpha 51, and a red going from 100 to 200 becomes 100 * 0.8 + 100 = 180.
        auto mix = [e](int16_t a, int16_t b) { return misc::SaturateToInt((b - a) * (1 - e) + a); };
        label = Color(mix(from.Red, to.Red), mix(from.Green, to.Green), mix(from.Blue, to.Blue),
                      mix(from.Alpha, to.Alpha));
        label.Clamp();
    }
    m_StateImages[m_FromState]->SetColor(alpha);
    Color other = m_StateImages[m_ToState]->GetColor();
    // The second look is either fully opaque or, once the first covers everything, fully
    // transparent; the gradual change comes from the first look alone.
    other.Alpha = alpha.Alpha == 255 ? 0 : 255;
    m_StateImages[m_ToState]->SetColor(other);
    if (m_Label)
        m_Label->SetColor(label);
}

bool CButtonWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnMouseMove(point, modifiers, broadcast);
    if (m_State == StateDisabled)
        return false;
    // A move sent directly counts as over without a test; only a broadcast one can lie outside.
    const bool over = !broadcast || IsPointInside(point);
    if (over)
    {
        CCursor::Instance()->SetCursor(CCursor::CursorHand);
        m_FadeTimer->SetK(-1);
        // Sound and "overed" come once per entry, and a held button keeps StatePressed when the
        // pointer moves over it.
        if (m_State != StateOver && m_State != StatePressed)
        {
            PlayGuiSound(m_OverSound);
            m_State = StateOver;
            SendAction("overed");
        }
        return true;
    }
    if (m_State == StateOver)
    {
        SendAction("lost_over");
        m_State = StateNormal;
    }
    // Counts back up to the first look of the pair: normal after a hover, or over while the button
    // is still held. Dragging off does not end StatePressed, and coming back turns the fade round
    // again.
    m_FadeTimer->SetK(1);
    return false;
}

bool CButtonWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    CWidget::OnMouseDown(point, button, modifiers, broadcast);
    if (m_State == StateDisabled || broadcast)
        return false;
    // Any mouse button presses; which one it was goes only to the base class.
    m_State = StatePressed;
    SetStates(StateOver, StatePressed);
    return true;
}

bool CButtonWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnDoubleClick(point, modifiers, broadcast);
    // The second click of a quick pair arrives as a double click, so it is treated as a press or
    // it would be lost.
    return OnMouseDown(point, LeftButton, modifiers, broadcast);
}

bool CButtonWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    CWidget::OnMouseUp(point, button, modifiers, broadcast);
    const bool inside = IsPointInside(point);
    if (m_State == StateDisabled)
    {
        if (inside)
            PlayGuiSound(m_DisabledPressSound);
        return false;
    }
    // A press counts only when it began on this button and ends inside it. Once m_State is changed
    // below, a further release finds no StatePressed and does not fire again.
    const bool wasPressed = m_State == StatePressed;
    if (wasPressed)
        SetStates(StateNormal, StateOver);
    // Settled before OnButtonPressed, so a handler that disables the button does not have its
    // state overwritten.
    m_State = inside ? StateOver : StateNormal;
    if (inside && wasPressed)
        OnButtonPressed();
    return !broadcast;
}

bool CButtonWidget::IsPointInside(const Vector<int>& point) const
{
    if (!CWidget::IsPointInside(point))
        return false;
    return !m_UseAlpha || IsOpaqueAt(point);
}

// The point mapped from the widget's size onto the normal look's pixels.
bool CButtonWidget::IsOpaqueAt(const Vector<int>& point) const
{
    // With the alpha test on and no normal look, no point hits the button.
    if (!m_StateImages[StateNormal])
        return false;
    const graphics::CImage& image = m_StateImages[StateNormal]->GetImage();
    const graphics::CTexture* texture = image.GetTexture();
    const Vector<float> look = QuarterOfTexture(image);
    const Vector<float>& size = GetSize();
    // On a button 200 wide with a look 64 wide, x = 100 maps to 100 * 64 / 200 = 32. A size of 0
    // keeps the point unscaled and avoids dividing by zero.
    const int x = size.X > 0 ? misc::SaturateToInt(point.X * look.X / size.X) : point.X;
    const int y = size.Y > 0 ? misc::SaturateToInt(point.Y * look.Y / size.Y) : point.Y;
    return graphics::IsTexturePixelOpaque(texture, x, y, image.GetTime());
}

Vector<float> CButtonWidget::GetPreferredSize() const
{
    Vector<float> size = m_Label ? m_Label->GetPreferredSize() : Vector<float>(0, 0);
    if (m_StateImages[StateNormal])
    {
        const Vector<float> quarter = QuarterOfTexture(m_StateImages[StateNormal]->GetImage());
        size = Vector<float>(std::max(size.X, quarter.X), std::max(size.Y, quarter.Y));
    }
    return size;
}

void CButtonWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // The steps are 0 until Load reads them, so the constructor's call keeps the size as asked.
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_StateImages[StateNormal])
        return;
    const Vector<float> rounded = TileStepSize(
        GetSize(), m_StateImages[StateNormal]->GetImage().GetTextureSize(), m_TileStepX, m_TileStepY);
    // Once: beyond 2^24 a float cannot hold every whole size, and rounding
    // again could move it for ever.
    if (rounded.X != GetSize().X || rounded.Y != GetSize().Y)
        CWidget::SetSize(rounded.X, rounded.Y);
}

void CButtonWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "button_template", element);
    // Read before the SetSize call below, which rounds to these steps.
    ReadIntAttribute(look, "tile_step_x", m_TileStepX);
    ReadIntAttribute(look, "tile_step_y", m_TileStepY);
    ReadFloatAttribute(look, "image_fade_time", m_FadeTime);
    m_PressSound = SoundName(look.GetValue("sound_on_press").c_str());
    m_OverSound = SoundName(look.GetValue("sound_on_over").c_str());
    m_DisabledPressSound = SoundName(look.GetValue("sound_on_disabled_press").c_str());
    SetStateImages(graphics::CImage(String<char, 88>(look.GetValue("image").c_str())));
    if (!look.GetValue("label_template").empty())
    {
        // Takes the old caption out of the tree, so loading again does not leave two.
        if (m_Label)
            RemoveWidget(m_Label);
        m_Label.reset(new CLabelWidget());
        m_Label->Load(look, templates);
        m_Label->SetAnchors(AnchorAll);
        m_Label->SetText(misc::AnsiToWide(element.GetValue("text")));
        m_Label->ResizeToFitText(true);
    }
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    if (m_Label)
    {
        // A newly made caption is not yet in the tree when the button is resized, so it gets the
        // final size by hand.
        m_Label->SetSize(GetSize().X, GetSize().Y);
        AddWidget(m_Label);
    }
    // Colours missing from the template keep their value. SetStates then puts the normal one on
    // the caption.
    for (int state = 0; state < StateCount; ++state)
        if (look.IsValue(LabelColorNames[state]))
            m_LabelColors[state] = look.GetValueAs<Color>(LabelColorNames[state]);
    SetStates(StateNormal, StateOver);
    m_FadeTimer->SetK(1);
    m_FadeTimer->SetTime(misc::SaturateToInt(m_FadeTime));
    // Forces DisableButton past its early return, whichever state the button was in before
    // loading.
    m_State = States(NoState);
    DisableButton(element.GetValue("disabled") == "true");
    ReadBoolAttribute(look, "use_alpha", m_UseAlpha);
    // Read after the template's value, so the element's own setting has the last word.
    ReadBoolAttribute(element, "use_alpha", m_UseAlpha);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
