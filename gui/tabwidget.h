// Panels shown one at a time, with a strip of tab buttons along the top or
// down the left side. Pressing a tab shows its panel; the selected tab is
// disabled and lies in front. Selecting a panel tells the parent
// "panel_selected".
#pragma once

#include "gui/buttonwidget.h"
#include "gui/imagewidget.h"

#include <utility>
#include <vector>

namespace bw
{
namespace gui
{
class CTabWidget : public CWidget
{
public:
    typedef std::pair<ButtonWidgetPtr, WidgetPtr> Panel;

    CTabWidget();
    CTabWidget(const Identifier& id, unsigned layer, int broadcastMask);
    ~CTabWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    // Tells the parent "panel_selected".
    virtual void OnPanelSelected();

    unsigned EnumPanels() const { return unsigned(m_Panels.size()); }
    int GetSelectedPanel() const { return m_Selected; }
    void SelectPanel(int index);
    CWidget* GetPanelContent(int index) const;
    CWidget* GetPanelContent(const String<char, 88>& id) const;
    const std::vector<Panel>& GetPanels() const { return m_Panels; }
    const ImageWidgetPtr& GetBackImage() const { return m_BackImage; }

private:
    bool IsPanel(int index) const { return index >= 0 && size_t(index) < m_Panels.size(); }
    unsigned ButtonLayer(size_t index) const { return unsigned(m_Panels.size() - index + 2); }
    void FitPanels();
    void RemoveParts();

    ImageWidgetPtr m_BackImage;
    std::vector<Panel> m_Panels;
    int m_Selected;
    float m_TabOffsetLeft;
    float m_TabOffsetRight;
    float m_TabOffsetBottom;
    bool m_AlignmentLeft;
};
typedef boost::intrusive_ptr<CTabWidget> TabWidgetPtr;
} // namespace gui
} // namespace bw
