// Checkboxes of which at most one is checked, laid out in columns. The group
// takes the presses itself and tells its parent "change_checked"; the
// buttons' own actions stop at the group.
#pragma once

#include "gui/checkboxwidget.h"

#include <vector>

namespace bw
{
namespace gui
{
class CRadioButtonGroupWidget : public CWidget
{
public:
    CRadioButtonGroupWidget();
    CRadioButtonGroupWidget(const std::wstring& text, const std::wstring& checkedText,
                            misc::CLiveRef<const graphics::CFont> font, const Identifier& id, unsigned layer,
                            int broadcastMask);
    ~CRadioButtonGroupWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

    int GetChecked() const;
    void Check(int index);
    // Tells the parent "change_checked".
    void OnChangeChecked();
    const std::vector<CheckboxWidgetPtr>& GetButtons() const { return m_Buttons; }
    unsigned GetColumns() const { return m_Columns; }

private:
    void UncheckAll();
    void LayoutButtons();

    std::vector<CheckboxWidgetPtr> m_Buttons;
    unsigned m_Columns;
};
typedef boost::intrusive_ptr<CRadioButtonGroupWidget> RadioButtonGroupWidgetPtr;
} // namespace gui
} // namespace bw
