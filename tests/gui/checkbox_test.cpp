/*
 * Loads checkboxes from two templates and checks where their parts sit, how presses change the
 * state, and how the mark shows, hides and fades. Nothing is drawn: the tests read offsets, flags
 * and colours from the box's child widgets. A logging parent collects the actions and a recorder
 * the sounds.
 */
#include "core/settings.h"
#include "core/timemanager.h"
#include "gui/checkboxwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("log"), 0, 0) {}
    // The sender is dropped, since the test that reads the actions has a single box.
    void OnChildAction(const char* action, CWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

// "left" has the grey pair, the sounds and an indent. "right" names neither a side nor an indent,
// so it shows the defaults, and it alone has a check time.
const char* const kTemplates = R"(<GUITemplates>
    <checkbox_template id="left" box_image="box" check_image="mark" gray_box_image="box" gray_check_image="mark"
                       font="main" text_loc="left" indent="5" sound_on_check="check" sound_on_check_true="on"
                       sound_on_check_false="off"/>
    <checkbox_template id="right" box_image="box" check_image="mark" font="main" check_time="200"/>
  </GUITemplates>)";

class CheckboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Templates = ParseXml(kTemplates);
        m_Parent = new ActionLog();
    }
    CheckboxWidgetPtr Load(const std::string& element)
    {
        m_Elements.push_back(ParseXml(element));
        CheckboxWidgetPtr box(new CCheckboxWidget());
        // Unlike the button tests, this adds the box before loading it, so the log also gets the
        // action sent during Load. The press test relies on that.
        m_Parent->AddWidget(box);
        box->Load(m_Elements.back()->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        return box;
    }
    std::unique_ptr<bw::core::CSettings> m_Templates;
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Elements;
    boost::intrusive_ptr<ActionLog> m_Parent;
};

TEST_F(CheckboxTest, TheCaptionSitsLeftOrRightOfTheBox)
{
    // "abc" is 45 wide in the font "main".
    const struct
    {
        const char* element;
        // On the left, the 45 of the caption and the indent of 5 put the box at 50, and its width
        // of 20 makes 70 in all. On the right, the box is at 0 and the caption follows at 20,
        // which makes 65.
        float boxX, labelX, checkX;
        Vector<float> size;
    } cases[] = {{"<checkbox_widget checkbox_template=\"left\" text=\"abc\"/>", 50, 0, 55, {70, 20}},
                 {"<checkbox_widget checkbox_template=\"right\" text=\"abc\"/>", 0, 20, 5, {65, 20}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        CheckboxWidgetPtr box = Load(c.element);
        EXPECT_EQ(box->GetBoxImage()->GetOffset().X, c.boxX);
        EXPECT_EQ(box->GetLabel()->GetOffset().X, c.labelX);
        // The mark sits 5 in from the box's corner both ways: 50 + 5 = 55 in the first case, 0 + 5
        // in the second.
        EXPECT_EQ(box->GetCheckImage()->GetOffset(), Vector<float>(c.checkX, 5));
        EXPECT_EQ(box->GetSize(), c.size);
    }
}

TEST_F(CheckboxTest, PressesToggleWithSoundsAndActions)
{
    SoundRecorder sounds;
    CheckboxWidgetPtr box = Load("<checkbox_widget checkbox_template=\"left\" checked=\"true\"/>");
    EXPECT_TRUE(box->IsChecked());
    // Loading with checked="true" already reports one change.
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"check_changed"}));
    const Vector<int> in(52, 5), out(200, 5);
    const auto L = CBaseWidget::LeftButton;
    // The steps share one box that starts checked, so their order matters. The box changes on the
    // press itself, without waiting for a release, and a broadcast press is ignored.
    const struct
    {
        const char* what;
        std::function<void()> event;
        // 0 is unchecked, 1 checked and 2 unspecified. A press turns 1 into 0 but 2 into 1.
        int state;
        // A press plays the general sound first, then the one for the new state: "check", "off"
        // when the mark goes away.
        std::vector<std::string> actions, sounds;
    } steps[] = {
        {"over", [&] { box->OnMouseMove(in, 0, false); }, 1, {"overed"}, {}},
        {"press", [&] { box->OnMouseDown(in, L, 0, false); }, 0, {"check_changed"}, {"check", "off"}},
        {"broadcast press", [&] { box->OnMouseDown(in, L, 0, true); }, 0, {}, {}},
        {"unspecified", [&] { box->SetUnspecifiedState(); }, 2, {}, {}},
        {"press it", [&] { box->OnMouseDown(in, L, 0, false); }, 1, {"check_changed"}, {"check", "on"}},
        {"leave", [&] { box->OnMouseMove(out, 0, true); }, 1, {"lost_over"}, {}},
        {"leave again", [&] { box->OnMouseMove(out, 0, true); }, 1, {}, {}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // In the first step this also drops the action left over from loading.
        m_Parent->actions.clear();
        sounds.m_Played.clear();
        step.event();
        EXPECT_EQ(box->GetCheckState(), step.state);
        EXPECT_EQ(m_Parent->actions, step.actions);
        EXPECT_EQ(sounds.m_Played, step.sounds);
    }
}

TEST_F(CheckboxTest, TheUnspecifiedStateShowsTheGreyPair)
{
    CheckboxWidgetPtr box = Load("<checkbox_widget checkbox_template=\"left\"/>");
    EXPECT_TRUE(box->GetCheckImage()->HasFlag(CBaseWidget::FlagHidden));
    // The unspecified state swaps widgets: the normal box is hidden and the grey box and mark are
    // shown. Check swaps them back.
    box->SetUnspecifiedState();
    EXPECT_TRUE(box->GetBoxImage()->HasFlag(CBaseWidget::FlagHidden));
    EXPECT_FALSE(box->GetGreyBoxImage()->HasFlag(CBaseWidget::FlagHidden));
    EXPECT_FALSE(box->GetGreyCheckImage()->HasFlag(CBaseWidget::FlagHidden));
    box->Check(true, false);
    EXPECT_FALSE(box->GetCheckImage()->HasFlag(CBaseWidget::FlagHidden));
    EXPECT_TRUE(box->GetGreyBoxImage()->HasFlag(CBaseWidget::FlagHidden));
    // Loading again replaces the parts.
    box->Load(m_Elements.back()->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
    // Box, mark, their two grey twins and the label make five; parts kept from the first load
    // would add to them.
    EXPECT_EQ(box->GetWidgets().size(), 5u);
}

TEST_F(CheckboxTest, AConstructedBoxShowsItsMarkWhenChecked)
{
    // Built without a template, so no check time is given and the mark must be fully opaque after
    // a single Update.
    CheckboxWidgetPtr box(new CCheckboxWidget(bw::graphics::CImage(), bw::graphics::CImage(), nullptr,
                                              std::wstring(), Identifier("c"), 0, 0));
    box->Check(true, false);
    box->Update();
    EXPECT_FALSE(box->GetCheckImage()->HasFlag(CBaseWidget::FlagHidden));
    EXPECT_EQ(box->GetCheckImage()->GetColor().Alpha, 255);
    box->Check(false, false);
    // The mark hides at once, with no Update after the call.
    EXPECT_TRUE(box->GetCheckImage()->HasFlag(CBaseWidget::FlagHidden));
}

TEST_F(CheckboxTest, WithACheckTimeTheMarkFades)
{
    CheckboxWidgetPtr box = Load("<checkbox_widget checkbox_template=\"right\"/>");
    EXPECT_FALSE(box->GetCheckTimer()->IsPaused());
    box->Check(true, false);
    EXPECT_EQ(box->GetCheckTimer()->GetK(), 1);
    // Alpha follows time / 200 * 255, cut to a whole number: 100 gives 127.5 and so 127. Times
    // past the end stay at 255 and negative ones at 0.
    const struct
    {
        int time, alpha;
    } cases[] = {{0, 0}, {100, 127}, {200, 255}, {500, 255}, {-20, 0}};
    for (const auto& c : cases)
    {
        // Setting the timer by hand spares the test a real wait; Update then carries the time over
        // to the mark's colour.
        box->GetCheckTimer()->SetTime(c.time);
        box->Update();
        EXPECT_EQ(box->GetCheckImage()->GetColor().Alpha, c.alpha) << c.time;
    }
}
} // namespace
