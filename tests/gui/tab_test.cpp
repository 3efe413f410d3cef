/*
 * Builds tab widgets from XML and checks where buttons and panels go, and what a selection
 * changes. A panel is a pair of a tab button and its content, and one selection moves three things
 * together: which content is shown, which button is in front, and what the parent hears. Tabs
 * along the top, tabs down the left side and a widget with no tabs are covered.
 */
#include "core/settings.h"
#include "gui/tabwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

// Tab buttons are cut from "long": four looks of 75 x 100.
const char* const kTemplates = R"(<GUITemplates>
    <button_template id="tab" image="long" label_template="cap"/>
    <label_template id="cap" font="main"/>
    <tab_template id="top" button_template="tab" back_image="frame" tab_offset_left="5" tab_space="10"
                  tab_offset_bottom="4"/>
    <tab_template id="side" button_template="tab" back_image="frame" alignment_left="true"/>
  </GUITemplates>)";

// The stray element must not become a panel, so three are expected; the last two tabs have no
// caption.
const char* const kTabs =
    R"(<tabs><tab id="one" caption="a"/><other/><tab id="two"/><tab id="three"/></tabs>)";

class TabTest : public ::testing::Test
{
protected:
    TabWidgetPtr Load(const std::string& element) { return m_Loader.Load(element); }
    // The layers of the tab buttons in panel order, not in drawing order.
    std::vector<unsigned> Layers(const CTabWidget& tabs) const
    {
        std::vector<unsigned> layers;
        for (const CTabWidget::Panel& panel : tabs.GetPanels())
            layers.push_back(panel.first->GetLayer());
        return layers;
    }
    widgettest::WidgetLoader<CTabWidget> m_Loader{kTemplates};
    widgettest::ActionRecorder* m_Parent = &m_Loader.Parent();
};

TEST_F(TabTest, TabsAlongTheTopOverlapByTheirSpace)
{
    TabWidgetPtr tabs = Load(std::string("<tab_widget tab_template=\"top\">") + kTabs + "</tab_widget>");
    ASSERT_EQ(tabs->EnumPanels(), 3u);
    // A space of 10 makes neighbours overlap by 10: with buttons 75 wide the next starts 65
    // further on, giving 5, 70 and 135. The last ends at 135 + 75 = 210.
    const float xs[] = {5, 70, 135};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tabs->GetPanels()[i].first->GetOffset(), Vector<float>(xs[i], 0)) << i;
        EXPECT_EQ(tabs->GetPanels()[i].second->GetOffset(), Vector<float>(0, 100)) << i;
    }
    EXPECT_EQ(tabs->GetPanels()[0].first->GetText(), L"a");
    // The last tab's end fixes the panels' width; the back image reaches 4 into the strip.
    EXPECT_EQ(tabs->GetPanels()[2].second->GetSize().X, 210);
    EXPECT_EQ(tabs->GetSize().X, 210);
    EXPECT_EQ(tabs->GetBackImage()->GetOffset().Y, 96);
    // Looking a panel up by id or by index gives the same content; an unknown id and an index past
    // the end both give null.
    EXPECT_EQ(tabs->GetPanelContent(bw::String<char, 88>("two")), tabs->GetPanelContent(1));
    EXPECT_EQ(tabs->GetPanelContent(3), nullptr);
    EXPECT_EQ(tabs->GetPanelContent(bw::String<char, 88>("none")), nullptr);
}

TEST_F(TabTest, SelectingAPanelShowsItAndBringsItsTabToTheFront)
{
    TabWidgetPtr tabs = Load(std::string("<tab_widget tab_template=\"top\">") + kTabs + "</tab_widget>");
    const unsigned front = CWidget::LayerAlwaysOnTop;
    // Unselected buttons have layers falling from the left, 5, 4, 3, so an earlier tab covers the
    // next where they overlap. The selected one goes to the front layer and gets its old number
    // back when another is chosen.
    const struct
    {
        const char* what;
        std::function<void()> event;
        int selected;
        std::vector<unsigned> layers;
        size_t actions;
    } steps[] = {
        {"loaded", [] {}, 0, {front, 4, 3}, 1},
        {"select 1", [&] { tabs->SelectPanel(1); }, 1, {5, front, 3}, 1},
        {"select 0", [&] { tabs->SelectPanel(0); }, 0, {front, 4, 3}, 1},
        {"select the shown one", [&] { tabs->SelectPanel(0); }, 0, {front, 4, 3}, 0},
        {"select past the end", [&] { tabs->SelectPanel(3); }, 0, {front, 4, 3}, 0},
        {"press the last tab",
         [&]
         {
             // The third tab covers x 135 to 210. The second ends at 145, so 170 hits the third
             // alone.
             tabs->OnMouseDown({170, 50}, CBaseWidget::LeftButton, 0, false);
             tabs->OnMouseUp({170, 50}, CBaseWidget::LeftButton, 0, false);
         },
         2,
         {5, 4, front},
         2},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.event();
        EXPECT_EQ(tabs->GetSelectedPanel(), step.selected);
        EXPECT_EQ(Layers(*tabs), step.layers);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->GetPanelContent(i)->HasFlag(CBaseWidget::FlagHidden), i != step.selected) << i;
        // The parent hears the tab's "pressed" too.
        EXPECT_EQ(m_Parent->actions.size(), step.actions);
        // Emptied after the checks, not before, so the first step still counts the action sent
        // while loading.
        m_Parent->actions.clear();
    }
}

TEST_F(TabTest, TabsDownTheLeftSideAndNoTabsAtAll)
{
    TabWidgetPtr side = Load(std::string("<tab_widget tab_template=\"side\">") + kTabs + "</tab_widget>");
    // Without an offset or space the buttons, 100 high, stack end to end. The panels start to
    // their right at x 75 and are as high as the stack, 300.
    const float ys[] = {0, 100, 200};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(side->GetPanels()[i].first->GetOffset(), Vector<float>(0, ys[i])) << i;
        EXPECT_EQ(side->GetPanels()[i].second->GetOffset(), Vector<float>(75, 0)) << i;
    }
    EXPECT_EQ(side->GetPanels()[2].second->GetSize().Y, 300);

    // With no tabs there is no back image and the size is zero, but the id and the offset are
    // still read.
    TabWidgetPtr empty = Load("<tab_widget tab_template=\"top\" id=\"empty\" x=\"7\"/>");
    EXPECT_EQ(empty->EnumPanels(), 0u);
    EXPECT_EQ(empty->GetBackImage(), nullptr);
    EXPECT_EQ(empty->GetPreferredSize(), Vector<float>(0, 0));
    EXPECT_STREQ(empty->GetId().c_str(), "empty");
    EXPECT_EQ(empty->GetOffset().X, 7);
}
} // namespace
