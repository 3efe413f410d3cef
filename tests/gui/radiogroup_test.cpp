/*
 * Builds radio groups from XML and checks two things: where the buttons are placed for a given
 * column count, and that at most one button is checked at a time. Groups are loaded under a parent
 * that records the action names it hears, so a test can tell a check that is announced from one
 * that is silent. The press test runs its steps on one group, so the result of a step depends on
 * the steps before it.
 */
#include "core/settings.h"
#include "gui/radiobuttongroupwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

// A box of 20 x 20 and its caption on the right: "a" gives a button 35 wide.
const char* const kTemplates = R"(<GUITemplates>
    <checkbox_template id="radio" box_image="box" check_image="mark" font="main"/>
  </GUITemplates>)";

// The columns text is pasted straight after the template attribute, so it must begin with a space;
// an empty one leaves the attribute out. Captions are not escaped.
std::string Group(const std::string& columns, const std::vector<std::string>& captions)
{
    std::string xml = "<radio_group_widget checkbox_template=\"radio\"" + columns + "><buttons>";
    for (const std::string& caption : captions)
        xml += "<b caption=\"" + caption + "\"/>";
    return xml + "</buttons></radio_group_widget>";
}

class RadioGroupTest : public ::testing::Test
{
protected:
    RadioButtonGroupWidgetPtr Load(const std::string& element) { return m_Loader.Load(element); }
    widgettest::WidgetLoader<CRadioButtonGroupWidget> m_Loader{kTemplates};
    widgettest::ActionRecorder* m_Parent = &m_Loader.Parent();
};

TEST_F(RadioGroupTest, ButtonsFillColumnsTopToBottom)
{
    // A caption character adds 15 to the width and columns stand 10 apart. Five buttons in two
    // columns need three rows; "abc" makes the first column 65 wide, so the second starts at 75
    // and the group ends at 75 + 35 = 110. Four in three columns need two rows, which uses up only
    // two columns.
    const struct
    {
        const char* what;
        std::string xml;
        std::vector<Vector<float>> offsets;
        Vector<float> size;
    } cases[] = {
        {"five in two columns",
         Group(" columns_count=\"2\"", {"abc", "a", "ab", "a", "a"}),
         {{0, 0}, {0, 20}, {0, 40}, {75, 0}, {75, 20}},
         {110, 60}},
        {"four in three columns use two",
         Group(" columns_count=\"3\"", {"a", "a", "a", "a"}),
         {{0, 0}, {0, 20}, {45, 0}, {45, 20}},
         {80, 40}},
        {"no count gives one column", Group("", {"a", "ab"}), {{0, 0}, {0, 20}}, {50, 40}},
        {"zero gives one column", Group(" columns_count=\"0\"", {"a", "a"}), {{0, 0}, {0, 20}}, {35, 40}},
        {"a negative count gives one row",
         Group(" columns_count=\"-1\"", {"a", "a", "a"}),
         {{0, 0}, {45, 0}, {90, 0}},
         {125, 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RadioButtonGroupWidgetPtr group = Load(c.xml);
        // Must stop the test on a mismatch, as the loop below indexes the buttons by the expected
        // count.
        ASSERT_EQ(group->GetButtons().size(), c.offsets.size());
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(group->GetButtons()[i]->GetOffset(), c.offsets[i]) << i;
        EXPECT_EQ(group->GetSize(), c.size);
        EXPECT_EQ(group->GetChecked(), -1);
    }
}

TEST_F(RadioGroupTest, PressesCheckOneButtonAndTellTheParentOnce)
{
    RadioButtonGroupWidgetPtr group = Load(Group("", {"a", "a", "a"}));
    EXPECT_EQ(group->GetButtons()[0]->GetLabel()->GetText(), L"a");
    const auto L = CBaseWidget::LeftButton;
    const struct
    {
        const char* what;
        std::function<bool()> event;
        bool taken;
        int checked;
        size_t actions;
    } steps[] = {
        {"check 1",
         [&]
         {
             group->Check(1);
             return true;
         },
         true, 1, 1},
        {"press button 2",
         [&] {
             // With three buttons 20 high, y 45 falls in the one from 40 to 60, which is index 2.
             return group->OnMouseDown({5, 45}, L, 0, false);
         },
         true, 2, 1},
        {"press the checked one",
         [&] {
             // The checked button cannot be unchecked by a press: the event is not taken and the
             // parent hears nothing.
             return group->OnMouseDown({5, 45}, L, 0, false);
         },
         false, 2, 0},
        {"press between nothing",
         [&] {
             return group->OnMouseDown({100, 5}, L, 0, false);
         },
         false, 2, 0},
        {"check past the end",
         [&]
         {
             // An index past the last button clears the check just as -1 does, and the parent is
             // not told.
             group->Check(3);
             return true;
         },
         true, -1, 0},
        {"check 0",
         [&]
         {
             group->Check(0);
             return true;
         },
         true, 0, 1},
        {"check -1",
         [&]
         {
             group->Check(-1);
             return true;
         },
         true, -1, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Parent->actions.clear();
        EXPECT_EQ(step.event(), step.taken);
        EXPECT_EQ(group->GetChecked(), step.checked);
        // The buttons' own "check_changed" stops at the group.
        EXPECT_EQ(m_Parent->actions, std::vector<std::string>(step.actions, "change_checked"));
    }
}
} // namespace
