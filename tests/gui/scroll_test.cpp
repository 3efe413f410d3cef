/*
 * Checks a vertical scroll bar: how its value maps to the thumb's place, and how limits, clicks,
 * the wheel and drags change that value. The setup loads one bar under a parent that logs actions,
 * gives it a track of 200 pixels and then empties the log. Expected numbers follow from a maximum
 * of 100 and a page of 10, so the value runs from 0 to 90.
 */
#include "core/settings.h"
#include "gui/scrollwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

// A parent that keeps the names of the actions it is sent, in order, and ignores the sender.
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("log"), 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

const char* const kTemplates = R"(<GUITemplates>
    <scroll_template id="v" vertical="true" thumb_image="strip" back_image="box" top_image="strip"
                     bottom_image="strip" sound_on_drag_and_drop="drag" sound_on_button_press="step"
                     sound_on_set_value="page"/></GUITemplates>)";

class ScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Templates = ParseXml(kTemplates);
        m_Element = ParseXml("<scroll_widget scroll_template=\"v\" max_value=\"100\" page_size=\"10\" "
                             "mouse_wheel_k=\"3\" button_value=\"\"/>");
        m_Parent = new ActionLog();
        m_Scroll = new CScrollWidget();
        m_Parent->AddWidget(m_Scroll);
        m_Scroll->Load(m_Element->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        // A 200-pixel track between the two 16-pixel arrows.
        m_Scroll->SetSize(50, 232);
        m_Scroll->Update();
        // Drops whatever loading and sizing reported, so that the tests count from zero.
        m_Parent->actions.clear();
    }
    float ThumbAt() const { return m_Scroll->GetThumb()->GetOffset().Y; }
    float ThumbLength() const { return m_Scroll->GetThumb()->GetSize().Y; }

    std::unique_ptr<bw::core::CSettings> m_Templates, m_Element;
    boost::intrusive_ptr<ActionLog> m_Parent;
    ScrollWidgetPtr m_Scroll;
};

TEST_F(ScrollTest, TheValueClampsAndPlacesTheThumb)
{
    // A width of 50 was asked for, but the bar stays 20 wide; just the length is taken.
    EXPECT_EQ(m_Scroll->GetSize(), Vector<float>(20, 232));
    EXPECT_EQ(m_Scroll->GetTrack()->GetSize(), Vector<float>(20, 200));
    // The thumb's share of the track is the page's share of the maximum: 200 * 10 / 100 = 20.
    EXPECT_EQ(ThumbLength(), 20);
    const struct
    {
        // The thumb travels 200 - 20 = 180 pixels from y 16 while the value goes from 0 to 90, so
        // 45 puts it at 16 + 90 = 106. A set of 200 is cut to 90, which gives 196.
        float set, value, thumb;
    } cases[] = {{200, 90, 196}, {-5, 0, 16}, {45, 45, 106}};
    for (const auto& c : cases)
    {
        m_Scroll->SetValue(c.set);
        EXPECT_EQ(m_Scroll->GetValue(), c.value) << c.set;
        EXPECT_EQ(ThumbAt(), c.thumb) << c.set;
    }
    // One action for each set, the clamped ones included.
    EXPECT_EQ(m_Parent->actions.size(), 3u);
}

TEST_F(ScrollTest, NewLimitsRescaleAndClampTheValueSilently)
{
    m_Scroll->SetValue(45);
    m_Parent->actions.clear();
    // The value scales with the maximum: 45 * 50 / 100 = 22.5. A page of 40 then leaves room for
    // 10 at most, which cuts it to 10.
    m_Scroll->SetMaxValue(50);
    EXPECT_FLOAT_EQ(m_Scroll->GetValue(), 22.5f);
    m_Scroll->SetPageSize(40);
    EXPECT_FLOAT_EQ(m_Scroll->GetValue(), 10);
    m_Scroll->SetMaxValue(100);
    // A page above the maximum is cut to it, so no room is left: the value drops to 0 and the
    // thumb fills the track.
    m_Scroll->SetPageSize(500);
    EXPECT_EQ(m_Scroll->GetPageSize(), 100);
    EXPECT_EQ(m_Scroll->GetValue(), 0);
    EXPECT_EQ(ThumbLength(), 200);
    EXPECT_TRUE(m_Parent->actions.empty());
}

TEST_F(ScrollTest, TrackClicksArrowsAndTheWheelStepTheValue)
{
    SoundRecorder sounds;
    m_Scroll->SetValue(50);
    const auto L = CBaseWidget::LeftButton;
    // Steps build on each other. At 50 the thumb spans 116 to 136, so a press at 200 adds a page;
    // at 60 it spans 136 to 156, so a press at 20 takes one off. One wheel notch takes off 3. The
    // last press, at x 40, misses a bar 20 wide.
    const struct
    {
        const char* what;
        std::function<void()> event;
        float value;
        std::vector<std::string> sounds;
    } steps[] = {
        {"below the thumb", [&] { m_Scroll->OnMouseDown(Vector<int>(10, 200), L, 0, false); }, 60, {"page"}},
        {"above it", [&] { m_Scroll->OnMouseDown(Vector<int>(10, 20), L, 0, false); }, 50, {"page"}},
        {"wheel", [&] { m_Scroll->OnMouseWheel(Vector<int>(10, 20), 1, 0, false); }, 47, {}},
        {"near arrow, empty step",
         [&]
         {
             m_Scroll->OnMouseDown(Vector<int>(10, 5), L, 0, false);
             m_Scroll->OnMouseUp(Vector<int>(10, 5), L, 0, false);
         },
         47,
         {"step"}},
        {"outside", [&] { m_Scroll->OnMouseDown(Vector<int>(40, 5), L, 0, false); }, 47, {}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        sounds.m_Played.clear();
        step.event();
        EXPECT_FLOAT_EQ(m_Scroll->GetValue(), step.value);
        EXPECT_EQ(sounds.m_Played, step.sounds);
    }
}

TEST_F(ScrollTest, DraggingTheThumbFollowsThePointer)
{
    SoundRecorder sounds;
    const auto L = CBaseWidget::LeftButton;
    // The thumb spans 16 .. 36; grab it 5 pixels in.
    EXPECT_TRUE(m_Scroll->OnMouseDown(Vector<int>(10, 21), L, 0, false));
    EXPECT_TRUE(m_Scroll->OnMouseMove(Vector<int>(10, 111), 0, true));
    // The grab point is kept: the pointer at 111 less the 5 puts the thumb at 106, which is 90 of
    // its 180 pixels of travel.
    EXPECT_FLOAT_EQ(m_Scroll->GetValue(), 90.0f * 90 / 180);
    // Released over the thumb, which now spans 106 .. 126.
    EXPECT_TRUE(m_Scroll->OnMouseUp(Vector<int>(10, 111), L, 0, false));
    EXPECT_FALSE(m_Scroll->OnMouseMove(Vector<int>(10, 150), 0, true));
    // The sound plays on the grab and again on the release; the value change in between plays
    // none.
    EXPECT_EQ(sounds.m_Played, (std::vector<std::string>{"drag", "drag"}));
}

TEST_F(ScrollTest, AThumbAsLongAsTheTrackCannotBeDragged)
{
    SoundRecorder sounds;
    // A page equal to the maximum gives a thumb of 200 on a track of 200, so there is no travel to
    // turn into a value. The press is still taken, the move is not.
    m_Scroll->SetPageSize(100);
    const auto L = CBaseWidget::LeftButton;
    EXPECT_TRUE(m_Scroll->OnMouseDown(Vector<int>(10, 30), L, 0, false));
    EXPECT_FALSE(m_Scroll->OnMouseMove(Vector<int>(10, 100), 0, true));
    EXPECT_EQ(m_Scroll->GetValue(), 0);
}
} // namespace
