/*
 * Loads captioned checkboxes from settings, places them in columns and sizes itself around them. A
 * press goes from OnMouseDown to Check, which clears the buttons, checks one and reports the
 * change. The order of the button list is both the index that GetChecked and Check use and the
 * order in which the columns are filled.
 */
#include "gui/radiobuttongroupwidget.h"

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
const float kColumnGap = 10;
const float kCheckTime = 5;
} // namespace

CRadioButtonGroupWidget::CRadioButtonGroupWidget()
    : CRadioButtonGroupWidget(std::wstring(), std::wstring(), nullptr, Identifier(), 0, 0)
{
}

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const std::wstring&, const std::wstring&,
                                                 misc::CLiveRef<const graphics::CFont>, const Identifier& id,
                                                 unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Columns(1)
{
}

CRadioButtonGroupWidget::~CRadioButtonGroupWidget() = default;

// The far right and bottom edges of the placed buttons, so the offsets must be set first; 0 by 0
// without buttons.
Vector<float> CRadioButtonGroupWidget::GetPreferredSize() const
{
    Vector<float> size(0, 0);
    for (const CheckboxWidgetPtr& button : m_Buttons)
    {
        size.X = std::max(size.X, button->GetOffset().X + button->GetSize().X);
        size.Y = std::max(size.Y, button->GetOffset().Y + button->GetSize().Y);
    }
    return size;
}

// Goes straight to CBaseWidget, so the CWidget level is bypassed.
void CRadioButtonGroupWidget::OnChildAction(const char* action, CWidget* sender)
{
    CBaseWidget::OnChildAction(action, sender);
}

int CRadioButtonGroupWidget::GetChecked() const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i]->GetCheckState() == CCheckboxWidget::Checked)
            return int(i);
    return -1;
}

void CRadioButtonGroupWidget::UncheckAll()
{
    for (const CheckboxWidgetPtr& button : m_Buttons)
        button->Check(false, true);
}

// An index outside the list, such as -1, leaves the group with nothing checked and sends no
// "change_checked".
void CRadioButtonGroupWidget::Check(int index)
{
    UncheckAll();
    if (index < 0 || size_t(index) >= m_Buttons.size())
        return;
    m_Buttons[size_t(index)]->Check(true, true);
    OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked()
{
    SendAction("change_checked");
}

bool CRadioButtonGroupWidget::OnMouseDown(const Vector<int>& point, MouseButtons, int, bool)
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        const CheckboxWidgetPtr& button = m_Buttons[i];
        // The checked button is passed over, so pressing it again neither clears it nor repeats
        // the notification.
        if (button->GetCheckState() == CCheckboxWidget::Checked ||
            !button->GetPoly().IsContains(Vector<float>(point)))
            continue;
        Check(int(i));
        return true;
    }
    return false;
}

void CRadioButtonGroupWidget::LayoutButtons()
{
    const unsigned count = unsigned(m_Buttons.size());
    // Rounds up: 7 buttons in 3 columns give 3 per column, filled as 3, 3 and 1. With 4 buttons in
    // 3 columns it gives 2, so only two columns are used.
    const unsigned perColumn = count / m_Columns + (count % m_Columns != 0 ? 1 : 0);
    float x = 0, y = 0, columnWidth = 0;
    unsigned inColumn = 0;
    for (const CheckboxWidgetPtr& button : m_Buttons)
    {
        if (inColumn == perColumn)
        {
            inColumn = 0;
            y = 0;
            // The next column starts past the widest button of the one just finished.
            x += columnWidth + kColumnGap;
            columnWidth = 0;
        }
        button->SetOffset(x, y);
        columnWidth = std::max(columnWidth, button->GetSize().X);
        y += button->GetSize().Y;
        ++inColumn;
    }
    const Vector<float> size = GetPreferredSize();
    SetSize(size.X, size.Y);
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    m_Columns = 1;
    ReadUnsignedAttribute(element, "columns_count", m_Columns);
    // LayoutButtons divides by the column count, so 0 becomes 1.
    if (m_Columns == 0)
        m_Columns = 1;
    // Buttons of an earlier load leave the widget before the list that names them is cleared.
    for (const CheckboxWidgetPtr& button : m_Buttons)
        RemoveWidget(button);
    RemoveDeadWidgets();
    m_Buttons.clear();
    const core::CSettingsGroup& buttons = element.GetChild(Identifier("buttons"));
    for (const core::CSettingsGroup* child = buttons.GetFirstChildRef(); child;
         child = child->GetNextSiblingRef())
    {
        CheckboxWidgetPtr button(new CCheckboxWidget());
        // Each button loads from the group's own element; the child entry supplies only its
        // caption.
        button->Load(element, templates);
        button->SetText(child->GetValueAs<std::wstring>("caption"));
        button->SetCheckTime(kCheckTime);
        AddWidget(button);
        m_Buttons.push_back(button);
    }
    UncheckAll();
    LayoutButtons();
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
