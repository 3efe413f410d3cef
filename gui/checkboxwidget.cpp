/*
 * Runs a check box built from a caption, a box, a check mark and grey versions of the last two for
 * the unspecified state. A click or a load ends in Check, which stores the state, picks the
 * visible images and tells the parent. With a check time set, Check only turns the timer's
 * direction and DoUpdate makes the mark's opacity follow the timer; with none, the mark is shown
 * or hidden at once. LayOut places the parts from their sizes and has to run again whenever the
 * text or the images change.
 */
#include "gui/checkboxwidget.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "graphics/fontmanager.h"
#include "gui/attributes.h"
#include "gui/widgettimer.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
ImageWidgetPtr NewPart(const graphics::CImage& image)
{
    return ImageWidgetPtr(new CImageWidget(image, Identifier(), 0, 0));
}

ImageWidgetPtr NewPart(const std::string& texture)
{
    return ImageWidgetPtr(new CImageWidget(String<char, 88>(texture.c_str())));
}

// The grey parts are null until Load creates them, so a null part is skipped here, as it is in
// SizeOf and Place.
void Show(const ImageWidgetPtr& part, bool show)
{
    if (!part)
        return;
    if (show)
        part->RemFlags(CBaseWidget::FlagHidden);
    else
        part->AddFlags(CBaseWidget::FlagHidden);
}

Vector<float> SizeOf(const ImageWidgetPtr& part)
{
    return part ? part->GetSize() : Vector<float>(0, 0);
}

void Place(const ImageWidgetPtr& part, const Vector<float>& at)
{
    if (part)
        part->SetOffset(at.X, at.Y);
}

LabelWidgetPtr NewCaption(misc::CLiveRef<const graphics::CFont> font, const std::wstring& text)
{
    LabelWidgetPtr label(new CLabelWidget(font, text, Identifier(), 0, 0));
    label->SetJustifications(CLabelWidget::JustifyLeft, CLabelWidget::JustifyCenterV);
    return label;
}
} // namespace

CCheckboxWidget::CCheckboxWidget()
    : CCheckboxWidget(graphics::CImage(), graphics::CImage(), {}, std::wstring(), Identifier(), 0, 0)
{
}

CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check,
                                 misc::CLiveRef<const graphics::CFont> font, const std::wstring& text,
                                 const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove), m_Over(0), m_CheckState(Unchecked),
      m_Box(NewPart(box)), m_Check(NewPart(check)), m_Label(new CLabelWidget(font, text, Identifier(), 0, 0)),
      m_TextLocation(TextRight), m_Indent(0), m_CheckTimer(NewWidgetTimer()), m_CheckTime(0)
{
    // The timer rests paused and pointing towards unchecked, as there is no check time yet; Load
    // lets it run once the template gives one.
    m_CheckTimer->SetK(-1);
    m_CheckTimer->Pause(true);
    LayOut();
    AddParts();
    // Inside a constructor the virtual OnCheckChanged resolves to this class's own version, so an
    // override in a derived class does not see this call.
    Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget()
{
    // The timer came from NewWidgetTimer as a raw pointer and has to be given back here.
    DestroyWidgetTimer(m_CheckTimer);
}

void CCheckboxWidget::AddParts()
{
    for (const WidgetPtr& part : {WidgetPtr(m_Label), WidgetPtr(m_Box), WidgetPtr(m_Check),
                                  WidgetPtr(m_GreyCheck), WidgetPtr(m_GreyBox)})
        AddWidget(part);
}

void CCheckboxWidget::ShowGrey(bool grey)
{
    Show(m_Check, !grey);
    Show(m_Box, !grey);
    Show(m_GreyCheck, grey);
    Show(m_GreyBox, grey);
}

// Notifies whenever asked to, even if the state stays the same.
void CCheckboxWidget::Check(bool checked, bool notify)
{
    // Has to come first: it makes the mark visible, and the branch without a check time may then
    // hide it again. With a check time the mark stays unhidden and only its opacity changes.
    ShowGrey(false);
    if (m_CheckTime != 0)
    {
        m_CheckTimer->SetK(checked ? 1 : -1);
        // The grey mark was showing, so the normal one starts fully opaque: it stays so when
        // checked and fades out from there when not. This reads the old state, so it must precede
        // the assignment below.
        if (m_CheckState == Unspecified)
            m_CheckTimer->SetTime(m_CheckTime);
    }
    else
        Show(m_Check, checked);
    // Stored before the notification, so a listener that asks for the state gets the new one.
    m_CheckState = checked ? Checked : Unchecked;
    if (notify)
        OnCheckChanged();
}

void CCheckboxWidget::SetUnspecifiedState()
{
    m_CheckState = Unspecified;
    if (m_CheckTime != 0)
    {
        m_CheckTimer->SetK(-1);
        // Leaves the hidden normal mark at zero opacity; Check sets the time anew when it leaves
        // this state.
        m_CheckTimer->SetTime(0);
    }
    ShowGrey(true);
}

void CCheckboxWidget::SetText(const std::wstring& text)
{
    m_Label->SetText(text);
    LayOut();
}

void CCheckboxWidget::OnCheckChanged()
{
    SendAction("check_changed");
}

// With a 20 by 20 box, a 12 by 12 mark, a caption 60 wide and an indent of 5, text on the left
// puts the box at x = 65 and the mark at 69, 4. Text on the right puts the caption at 25 and the
// mark at 4, 4. The whole is 85 by 20 either way.
void CCheckboxWidget::LayOut()
{
    const Vector<float> box = SizeOf(m_Box), check = SizeOf(m_Check);
    m_Label->SetSize(m_Label->GetPreferredSize().X, box.Y);
    const float labelWidth = m_Label->GetSize().X;
    Vector<float> boxAt(0, 0);
    if (m_TextLocation == TextLeft)
    {
        m_Label->SetOffset(0, 0);
        boxAt = Vector<float>(labelWidth + m_Indent, 0);
    }
    else
        m_Label->SetOffset(box.X + m_Indent, 0);
    Place(m_Box, boxAt);
    const Vector<float> checkAt((box.X - check.X) * 0.5f + boxAt.X, (box.Y - check.Y) * 0.5f + boxAt.Y);
    Place(m_Check, checkAt);
    // The grey images take positions worked out from the normal ones, so they line up only if
    // their sizes match.
    Place(m_GreyBox, boxAt);
    Place(m_GreyCheck, checkAt);
    SetSize(box.X + labelWidth + m_Indent, box.Y);
}

void CCheckboxWidget::DoUpdate()
{
    CWidget::DoUpdate();
    if (m_CheckTime == 0)
        return;
    // Held between 0 and the check time and written back, so the timer cannot run past an end and
    // delay the next change. With a check time of 500, a time of 300 gives alpha 0.6 * 255 = 153.
    const int time = std::min(m_CheckTime, std::max(0, m_CheckTimer->GetTime()));
    m_CheckTimer->SetTime(time);
    Color color = m_Check->GetColor();
    color.Alpha = int16_t(misc::SaturateToInt(float(time) / float(m_CheckTime) * 255));
    color.Clamp();
    m_Check->SetColor(color);
}

bool CCheckboxWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnMouseMove(point, modifiers, broadcast);
    const Vector<float>& size = GetSize();
    const bool inside = point.X >= 0 && point.Y >= 0 && point.X < misc::SaturateToInt(size.X) &&
                        point.Y < misc::SaturateToInt(size.Y);
    // Only a broadcast move can count as outside; a direct one is over the widget by definition.
    if (broadcast && !inside)
    {
        if (m_Over == 1)
            SendAction("lost_over");
        m_Over = 0;
        return false;
    }
    // m_Over lets "overed" out once per entry rather than on each move.
    if (m_Over != 1)
    {
        m_Over = 1;
        SendAction("overed");
    }
    return true;
}

bool CCheckboxWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                  bool broadcast)
{
    CWidget::OnMouseDown(point, button, modifiers, broadcast);
    if (broadcast)
        return false;
    // Both unchecked and unspecified turn into checked; only checked turns into unchecked.
    Check(m_CheckState != Checked, true);
    PlayGuiSound(m_CheckSound);
    // Asks for the state after Check, so the sound fits even if a "check_changed" handler changed
    // it again.
    PlayGuiSound(IsChecked() ? m_CheckedSound : m_UncheckedSound);
    return true;
}

// Takes the box from its texture rather than from its widget size, and the caption at its current
// width.
Vector<float> CCheckboxWidget::GetPreferredSize() const
{
    if (!m_Box)
        return Vector<float>(0, 0);
    const Vector<int> box = m_Box->GetImage().GetTextureSize();
    return Vector<float>(box.X + m_Label->GetSize().X, float(box.Y));
}

void CCheckboxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The old parts leave the tree before the members are overwritten; afterwards nothing here
    // could find them to remove.
    for (const WidgetPtr& part : {WidgetPtr(m_Label), WidgetPtr(m_Box), WidgetPtr(m_Check),
                                  WidgetPtr(m_GreyCheck), WidgetPtr(m_GreyBox)})
        if (part)
            RemoveWidget(part);
    RemoveDeadWidgets();
    const core::CSettingsGroup& look = FindTemplate(templates, "checkbox_template", element);
    m_Box = NewPart(look.GetValue("box_image"));
    m_Check = NewPart(look.GetValue("check_image"));
    m_GreyBox = NewPart(look.GetValue("gray_box_image"));
    m_GreyCheck = NewPart(look.GetValue("gray_check_image"));
    if (!look.GetValue("indent").empty())
        ReadFloatAttribute(look, "indent", m_Indent);
    m_CheckSound = SoundName(look.GetValue("sound_on_check").c_str());
    m_CheckedSound = SoundName(look.GetValue("sound_on_check_true").c_str());
    m_UncheckedSound = SoundName(look.GetValue("sound_on_check_false").c_str());
    m_Label = NewCaption(core::CFontManager::Instance()->GetItem(look.GetValue("font").c_str()),
                         misc::AnsiToWide(element.GetValue("text")));
    // Any other value keeps the side already set.
    const std::string& location = look.GetValue("text_loc");
    if (location == "left")
        m_TextLocation = TextLeft;
    else if (location == "right")
        m_TextLocation = TextRight;
    LayOut();
    // Has to be known before Check below, which chooses between fading and switching at once by
    // it.
    if (look.IsValue("check_time"))
    {
        float time = 0;
        ReadFloatAttribute(look, "check_time", time);
        m_CheckTime = misc::SaturateToInt(time);
    }
    if (m_CheckTime != 0 && m_CheckTimer->IsPaused())
        m_CheckTimer->Pause(false);
    AddParts();
    // Also hides the grey images just created, and sends "check_changed" on every load.
    Check(element.GetValue("checked") == "true", true);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
