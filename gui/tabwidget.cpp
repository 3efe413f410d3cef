/*
 * Builds tab buttons and content panels from settings and keeps one panel shown at a time. Load
 * drops the old parts, lays the buttons out in a row or column, gives the panels a common size and
 * stretches the back image behind them before it selects the first panel or the one named in the
 * settings. Later a press on a tab arrives through OnChildAction and ends in SelectPanel. Button
 * and content share an index in m_Panels, and m_Selected is such an index or -1 when nothing is
 * selected.
 */
#include "gui/tabwidget.h"

#include "core/settings.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "gui/attributes.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
// The back image lies under the contents, and tab buttons start at layer 3, above both.
const unsigned kBackLayer = 1;
const unsigned kContentLayer = 2;

// A present value replaces the current one; an empty one gives 0.
void ReadKept(const core::CSettingsGroup& look, const char* name, float& value)
{
    if (!look.IsValue(name))
        return;
    value = 0;
    ReadFloatAttribute(look, name, value);
}
} // namespace

CTabWidget::CTabWidget() : CTabWidget(Identifier(), 0, 0) {}

CTabWidget::CTabWidget(const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Selected(-1), m_TabOffsetLeft(0), m_TabOffsetRight(0),
      m_TabOffsetBottom(0), m_AlignmentLeft(false)
{
}

CTabWidget::~CTabWidget() = default;

CWidget* CTabWidget::GetPanelContent(int index) const
{
    return IsPanel(index) ? m_Panels[size_t(index)].second.get() : nullptr;
}

// Compares in order, so the first panel wins if two share an id; null means no match.
CWidget* CTabWidget::GetPanelContent(const String<char, 88>& id) const
{
    for (const Panel& panel : m_Panels)
        if (String<char, 88>(panel.second->GetId().c_str()) == id)
            return panel.second.get();
    return nullptr;
}

// Does nothing for an index out of range or for the panel already shown. The new panel is turned
// on before the old one is turned off, and m_Selected keeps the old index until then. The
// notification comes last, when the state is complete and the references into m_Panels are no
// longer used.
void CTabWidget::SelectPanel(int index)
{
    if (!IsPanel(index) || index == m_Selected)
        return;
    const Panel& shown = m_Panels[size_t(index)];
    shown.second->RemFlags(FlagHidden | FlagDisabled);
    // The tab of the shown panel takes no presses while it is selected.
    shown.first->DisableButton(true);
    shown.first->SetLayer(LayerAlwaysOnTop);
    if (IsPanel(m_Selected))
    {
        const Panel& old = m_Panels[size_t(m_Selected)];
        old.second->AddFlags(FlagHidden | FlagDisabled);
        old.first->DisableButton(false);
        // Back to its place in the strip, the same layer Load gave it.
        old.first->SetLayer(ButtonLayer(size_t(m_Selected)));
    }
    m_Selected = index;
    OnPanelSelected();
}

void CTabWidget::OnPanelSelected()
{
    SendAction("panel_selected");
}

// Only presses from the tab buttons count; one sent by another child matches no entry and changes
// nothing.
void CTabWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (!misc::EqualsIgnoringCase(action, "pressed"))
        return;
    for (size_t i = 0; i < m_Panels.size(); ++i)
        if (sender && m_Panels[i].first.get() == sender)
            SelectPanel(int(i));
}

// The last panel can stand for the others because FitPanels gives all contents one size. A content
// of 300 by 200 with a button of 80 by 25 gives 300 by 225 for tabs on top and 380 by 200 for tabs
// at the left.
Vector<float> CTabWidget::GetPreferredSize() const
{
    if (m_Panels.empty())
        return Vector<float>(0, 0);
    const Vector<float>& content = m_Panels.back().second->GetSize();
    const Vector<float>& button = m_Panels.back().first->GetSize();
    return m_AlignmentLeft ? Vector<float>(content.X + button.X, content.Y)
                           : Vector<float>(content.X, content.Y + button.Y);
}

// Finds one size that holds the tab strip, the back image and the largest content. With tabs
// ending at 240, a right offset of 10, a back image 200 wide and contents up to 180, the width is
// 250. It needs m_BackImage and its size from before Load stretches it.
void CTabWidget::FitPanels()
{
    if (m_Panels.empty())
        return;
    const CButtonWidget& last = *m_Panels.back().first;
    const Vector<float>& back = m_BackImage->GetSize();
    float width = 0, height = 0;
    if (m_AlignmentLeft)
    {
        width = back.X - m_TabOffsetBottom;
        height = std::max(last.GetOffset().Y + last.GetSize().Y + m_TabOffsetRight, back.Y);
    }
    else
    {
        width = std::max(last.GetOffset().X + last.GetSize().X + m_TabOffsetRight, back.X);
        height = back.Y - m_TabOffsetBottom;
    }
    // The maximum is known only after all contents are laid out, hence a second loop to apply it.
    for (const Panel& panel : m_Panels)
    {
        panel.second->UpdateLayout();
        width = std::max(width, panel.second->GetSize().X);
        height = std::max(height, panel.second->GetSize().Y);
    }
    for (const Panel& panel : m_Panels)
    {
        panel.second->SetSize(width, height);
        panel.second->UpdateLayoutOffsets();
    }
}

// Takes the widgets out of the parent before letting go of the pointers. Resetting m_Selected
// matters for the next Load: with a leftover 0, SelectPanel(0) would return at once and leave the
// new panel hidden.
void CTabWidget::RemoveParts()
{
    for (const Panel& panel : m_Panels)
    {
        RemoveWidget(panel.first);
        RemoveWidget(panel.second);
    }
    if (m_BackImage)
        RemoveWidget(m_BackImage);
    RemoveDeadWidgets();
    m_Panels.clear();
    m_BackImage.reset();
    m_Selected = -1;
}

void CTabWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "tab_template", element);
    const misc::Insets<float> tabInsets = ReadInsets(look.GetNamedChild("tab_insets"));
    ReadKept(look, "tab_offset_left", m_TabOffsetLeft);
    ReadKept(look, "tab_offset_right", m_TabOffsetRight);
    ReadKept(look, "tab_offset_bottom", m_TabOffsetBottom);
    float tabSpace = 0;
    ReadFloatAttribute(look, "tab_space", tabSpace);
    if (look.IsValue("alignment_left"))
        m_AlignmentLeft = look.GetValue("alignment_left") == "true";
    RemoveParts();

    std::vector<const core::CSettingsGroup*> tabs;
    const core::CSettingsGroup& group = element.GetChild(Identifier("tabs"));
    for (const core::CSettingsGroup* tab = group.GetFirstChildRef(); tab; tab = tab->GetNextSiblingRef())
        if (std::strcmp(tab->GetId().c_str(), "tab") == 0)
            tabs.push_back(tab);
    // Layers fall from left to right or top to bottom, so an earlier tab overlaps the next. Three
    // tabs get 5, 4 and 3, the values ButtonLayer works out again later.
    unsigned layer = unsigned(tabs.size()) + 2;
    for (const core::CSettingsGroup* tab : tabs)
    {
        ButtonWidgetPtr button(new CButtonWidget(graphics::CImage(), LabelWidgetPtr(), Identifier(), 0, 0));
        button->Load(look, templates);
        button->SetAnchors(AnchorLeft | AnchorTop);
        button->SetText(misc::AnsiToWide(tab->GetValue("caption")));
        // Asked for after the caption is set, since the text takes part in the size.
        const Vector<float> preferred = button->GetPreferredSize();
        button->SetSize(preferred.X, preferred.Y);
        if (m_Panels.empty())
            button->SetOffset(m_AlignmentLeft ? 0 : m_TabOffsetLeft, m_AlignmentLeft ? m_TabOffsetLeft : 0);
        else
        {
            // Tabs overlap by tabSpace: if the previous one ends at 90 and the space is 6, this
            // one starts at 84.
            const CButtonWidget& previous = *m_Panels.back().first;
            const Vector<float> end = previous.GetOffset() + previous.GetSize();
            if (m_AlignmentLeft)
                button->SetOffset(0, end.Y - tabSpace);
            else
                button->SetOffset(end.X - tabSpace, 0);
        }
        WidgetPtr content(new CWidget(Identifier(), 0, 0));
        content->Load(*tab, templates);
        content->SetInsets(tabInsets);
        content->SetOffset(m_AlignmentLeft ? button->GetSize().X : 0,
                           m_AlignmentLeft ? 0 : button->GetSize().Y);
        content->SetLayer(kContentLayer);
        button->SetLayer(layer--);
        m_Panels.push_back(Panel(button, content));
    }
    // Buttons in a left strip all take the width of the widest, and the contents move over to
    // start where the buttons end.
    if (m_AlignmentLeft)
    {
        float widest = 0;
        for (const Panel& panel : m_Panels)
            widest = std::max(widest, panel.first->GetSize().X);
        for (const Panel& panel : m_Panels)
        {
            panel.first->SetSize(widest, panel.first->GetSize().Y);
            panel.second->SetOffset(widest, 0);
        }
    }
    if (!m_Panels.empty())
    {
        m_BackImage.reset(new CImageWidget(String<char, 88>(look.GetValue("back_image").c_str())));
        for (const Panel& panel : m_Panels)
        {
            panel.second->SetAnchors(AnchorAll);
            AddWidget(panel.first);
        }
        // Sizes are settled before the back image and contents become children, so resizing the
        // widget cannot stretch them through their anchors.
        FitPanels();
        const Vector<float> preferred = GetPreferredSize();
        SetSize(preferred.X, preferred.Y);
        m_BackImage->SetLayer(kBackLayer);
        graphics::CImage& image = m_BackImage->GetImage();
        image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
        m_BackImage->SetAnchors(AnchorAll);
        const Vector<float>& last = m_Panels.back().second->GetOffset();
        const Vector<float>& size = GetSize();
        // The back image reaches under the tabs by m_TabOffsetBottom. For tabs on top, contents at
        // 25, an offset of 4 and a height of 225, it starts at 21 and is 204 high, ending at the
        // lower edge.
        if (m_AlignmentLeft)
        {
            m_BackImage->SetOffset(last.X - m_TabOffsetBottom, 0);
            m_BackImage->SetSize(size.X - last.X + m_TabOffsetBottom, size.Y);
        }
        else
        {
            m_BackImage->SetOffset(0, last.Y - m_TabOffsetBottom);
            m_BackImage->SetSize(size.X, size.Y - last.Y + m_TabOffsetBottom);
        }
        AddWidget(m_BackImage);
        // All contents start hidden and disabled; SelectPanel then turns one on.
        for (const Panel& panel : m_Panels)
        {
            panel.second->AddFlags(FlagHidden | FlagDisabled);
            AddWidget(panel.second);
        }
        // Without the attribute the first panel is shown. An index out of range selects none, and
        // a valid one sends "panel_selected" already during loading.
        int selected = 0;
        ReadIntAttribute(element, "selected", selected);
        SelectPanel(selected);
    }
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
