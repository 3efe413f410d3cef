/*
 * Builds a drop-down field out of a label, a button, a background image and a list. The list holds
 * the lines and the selection, so it exists from construction on, while the other three are made
 * in Load and may be null before it. The list counts as closed while it is both hidden and
 * disabled, and the height of the whole widget follows from that state. Mouse presses and the
 * actions of the button and the list open or close it; a choice in the list also refreshes the
 * label and is passed on to the parent.
 */
#include "gui/comboboxwidget.h"

#include "core/settings.h"
#include "core/textutils.h"
#include "gui/attributes.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
const int kLeftRightTop = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop;
const int kRightTop = CWidget::AnchorRight | CWidget::AnchorTop;
const int kOnOff = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

bool Contains(const WidgetPtr& part, const Vector<float>& point)
{
    return part && part->GetPoly().IsContains(point);
}
} // namespace

CComboBoxWidget::CComboBoxWidget() : CComboBoxWidget(Identifier(), 0, 0) {}

CComboBoxWidget::CComboBoxWidget(const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseDown),
      m_List(new CListWidget(graphics::CImage(), ScrollWidgetPtr(), nullptr, Identifier(), 0, 0))
{
}

CComboBoxWidget::~CComboBoxWidget() = default;

float CComboBoxWidget::ButtonHeight() const
{
    return m_Button ? m_Button->GetSize().Y : 0;
}

bool CComboBoxWidget::IsListOpen() const
{
    // Closed means that both flags are set; a list with just one of them still counts as open.
    return (m_List->GetFlags() & kOnOff) != kOnOff;
}

void CComboBoxWidget::CloseList()
{
    // The flags come first, because SetSize asks IsListOpen() for the height.
    m_List->AddFlags(kOnOff);
    SetSize(GetSize().X, ButtonHeight());
}

void CComboBoxWidget::ShowSelectedText()
{
    if (m_Label)
        m_Label->SetText(GetSelectedLine() < 0 ? std::wstring() : GetLine(unsigned(GetSelectedLine())));
}

void CComboBoxWidget::ClearLines()
{
    m_List->ClearLines();
    if (m_Label)
        m_Label->SetText(std::wstring());
    OnLineSelected();
}

void CComboBoxWidget::SelectLine(int index, bool notify)
{
    m_List->SelectLine(index, notify);
    // With notify, closing and the label are left to OnChildAction, which handles the list's
    // "line_selected"; without it they are done here.
    if (notify)
        return;
    CloseList();
    ShowSelectedText();
}

void CComboBoxWidget::ShowList(bool show)
{
    if (!show)
    {
        CloseList();
        return;
    }
    m_List->RemFlags(kOnOff);
    SetSize(GetSize().X, ButtonHeight() + m_List->GetSize().Y);
    m_List->SetOffset(0, ButtonHeight());
    SendAction("list_showed");
}

void CComboBoxWidget::OnLineSelected()
{
    SendAction("line_selected");
}

// The height argument is ignored: with a button 20 high and a list 100 high the widget is 20 high
// when closed and 120 when open.
void CComboBoxWidget::SetSize(float width, float)
{
    CBaseWidget::SetSize(width, ButtonHeight() + (IsListOpen() ? m_List->GetSize().Y : 0));
}

Vector<float> CComboBoxWidget::GetPreferredSize() const
{
    // The scroll bar's width is left out of the field. Lines of 150 with a bar of 16 give 134;
    // with a smaller label and background and a button of 20 the result is 154.
    float width = m_List->GetPreferredSize().X - m_List->GetScrollWidth();
    if (m_Label)
        width = std::max(width, m_Label->GetPreferredSize().X);
    if (m_BackImage)
        width = std::max(width, float(m_BackImage->GetImage().GetTextureSize().X));
    const Vector<float> button = m_Button ? m_Button->GetPreferredSize() : Vector<float>(0, 0);
    return Vector<float>(width + button.X, button.Y);
}

void CComboBoxWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (!sender)
        return;
    if (sender == m_List.get() && misc::EqualsIgnoringCase(action, "line_selected"))
    {
        // The parent is told last, so it finds the list closed and the label up to date.
        CloseList();
        ShowSelectedText();
        OnLineSelected();
    }
    else if (sender == m_Button.get() && misc::EqualsIgnoringCase(action, "pressed"))
        ShowList(!IsListOpen());
}

bool CComboBoxWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                  bool broadcast)
{
    // Remembered before the children see the press. If the flags differ afterwards and the press
    // was on the list, a line was chosen and the select sound plays; the button is excluded
    // because it changes the same flags.
    const int listFlags = m_List->GetFlags();
    bool taken = CBaseWidget::OnMouseDown(point, button, modifiers, false);
    const Vector<float> at(point);
    if (!broadcast)
    {
        if (Contains(m_Label, at))
        {
            if (IsListOpen())
                CloseList();
            else
            {
                PlayGuiSound(m_OpenSound);
                ShowList(true);
            }
            taken = true;
        }
        else if (m_List->GetFlags() != listFlags && Contains(m_List, at) && !Contains(m_Button, at))
            PlayGuiSound(m_SelectSound);
    }
    // A press outside all three parts closes the list. This also runs for broadcast presses, which
    // the constructor asks for with BroadcastOnMouseDown.
    if (Contains(m_Label, at) || Contains(m_List, at) || Contains(m_Button, at))
        return taken;
    CloseList();
    return taken;
}

void CComboBoxWidget::DoDraw(graphics::CRenderer* renderer)
{
    CBaseWidget::DoDraw(renderer);
}

void CComboBoxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "combobox_template", element);
    m_OpenSound = SoundName(look.GetValue("sound_on_open").c_str());
    m_SelectSound = SoundName(look.GetValue("sound_on_select").c_str());
    // The old parts are taken out before their pointers are replaced, so a second Load does not
    // leave them in the tree.
    for (const WidgetPtr& part :
         {WidgetPtr(m_BackImage), WidgetPtr(m_Label), WidgetPtr(m_Button), WidgetPtr(m_List)})
        if (part)
            RemoveWidget(part);
    RemoveDeadWidgets();

    m_Button.reset(new CButtonWidget(graphics::CImage(), LabelWidgetPtr(), Identifier(), 0, 0));
    m_Button->Load(look, templates);
    m_Label.reset(new CLabelWidget());
    m_Label->Load(look, templates);
    m_Label->SetInsets(ReadInsets(look.GetNamedChild("label_insets")));
    m_BackImage.reset(new CImageWidget(String<char, 88>(look.GetValue("back_image").c_str())));
    graphics::CImage& back = m_BackImage->GetImage();
    back.SetFlags(back.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_List.reset(new CListWidget(graphics::CImage(), ScrollWidgetPtr(), nullptr, Identifier(), 0,
                                 BroadcastOnMouseWheel));
    m_List->Load(look, templates);
    int listHeight = 0;
    ReadIntAttribute(element, "list_height", listHeight);
    m_List->SetListHeight(listHeight);
    // Closed before the layout below, since SetSize would otherwise add the list's height.
    m_List->AddFlags(kOnOff);
    m_Label->SetColor(m_List->GetListColors(CListWidget::ListColorTextNormal));
    m_List->AddLinesOf(element);

    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    const float fieldWidth = GetSize().X - m_Button->GetSize().X;
    m_Label->SetSize(fieldWidth, GetSize().Y);
    m_Label->SetAnchors(kLeftRightTop);
    m_BackImage->SetSize(m_Label->GetSize().X, GetSize().Y);
    m_BackImage->SetAnchors(kLeftRightTop);
    m_Button->SetAnchors(kRightTop);
    m_Button->SetOffset(m_Label->GetSize().X, 0);
    m_List->SetSize(m_List->GetScrollWidth() + fieldWidth, m_List->GetPreferredSize().Y);
    m_List->SetAnchors(kLeftRightTop);
    for (const WidgetPtr& part :
         {WidgetPtr(m_BackImage), WidgetPtr(m_Label), WidgetPtr(m_Button), WidgetPtr(m_List)})
        AddWidget(part);
    int selected = 0;
    ReadIntAttribute(element, "selected", selected);
    m_List->SelectLine(selected, true);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
