/*
 * Exercises the time line widget end to end: unit conversions, loading and layout, editing and
 * dragging key points, scrolling, the scale, and the drawn pixels. One fixture loads a time line
 * from XML under an owner widget that records actions, then plays mouse events straight into bars,
 * key points and the scale and compares frames, segments and recorded actions. The second fixture
 * draws into a 300 by 100 window and counts or samples pixels. Mouse calls end with a flag: false
 * is the hit pass, on which a press starts, and true is the broadcast pass, on which drags and
 * releases act. Much of the placement happens in Update, so several tests call it before they look
 * at offsets, sizes or labels.
 */
#include "gui/timelinewidget.h"

#include "core/settings.h"
#include "graphics/fontmanager.h"
#include "graphics/texture.h"
#include "gui/attributes.h"
#include "gui/keycodes.h"
#include "gui/labelwidget.h"
#include "gui/scrollbarseam.h"
#include "gui/widgetfactory.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"

#include <algorithm>

namespace
{
using namespace bwtest;
using bw::graphics::CTexture;
typedef CTimeLineWidget TimeLine;
typedef TimeLine::CAnimationBarWidget BarWidget;
typedef TimeLine::CKeyPointWidget KeyPoint;

// A panel of the size its element gives.
struct TestPanel : CWidget
{
    TestPanel() : CWidget(Identifier(), 0, 0) {}
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override
    {
        CWidget::Load(element, templates);
        float w = 0, h = 0;
        // Both sizes start at 0, so an element without a width or height leaves the panel with an
        // extent of 0 if the read does not set it.
        ReadFloatAttribute(element, "width", w);
        ReadFloatAttribute(element, "height", h);
        SetSize(w, h);
    }
};

// A scroll bar that keeps its range.
struct TestScroll : TestPanel, IScrollBar
{
    void SetValue(float value) override { m_Value = value; }
    float GetValue() const override { return m_Value; }
    // The range is held at 1 or more, so an empty time line still gives the bar a usable maximum.
    void SetMaxValue(float value) override { m_Max = value < 1 ? 1 : value; }
    float GetMaxValue() const override { return m_Max; }
    void SetPageSize(float size) override { m_Page = size; }
    void SetButtonValue(float step) override { m_Button = step; }
    void SetWheelFactor(float factor) override { m_Wheel = factor; }
    // The fields stay readable for the tests, which compare what the time line pushed into the
    // bar. Setting a value only stores it and sends no action, so a test that wants the scroll to
    // take effect has to deliver "value_changed" itself.
    float m_Value = 0, m_Max = 1, m_Page = 1, m_Button = 1, m_Wheel = 1;
};

// Stands in as the parent of the time line. It records action names in the order they arrive and
// drops the sender, so a test can compare a whole gesture with one list.
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("owner"), 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { m_Actions.push_back(action); }
    std::vector<std::string> m_Actions;
};

// The children the time line looks up by id. Expected layouts derive from these numbers: the label
// column is 50 wide, the scale 20 high, a bar 12 high, the close button 10 wide and the scroll
// bars 8 thick. Changing one shifts the expectations in many tests, the drawn ones included.
const char* const kPanels = R"(
    <test_panel id="button_close" width="10" height="10" abs_pos="true"/>
    <test_panel id="panel_labels" width="50" height="10" abs_pos="true"/>
    <test_panel id="panel_main" x="50" width="10" height="10" abs_pos="true">
      <test_panel id="panel_scale" width="10" height="20" abs_pos="true"/>
      <test_panel id="panel_animations" width="10" height="10" abs_pos="true"/>
    </test_panel>
    <test_panel id="panel_animation_bar" width="10" height="12" abs_pos="true"/>
    <named_object name="vertical_scroll"><scroll width="8" height="50"/></named_object>
    <named_object name="horizontal_scroll"><scroll width="50" height="8"/></named_object>)";

class TimeLineTest : public ::testing::Test
{
protected:
    // Gives each test a time line of 10 seconds at 10 frames per second, so 100 frames numbered 0
    // to 99, each 5 pixels wide. Tests that need other attributes call Load again, which replaces
    // both the owner and the time line.
    void SetUp() override
    {
        bw::gui::RegisterGuiWidgets();
        CWidgetFactory::Instance()->Register(Identifier("test_panel"), &CreateWidget<TestPanel>);
        CWidgetFactory::Instance()->Register(Identifier("scroll_widget"), &CreateWidget<TestScroll>);
        Load(std::string(
                 "<time_line_widget id=\"tl\" length=\"10\" frames_per_second=\"10\" step_line=\"5\">") +
             kPanels + "</time_line_widget>");
    }
    void Load(const std::string& element)
    {
        // The settings are kept in a member, so the elements taken from them by reference stay
        // valid throughout the load.
        m_Settings = ParseXml("<root><templates/>" + element + "</root>");
        const auto& root = m_Settings->GetChild(Identifier("root"));
        m_Owner.reset(new ActionLog());
        m_TimeLine.reset(
            static_cast<TimeLine*>(CWidgetFactory::Instance()->CreateObject(Identifier("time_line_widget"))));
        // The size has to be set before Load, because loading lays the panels out from it: the
        // close button lands at 290 only because the width is already 300.
        m_TimeLine->SetSize(300, 100);
        m_Owner->AddWidget(m_TimeLine);
        m_TimeLine->Load(root.GetChild(Identifier("time_line_widget")),
                         root.GetChild(Identifier("templates")));
        // Segments take their height from this image (6) and key points a quarter of the strip's
        // width, so the images go in before a test adds bars.
        m_TimeLine->SetImage("anim_normal", &m_Segment);
        m_TimeLine->SetImage("anim_assigned", &m_Segment);
        m_TimeLine->SetImage("keypoint", &m_Point);
    }
    // Adds a bar with plain key points: not interpolated and with value 0. The pointer returned
    // does not keep the bar alive; a test that uses a bar after its removal holds an intrusive_ptr
    // of its own.
    BarWidget* BarWith(std::initializer_list<int> frames, int userData = 0)
    {
        BarWidget* bar = m_TimeLine->AddAnimationBar(L"bar", userData);
        EXPECT_NE(bar, nullptr);
        for (int frame : frames)
            bar->InsertKeyPoint(frame, false, 0);
        return bar;
    }
    static std::vector<int> Frames(const BarWidget& bar)
    {
        std::vector<int> frames;
        for (const auto& keyPoint : bar.GetKeyPoints())
            frames.push_back(keyPoint->GetFrame());
        return frames;
    }
    // Each segment is read through the two key points it joins, so a list of pairs shows both the
    // count and whether neighbours are linked correctly. Bars with fewer than two key points give
    // an empty list.
    static std::vector<std::pair<int, int>> Segments(const BarWidget& bar)
    {
        std::vector<std::pair<int, int>> segments;
        for (const auto& animation : bar.GetAnimations())
            segments.emplace_back(animation->GetLeft()->GetFrame(), animation->GetRight()->GetFrame());
        return segments;
    }
    // Presses the key point with the modifiers, then drags the pointer to the
    // x of the frame on the bar's broadcast pass.
    void Press(KeyPoint* keyPoint, int modifiers = 0)
    {
        ASSERT_TRUE(keyPoint->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, modifiers, false));
    }
    // The 2 pixels added put the pointer inside the frame's 5 pixel step instead of on its edge:
    // frame 11 gives 20 + 55 + 2 = 77, and (77 - 20) / 5 = 11.4 truncates back to 11. A bar
    // answers true on the broadcast pass even when nothing is being dragged, so this helper also
    // serves to show that a drag has ended.
    void DragTo(BarWidget* bar, int frame)
    {
        EXPECT_TRUE(bar->OnMouseMove(Vector<int>(int(m_TimeLine->GetPosByFrame(frame)) + 2, 3), 0, true));
    }

    std::unique_ptr<bw::core::CSettings> m_Settings;
    boost::intrusive_ptr<ActionLog> m_Owner;
    boost::intrusive_ptr<TimeLine> m_TimeLine;
    CTexture m_Segment{nullptr, 4, 6};
    CTexture m_Point{nullptr, 24, 10}; // four looks of 6 by 10
};

// Covers the conversions that need no loaded element. The first time line has 300 frames at 30 per
// second, 5 pixels a frame, with the default scale offset of 20.
TEST(TimeLineValues, FramesTimesAndLabels)
{
    TimeLine thirty(Identifier(), 300, 30, 5.0f);
    // A frame lasts a whole number of milliseconds, 1000 / 30 = 33, so frame 30 starts at 30 x 33
    // = 990 and not at 1000. The way back multiplies first, 1000 x 30 / 1000 = 30, so the two are
    // not exact inverses.
    EXPECT_EQ(thirty.FrameToTime(1), 33);
    EXPECT_EQ(thirty.FrameToTime(30), 990);
    EXPECT_EQ(thirty.TimeToFrame(1000), 30);
    // Position is offset + frame x step: 20 + 3 x 5 = 35. The way back truncates: (34.9 - 20) / 5
    // = 2.98 gives 2.
    EXPECT_EQ(thirty.GetPosByFrame(3), 35.0f);
    EXPECT_EQ(thirty.GetFrameByPos(34.9f), 2);
    EXPECT_EQ(thirty.GetFrameByPos(16.0f), 0); // truncated toward zero
    // (14 - 20) / 5 = -1.2 truncates to -1, while 16 gives -0.8 and thus 0. Positions up to one
    // step left of frame 0 therefore still count as frame 0.
    EXPECT_EQ(thirty.GetFrameByPos(14.0f), -1);
    const struct
    {
        float seconds;
        // Seconds are cut, not rounded (9.9 shows 09), and minutes are not folded into hours, so
        // 6000 seconds read 100:00.
        const char* text;
    } labels[] = {{75, "01:15"}, {0, "00:00"}, {9.9f, "00:09"}, {6000, "100:00"}};
    for (const auto& l : labels)
        EXPECT_EQ(TimeLine::FormatTimeLabel(l.seconds), l.text);
    // Beyond the integer range frames, times and labels saturate.
    EXPECT_EQ(thirty.FrameToTime(2147483647), 2147483647);
    EXPECT_EQ(thirty.FrameToTime(-2147483647 - 1), -2147483647 - 1);
    // 2147483647 x 30 / 1000 = 64424509.4. The product exceeds 32 bits although the result fits,
    // so the multiplication needs a wider type.
    EXPECT_EQ(thirty.TimeToFrame(2147483647), 64424509);
    EXPECT_EQ(thirty.GetFrameByPos(1e30f), 2147483647);
    // Minutes stop at the largest int, and the seconds come from the equally limited total:
    // 2147483647 mod 60 = 7.
    EXPECT_EQ(TimeLine::FormatTimeLabel(1e30f), "2147483647:07");

    // A time line built without arguments has no frames but already a rate, a step and the
    // broadcast mask. Without that mask, moves and releases outside the widget would not reach it
    // and a drag could not be followed.
    TimeLine factory;
    EXPECT_EQ(factory.GetTotalFrames(), 0);
    EXPECT_EQ(factory.GetFramesPerSecond(), 10);
    EXPECT_EQ(factory.GetStep(), 5.0f);
    EXPECT_EQ(factory.GetScaleOffset(), 20.0f);
    EXPECT_TRUE(factory.IsDraggable());
    EXPECT_EQ(factory.GetBroadcastMask(), CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseUp);
}

TEST(TimeLineValues, LabelSpacingSurvivesStepsBelowAPixel)
{
    const struct
    {
        int fps;
        float step;
        int width;
        // The interval is a whole number of seconds, in frames. The expected values fit width /
        // (pixels per second) + 1 seconds: 30 / 50 + 1 = 1 second, 60 / 50 + 1 = 2, and 30 / 5 + 1
        // = 7 for a step of 0.5. At a step of 0.05 a second is half a pixel wide, which counts as
        // 1 pixel: 30 / 1 + 1 = 31. Taken as 0 it would divide by zero.
        int interval;
    } cases[] = {{10, 5.0f, 30, 10}, {10, 5.0f, 60, 20}, {10, 0.05f, 30, 10 * 31}, {10, 0.5f, 30, 10 * 7}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeLine(Identifier(), 100, c.fps, c.step).GetLabelInterval(c.width), c.interval) << c.step;
}

TEST_F(TimeLineTest, LoadingReadsTheElementAndLaysOutThePanels)
{
    EXPECT_EQ(m_TimeLine->GetTotalFrames(), 100);
    EXPECT_EQ(m_TimeLine->GetId(), Identifier("tl"));
    const WidgetPtr close = m_TimeLine->GetWidget(Identifier("button_close"), true);
    // The button sits against the right edge: 300 - 10 = 290.
    EXPECT_EQ(close->GetOffset(), Vector<float>(290, 0));
    const WidgetPtr main = m_TimeLine->GetWidget(Identifier("panel_main"), true);
    // The width is what remains between the label column and the close button, 300 - 50 - 10 =
    // 240; the height leaves room for the horizontal scroll bar, 100 - 8 = 92.
    EXPECT_EQ(main->GetSize(), Vector<float>(240, 92));
    EXPECT_TRUE(main->HasFlag(CBaseWidget::FlagClipDraw));
    const WidgetPtr animations = m_TimeLine->GetWidget(Identifier("panel_animations"), true);
    EXPECT_EQ(animations->GetOffset(), Vector<float>(0, 20));
    // Bars and labels both start below the 20 pixel scale and share the height 92 - 20 = 72, which
    // keeps each label level with its bar.
    EXPECT_EQ(animations->GetSize(), Vector<float>(240, 72));
    const WidgetPtr labels = m_TimeLine->GetWidget(Identifier("panel_labels"), true);
    EXPECT_EQ(labels->GetOffset(), Vector<float>(0, 20));
    EXPECT_EQ(labels->GetSize(), Vector<float>(50, 72));
    EXPECT_TRUE(m_TimeLine->GetWidget(Identifier("scale_bar"), true));
}

TEST_F(TimeLineTest, WithoutFramesPerSecondOrLengthTheDefaultsApply)
{
    Load(std::string("<time_line_widget frames_per_second=\"0\">") + kPanels + "</time_line_widget>");
    // A rate of 0 in the element is replaced with 20, which differs from the 10 of a time line
    // built without arguments. A missing length leaves 0 frames.
    EXPECT_EQ(m_TimeLine->GetFramesPerSecond(), 20);
    EXPECT_EQ(m_TimeLine->GetTotalFrames(), 0);
}

TEST_F(TimeLineTest, ALengthTimesFramesBeyondTheIntegerRangeSaturatesAndIsTold)
{
    // The capture has to exist before Load, because the message is written while the element is
    // read.
    LogCapture log;
    Load(std::string("<time_line_widget id=\"long\" length=\"100000000\" frames_per_second=\"100000\">") +
         kPanels + "</time_line_widget>");
    EXPECT_EQ(m_TimeLine->GetTotalFrames(), 2147483647);
    EXPECT_EQ(log.CountLines("gui", 2,
                             "test.xml: root/time_line_widget[long]: attribute \"length\" times "
                             "\"frames_per_second\" is out of "
                             "range: \"100000000 x 100000\", 2147483647 frames is used"),
              1u)
        << log.Text();
    // The largest frame index must survive being set and updated without wrapping; at this rate
    // the time conversion saturates as well.
    m_TimeLine->SetCurrentFrame(2147483647, false);
    m_TimeLine->Update();
    EXPECT_EQ(m_TimeLine->TimeToFrame(2147483647), 2147483647);
}

TEST_F(TimeLineTest, AMissingPanelIsLoggedAndLeavesAnEmptyTimeline)
{
    LogCapture log;
    // Of the required children only the close button is given. The load still finishes, and later
    // calls have to cope with the absent panels: adding a bar returns null and Update does nothing
    // harmful.
    Load("<time_line_widget id=\"bare\" length=\"2\"><test_panel id=\"button_close\"/></time_line_widget>");
    EXPECT_TRUE(log.HasLine("gui", 3, "timeline bare: no child \"panel_main\"; the timeline stays empty"));
    EXPECT_EQ(m_TimeLine->AddAnimationBar(L"x", 1), nullptr);
    m_TimeLine->Update();
    EXPECT_FALSE(m_TimeLine->OnMouseDown(Vector<int>(5, 50), CBaseWidget::LeftButton, 0, false) &&
                 m_TimeLine->GetWidget(Identifier("scale_bar"), true));
}

TEST_F(TimeLineTest, AStepOfNothingIsRefusedAndOneBelowTheNarrowestRaised)
{
    const struct
    {
        const char* step;
        float used;
        // A step of 0 falls back to the default 5, while a positive step below 1/64 is raised to
        // 1/64. Exactly 1/64 is accepted without a message; 0.015625 has an exact binary form, so
        // the comparison at the limit is reliable. A null line means no message about the step is
        // expected.
        const char* line;
    } cases[] = {{"0", 5.0f, "attribute \"step_line\" is out of range: \"0\", 5 is used"},
                 {"1e-45", 1.0f / 64, "attribute \"step_line\" is out of range: \"1e-45\", 0.015625 is used"},
                 {"0.015625", 1.0f / 64, nullptr}};
    for (const auto& c : cases)
    {
        LogCapture log;
        Load(std::string("<time_line_widget step_line=\"") + c.step + "\" length=\"1\">" + kPanels +
             "</time_line_widget>");
        EXPECT_EQ(m_TimeLine->GetStep(), c.used) << c.step;
        if (c.line)
            EXPECT_TRUE(log.HasLine("gui", 2, std::string("test.xml: root/time_line_widget: ") + c.line))
                << log.Text();
        else
            EXPECT_EQ(log.Text().find("step_line"), std::string::npos) << log.Text();
    }
}

TEST_F(TimeLineTest, KeyPointsSplitAndJoinTheirSegments)
{
    BarWidget* bar = BarWith({10, 30});
    EXPECT_EQ(Segments(*bar), (std::vector<std::pair<int, int>>{{10, 30}}));
    // Inserting between two key points replaces the segment 10-30 with 10-20 and 20-30.
    KeyPoint* middle = bar->InsertKeyPoint(20, false, 7);
    EXPECT_EQ(middle->GetValue(), 7);
    EXPECT_EQ(Frames(*bar), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Segments(*bar), (std::vector<std::pair<int, int>>{{10, 20}, {20, 30}}));
    // A frame holds one key point at most. Inserting on a taken frame returns the key point
    // already there and ignores the new flag and value.
    EXPECT_EQ(bar->InsertKeyPoint(20, true, 9), middle);
    EXPECT_EQ(middle->GetValue(), 7);
    EXPECT_FALSE(middle->IsInterpolate());

    // Key points added before the first or after the last lengthen the chain by one segment and
    // split nothing.
    bar->InsertKeyPoint(5, false, 0);
    bar->InsertKeyPoint(40, false, 0);
    EXPECT_EQ(Segments(*bar), (std::vector<std::pair<int, int>>{{5, 10}, {10, 20}, {20, 30}, {30, 40}}));
    // Segments lie under the key points.
    EXPECT_EQ(bar->GetAnimations()[0]->GetLayer(), 100u);
    // Segments number their layers from 100 and key points from 200 by index, so the fifth key
    // point is at 204. Key points stay on top as long as a bar has no more than 100 segments.
    EXPECT_EQ(bar->GetKeyPoints()[4]->GetLayer(), 204u);

    // Removing an inner key point joins its two segments into one, 10-20 and 20-30 becoming 10-30;
    // removing an end key point only drops the segment beside it.
    EXPECT_TRUE(bar->RemoveKeyPoint(middle));
    EXPECT_EQ(Segments(*bar), (std::vector<std::pair<int, int>>{{5, 10}, {10, 30}, {30, 40}}));
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPoints().front().get()));
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPoints().back().get()));
    EXPECT_EQ(Segments(*bar), (std::vector<std::pair<int, int>>{{10, 30}}));
    EXPECT_FALSE(bar->RemoveKeyPoint(middle));

    // Nearest means the last key point at or before the frame, not the closest one: 25 is closer
    // to 30 yet gives 10, and 9 has nothing before it and gives null.
    EXPECT_EQ(bar->GetNearestKeyPointByFrame(25)->GetFrame(), 10);
    EXPECT_EQ(bar->GetNearestKeyPointByFrame(9), nullptr);
    EXPECT_EQ(bar->GetKeyPointByFrame(30)->GetFrame(), 30);
    bar->Clear();
    EXPECT_EQ(bar->EnumKeyPoints(), 0u);
    EXPECT_TRUE(bar->GetAnimations().empty());
}

TEST_F(TimeLineTest, ASelectedKeyPointDragsBetweenItsNeighbours)
{
    BarWidget* bar = BarWith({10, 15, 20});
    KeyPoint* keyPoint = bar->GetKeyPoints()[1].get();
    Press(keyPoint);
    EXPECT_TRUE(keyPoint->IsSelected());
    EXPECT_EQ(keyPoint->GetShownState(), TimeLine::CSelectable::StatePressed);
    EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), keyPoint);
    // Pressing a key point also moves the current frame to it, which explains why "value_changed"
    // comes before "key_point_selected" in the list below.
    EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 15);
    const struct
    {
        // The neighbours at 10 and 20 limit the drag to 11 to 19, since two key points may not
        // share a frame. Each of the four moves ends on a frame different from the one before, so
        // each sends one "key_point_changed".
        int to, frame;
    } moves[] = {{5, 11}, {25, 19}, {17, 17}, {-3, 11}};
    for (const auto& m : moves)
    {
        DragTo(bar, m.to);
        EXPECT_EQ(keyPoint->GetFrame(), m.frame) << m.to;
    }
    EXPECT_FALSE(bar->OnMouseMove(Vector<int>(200, 3), 0, false)); // the hit pass is ignored
    EXPECT_EQ(keyPoint->GetFrame(), 11);
    EXPECT_TRUE(bar->OnMouseUp(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(m_Owner->m_Actions,
              (std::vector<std::string>{"value_changed", "key_point_selected", "key_point_changed",
                                        "key_point_changed", "key_point_changed", "key_point_changed",
                                        "key_point_changing_ended"}));
    // After the release the pointer moves nothing.
    DragTo(bar, 18);
    EXPECT_EQ(keyPoint->GetFrame(), 11);
}

TEST_F(TimeLineTest, TheFirstKeyPointReachesZeroAndALockedOneStays)
{
    BarWidget* bar = BarWith({10, 20});
    KeyPoint* first = bar->GetKeyPoints()[0].get();
    Press(first);
    // The first key point has no left neighbour, so frame 0 is its limit.
    DragTo(bar, -5);
    EXPECT_EQ(first->GetFrame(), 0);
    // The lock holds against both ways of moving: the drag that is still under way and a direct
    // SetFrame.
    first->SetLock(true);
    DragTo(bar, 8);
    EXPECT_EQ(first->GetFrame(), 0);
    first->SetFrame(4, true);
    EXPECT_EQ(first->GetFrame(), 0);
}

TEST_F(TimeLineTest, AControlPressedKeyPointGoesUpToTheLastFrame)
{
    BarWidget* bar = BarWith({10, 20});
    KeyPoint* first = bar->GetKeyPoints()[0].get();
    // Control makes the key points to the right follow the pressed one at a fixed distance, so the
    // follower no longer blocks the drag but travels along.
    Press(first, ControlPressed);
    DragTo(bar, 500);
    EXPECT_EQ(first->GetFrame(), 99 - 10); // its follower at +10 stops on the last frame
    EXPECT_EQ(Frames(*bar), (std::vector<int>{89, 99}));
}

TEST_F(TimeLineTest, SelectingInOneBarClearsTheOthers)
{
    BarWidget* a = BarWith({1, 5}, 1);
    BarWidget* b = BarWith({2, 6}, 2);
    EXPECT_EQ(m_TimeLine->GetAnimationBarByUserData(2), b);
    Press(a->GetKeyPoints()[1].get());
    // A press on a segment selects too. Selection is shared across the time line, so a press in
    // bar b has to clear the key point in bar a and put its look back to normal.
    ASSERT_TRUE(b->GetAnimations()[0]->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(a->IsKeyPointSelected());
    EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), nullptr);
    EXPECT_EQ(m_TimeLine->GetSelectedAnimation(), b->GetAnimations()[0].get());
    EXPECT_EQ(m_Owner->m_Actions.back(), "animation_selected");
    EXPECT_EQ(a->GetKeyPoints()[1]->GetShownState(), TimeLine::CSelectable::StateNormal);
}

TEST_F(TimeLineTest, AGroupMoveKeepsKeyPointsApartAndInsideTheTimeline)
{
    BarWidget* a = BarWith({0, 10, 20}, 1);
    BarWidget* b = BarWith({5, 12, 30}, 2);
    KeyPoint* leader = a->GetKeyPoints()[1].get();
    // With Alt added, the group reaches into the other bars. Followers are the key points to the
    // right of the leader's frame 10: 20 in bar a, 12 and 30 in bar b. Those at 0 and 5 stay put.
    Press(leader, ControlPressed | AltPressed);
    const struct
    {
        // Distances to the leader are +10, +2 and +20. Moving to 6 shifts the group by -4. To the
        // left, 12 may come no nearer to 5 than 6, so the shift stops at -6 and the leader at 4.
        // To the right, the follower at +20 stops on 99, so the leader stops at 79. Each row
        // starts from the previous result, so the limits must not drift over the drag.
        int to;
        std::vector<int> a, b;
    } moves[] = {
        {6, {0, 6, 16}, {5, 8, 26}},
        {0, {0, 4, 14}, {5, 6, 24}},     // the smallest gap (12 - 5) limits the way left
        {500, {0, 79, 89}, {5, 81, 99}}, // the farthest follower stops on the last frame
    };
    for (const auto& m : moves)
    {
        DragTo(a, m.to);
        EXPECT_EQ(Frames(*a), m.a) << m.to;
        EXPECT_EQ(Frames(*b), m.b) << m.to;
    }
    EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), leader);
    EXPECT_TRUE(leader->IsSelected());
}

TEST_F(TimeLineTest, ABarLeavingDuringAGroupMoveIsNoLongerFollowed)
{
    BarWidget* a = BarWith({0, 10, 20}, 1);
    BarWidget* b = BarWith({5, 12, 30}, 2);
    Press(a->GetKeyPoints()[1].get(), ControlPressed | AltPressed);
    // The group holds key points of bar b when the bar goes. If they stayed in the group past the
    // release, the next drag would touch freed widgets.
    EXPECT_TRUE(m_TimeLine->RemoveAnimationBar(b));
    m_TimeLine->Update(); // the bar is released here
    DragTo(a, 6);
    EXPECT_EQ(Frames(*a), (std::vector<int>{0, 6, 20}));
    // The group was dropped with the bar: the leader moves alone.
}

TEST_F(TimeLineTest, AGroupMoveStopsAtALockedKeyPoint)
{
    BarWidget* a = BarWith({0, 10, 20, 30});
    // The locked key point at 20 acts as a wall: the leader stops at 19, and 30 behind it does not
    // move either, although Control would otherwise take it along.
    a->GetKeyPoints()[2]->SetLock(true);
    KeyPoint* leader = a->GetKeyPoints()[1].get();
    Press(leader, ControlPressed);
    DragTo(a, 50);
    EXPECT_EQ(Frames(*a), (std::vector<int>{0, 19, 20, 30}));
}

TEST_F(TimeLineTest, RemovingTheDraggedKeyPointEndsTheDrag)
{
    BarWidget* bar = BarWith({10, 20, 30});
    KeyPoint* keyPoint = bar->GetKeyPoints()[1].get();
    Press(keyPoint, ControlPressed);
    // The key point is removed while it is held and still has a follower at 30. The bar has to
    // forget both the selection and the group, so the later move changes nothing and the release
    // sends no "key_point_changing_ended".
    EXPECT_TRUE(bar->RemoveKeyPoint(keyPoint));
    EXPECT_FALSE(bar->IsKeyPointSelected());
    DragTo(bar, 25);
    EXPECT_EQ(Frames(*bar), (std::vector<int>{10, 30}));
    m_Owner->m_Actions.clear();
    EXPECT_TRUE(bar->OnMouseUp(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, true));
    EXPECT_TRUE(m_Owner->m_Actions.empty());
}

TEST_F(TimeLineTest, BarsStackAndLeave)
{
    BarWidget* a = BarWith({}, 1);
    BarWidget* b = BarWith({}, 2);
    m_TimeLine->Update();
    EXPECT_EQ(m_TimeLine->EnumAnimationBars(), 2u);
    EXPECT_EQ(a->GetSize(), Vector<float>(520, 12)); // 100 frames of 5 pixels after 20
    EXPECT_EQ(b->GetOffset().Y, 12);
    EXPECT_TRUE(m_TimeLine->RemoveAnimationBar(a));
    EXPECT_FALSE(m_TimeLine->RemoveAnimationBar(a));
    // The remaining bar moves up at once, without an Update in between.
    EXPECT_EQ(b->GetOffset().Y, 0);
    m_TimeLine->Clear();
    EXPECT_EQ(m_TimeLine->EnumAnimationBars(), 0u);
}

// A bar kept after it left its time line, or after the time line itself
// went, still answers for its own key points but takes no new ones.
TEST_F(TimeLineTest, ABarOutOfItsTimeLineTakesNoMoreKeyPoints)
{
    // The intrusive_ptr keeps the bar alive after the time line has let go of it; a plain pointer
    // would be left dangling.
    boost::intrusive_ptr<BarWidget> removed(BarWith({10, 30}, 1));
    boost::intrusive_ptr<BarWidget> cleared(BarWith({10}, 2));
    ASSERT_TRUE(m_TimeLine->RemoveAnimationBar(removed.get()));
    EXPECT_EQ(removed->InsertKeyPoint(20, false, 0), nullptr);
    EXPECT_EQ(Frames(*removed), std::vector<int>({10, 30}));
    m_TimeLine->Clear();
    EXPECT_EQ(cleared->InsertKeyPoint(20, false, 0), nullptr);
    boost::intrusive_ptr<BarWidget> orphan(BarWith({5, 15}, 4));
    // The owner holds a reference to the time line as its child, so both pointers have to go
    // before the time line is destroyed.
    m_Owner.reset();
    m_TimeLine.reset();
    EXPECT_EQ(orphan->InsertKeyPoint(10, false, 0), nullptr);
    EXPECT_TRUE(orphan->RemoveKeyPoint(orphan->GetKeyPointByFrame(5)));
    // Moving, updating and clearing have to work without a time line to ask for positions or
    // limits.
    orphan->GetKeyPointByFrame(15)->SetFrame(16, true);
    orphan->Update();
    orphan->Clear();
    EXPECT_EQ(orphan->EnumKeyPoints(), 0u);
    EXPECT_TRUE(removed->RemoveKeyPoint(removed->GetKeyPointByFrame(30)));
    // One key point is left, and a segment needs two.
    EXPECT_EQ(Segments(*removed), (std::vector<std::pair<int, int>>()));
}

// The labels beside the bars, top down: their texts and rows.
std::vector<std::pair<std::wstring, float>> Labels(const TimeLine& timeLine)
{
    std::vector<std::pair<std::wstring, float>> labels;
    const WidgetPtr panel = timeLine.GetWidget(Identifier("panel_labels"), true);
    for (const WidgetPtr& container : panel->GetWidgets())
        for (const WidgetPtr& child : container->GetWidgets())
            if (const auto* label = dynamic_cast<const bw::gui::CLabelWidget*>(child.get()))
                labels.emplace_back(label->GetText(), label->GetOffset().Y);
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return labels;
}

TEST_F(TimeLineTest, EachBarShowsItsLabelInItsRow)
{
    // Loaded again with a font, which the element in SetUp does not name.
    Load(std::string(
             "<time_line_widget font=\"main\" length=\"10\" frames_per_second=\"10\" step_line=\"5\">") +
         kPanels + "</time_line_widget>");
    BarWidget* walk = m_TimeLine->AddAnimationBar(L"walk", 1);
    m_TimeLine->AddAnimationBar(L"jump", 2);
    m_TimeLine->Update();
    typedef std::vector<std::pair<std::wstring, float>> Rows;
    EXPECT_EQ(Labels(*m_TimeLine), (Rows{{L"walk", 0}, {L"jump", 12}}));
    const WidgetPtr panel = m_TimeLine->GetWidget(Identifier("panel_labels"), true);
    const auto* label =
        dynamic_cast<const bw::gui::CLabelWidget*>(panel->GetWidgets()[0]->GetWidgets()[0].get());
    ASSERT_NE(label, nullptr);
    // A label is as wide as the label panel (50) and as high as a bar (12).
    EXPECT_EQ(label->GetSize(), Vector<float>(50, 12));
    EXPECT_EQ(label->GetTextFlags(), bw::gui::JustificationFlags("center"));
    ASSERT_NE(label->GetFont(), nullptr);
    EXPECT_EQ(label->GetFont(), bw::core::CFontManager::Instance()->GetItem("main"));

    // The label has to leave with its bar and the rows below close up: "jump" moves from 12 to 0
    // by the next Update.
    m_TimeLine->RemoveAnimationBar(walk);
    m_TimeLine->Update();
    EXPECT_EQ(Labels(*m_TimeLine), (Rows{{L"jump", 0}}));
    m_TimeLine->Clear();
    m_TimeLine->Update();
    EXPECT_EQ(Labels(*m_TimeLine), Rows{});
}

TEST_F(TimeLineTest, ThePanelsScrollWithTheBars)
{
    BarWidget* bar = BarWith({});
    // Ten bars in all, 10 x 12 = 120 pixels high against a visible 72, so there is something to
    // scroll.
    for (int i = 0; i < 9; ++i)
        BarWith({});
    EXPECT_EQ(m_TimeLine->GetScrollValue(true), 0);
    m_TimeLine->SetScrollValue(true, 24);
    EXPECT_EQ(m_TimeLine->GetScrollValue(true), 24);
    WidgetPtr vertical;
    // The vertical bar is recognised by its width of 8; the horizontal one is 50 wide.
    for (const WidgetPtr& child : m_TimeLine->GetWidgets())
        if (dynamic_cast<TestScroll*>(child.get()) && child->GetSize().X == 8)
            vertical = child;
    ASSERT_TRUE(vertical);
    EXPECT_EQ(static_cast<TestScroll*>(vertical.get())->m_Max, 120);
    EXPECT_EQ(static_cast<TestScroll*>(vertical.get())->m_Page, 72);
    EXPECT_EQ(static_cast<TestScroll*>(vertical.get())->m_Wheel, 0);
    // The test scroll bar sends no action of its own, so it is delivered by hand. The content then
    // moves up by the scroll value, hence -24.
    m_TimeLine->OnChildAction("value_changed", vertical.get());
    EXPECT_EQ(bar->GetParentWidget()->GetOffset().Y, -24);
}

TEST_F(TimeLineTest, TheScaleSetsTheCurrentFrame)
{
    const WidgetPtr scale = m_TimeLine->GetWidget(Identifier("scale_bar"), true);
    ASSERT_TRUE(scale);
    const struct
    {
        // A press maps x to a frame and holds it within the time line: (47 - 20) / 5 = 5.4 gives
        // 5, 2000 gives 396 and is cut to 99, and 0 gives -4 and is raised to 0.
        int x, frame;
    } presses[] = {{47, 5}, {2000, 99}, {0, 0}};
    for (const auto& p : presses)
    {
        EXPECT_TRUE(scale->OnMouseDown(Vector<int>(p.x, 5), CBaseWidget::LeftButton, 0, false));
        EXPECT_EQ(m_TimeLine->GetCurrentFrame(), p.frame) << p.x;
    }
    m_Owner->m_Actions.clear();
    scale->OnMouseMove(Vector<int>(70, 5), 0, true);
    EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 10);
    EXPECT_FALSE(scale->OnMouseMove(Vector<int>(71, 5), 0, false)); // the hit pass does nothing
    scale->OnMouseMove(Vector<int>(71, 5), 0, true);
    // The second move stays on frame 10, (71 - 20) / 5 = 10.2, and still sends "value_changed":
    // the action follows each broadcast move while the button is held, not each change of frame.
    EXPECT_EQ(m_Owner->m_Actions, (std::vector<std::string>{"value_changed", "value_changed"}));
    scale->OnMouseUp(Vector<int>(71, 5), CBaseWidget::LeftButton, 0, true);
    // After the release this x would be frame 20, yet the current frame stays 10.
    scale->OnMouseMove(Vector<int>(120, 5), 0, true);
    EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 10);

    Load(std::string("<time_line_widget>") + kPanels + "</time_line_widget>");
    const WidgetPtr empty = m_TimeLine->GetWidget(Identifier("scale_bar"), true);
    const struct
    {
        // With 0 frames the result stays within -1 and 0: 40 computes 4 and gives 0, 16 truncates
        // to 0, 14 gives -1, and -100 computes -24 and gives -1.
        int x, frame;
    } none[] = {{40, 0}, {16, 0}, {14, -1}, {-100, -1}};
    for (const auto& p : none)
    {
        empty->OnMouseDown(Vector<int>(p.x, 5), CBaseWidget::LeftButton, 0, false);
        EXPECT_EQ(m_TimeLine->GetCurrentFrame(), p.frame) << p.x;
    }
}

TEST_F(TimeLineTest, TheBackgroundDragsTheWidgetAndTheCloseButtonAsks)
{
    EXPECT_TRUE(m_TimeLine->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false));
    EXPECT_TRUE(m_TimeLine->OnMouseMove(Vector<int>(15, 8), 0, true));
    EXPECT_EQ(m_TimeLine->GetOffset(), Vector<float>(10, 3));
    // Pointer positions are relative to the widget, which has already moved by (10, 3). The
    // release at (7, 5) is 2 right of the grab point (5, 5), so 2 more are added and the offset
    // becomes 12. The release thus applies a last step before it ends the drag.
    EXPECT_TRUE(m_TimeLine->OnMouseUp(Vector<int>(7, 5), CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(m_TimeLine->GetOffset(), Vector<float>(12, 3));
    EXPECT_FALSE(m_TimeLine->OnMouseMove(Vector<int>(30, 30), 0, true));
    EXPECT_EQ(m_TimeLine->GetOffset(), Vector<float>(12, 3));

    m_TimeLine->SetDraggable(false);
    EXPECT_FALSE(m_TimeLine->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false));

    const WidgetPtr close = m_TimeLine->GetWidget(Identifier("button_close"), true);
    m_TimeLine->OnChildAction("pressed", close.get());
    // The same action from a sender other than the close button is ignored, so one
    // "timeline_close" is recorded. The drag above sends the owner nothing.
    m_TimeLine->OnChildAction("pressed", m_TimeLine.get());
    EXPECT_EQ(m_Owner->m_Actions, std::vector<std::string>{"timeline_close"});
}

TEST_F(TimeLineTest, TheInterpolateFlagChangesTheSegmentAtTheNextUpdate)
{
    BarWidget* bar = BarWith({10, 20});
    TimeLine::CAnimationWidget* segment = bar->GetAnimations()[0].get();
    // Segments follow the key points placed at the update before.
    m_TimeLine->Update();
    m_TimeLine->Update();
    EXPECT_FALSE(segment->IsAssigned());
    EXPECT_EQ(segment->GetOffset().X, m_TimeLine->GetPosByFrame(10));
    // 10 frames x 5 pixels wide, and as high as the segment image.
    EXPECT_EQ(segment->GetSize(), Vector<float>(50, 6));
    bar->GetKeyPoints()[0]->SetInterpolate(true);
    // The segment copies the flag of its left key point during Update, so it still shows the old
    // state here. The other direction is immediate: SetAssigned writes straight to the key point.
    EXPECT_FALSE(segment->IsAssigned());
    m_TimeLine->Update();
    EXPECT_TRUE(segment->IsAssigned());
    segment->SetAssigned(false);
    EXPECT_FALSE(bar->GetKeyPoints()[0]->IsInterpolate());
}
} // namespace

namespace
{
// Draws through a real renderer, so these tests see clipping and texture coordinates that the
// widget state alone does not show.
class TimeLineFrameTest : public RendererTest
{
protected:
    Frame DrawScale(const char* length, float width);
};

// A timeline of that length (seconds, 10 frames each) and width in a
// 300 by 100 window, drawn: the frame.
Frame TimeLineFrameTest::DrawScale(const char* length, float width)
{
    // The renderer is opened first, since the widgets are drawn into the scene it provides.
    Open(300, 100, 300, 100);
    bw::gui::RegisterGuiWidgets();
    CWidgetFactory::Instance()->Register(Identifier("test_panel"), &CreateWidget<TestPanel>);
    CWidgetFactory::Instance()->Register(Identifier("scroll_widget"), &CreateWidget<TestScroll>);
    auto settings = ParseXml(std::string("<root><templates/><time_line_widget length=\"") + length +
                             "\" frames_per_second=\"10\">" + kPanels + "</time_line_widget></root>");
    const auto& root = settings->GetChild(Identifier("root"));
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(300, 100);
    boost::intrusive_ptr<TimeLine> timeLine(new TimeLine());
    timeLine->SetSize(width, 100);
    window->AddWidget(timeLine);
    timeLine->Load(root.GetChild(Identifier("time_line_widget")), root.GetChild(Identifier("templates")));
    EXPECT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    return Present();
}

// Frame i of the scale sits at the labels' width + scale offset + 5 i; each
// second has a half-height tick, the other frames a third. A scale longer
// than the integer range of frames, on a timeline far wider than the window,
// walks only the ticks the window shows, and they stand where they stand on
// a short one.
TEST_F(TimeLineFrameTest, TheScaleDrawsATickPerFrameWhereverItEnds)
{
    const struct
    {
        const char* length;
        // The second case asks for 10 billion frames, which saturate at the largest int, on a
        // widget 1e10 pixels wide. A loop over each frame would not end in reasonable time.
        float width;
    } cases[] = {{"10", 300}, {"1000000000", 1e10f}};
    for (const auto& c : cases)
    {
        const Frame frame = DrawScale(c.length, c.width);
        const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
        // Frame 0 stands at 50 + 20 = 70. The scale is 20 high, so a second's tick reaches down 10
        // pixels and the others between 6 and 7: row 8 meets only the long ticks, row 3 meets
        // both. The sample is 3 pixels wide to allow for one pixel of rounding either way.
        EXPECT_EQ(frame.Count(white, 69, 8, 3, 1), 1u) << c.length; // frame 0: a second
        EXPECT_EQ(frame.Count(white, 74, 8, 3, 1), 0u) << c.length; // frame 1: short
        EXPECT_EQ(frame.Count(white, 74, 3, 3, 1), 1u) << c.length;
        EXPECT_EQ(frame.Count(white, 119, 8, 3, 1), 1u) << c.length; // frame 10
        EXPECT_EQ(frame.At(60, 3), black) << c.length;               // before frame 0
        if (c.width > 300)
            EXPECT_EQ(frame.Count(white, 293, 3, 3, 1), 1u); // frame 45, at the window's edge
        else
            EXPECT_EQ(frame.Count(white, 0, 30, 300, 70), 0u);
    }
}
// A key point is a button over a strip of four looks: pressing it shows the
// pressed quarter, and selecting another key point brings back the normal one.
TEST_F(TimeLineFrameTest, AKeyPointShowsTheQuarterOfItsStripForItsState)
{
    Open(300, 100, 300, 100);
    bw::gui::RegisterGuiWidgets();
    CWidgetFactory::Instance()->Register(Identifier("test_panel"), &CreateWidget<TestPanel>);
    CWidgetFactory::Instance()->Register(Identifier("scroll_widget"), &CreateWidget<TestScroll>);
    auto settings =
        ParseXml(std::string("<root><templates/><time_line_widget length=\"10\" frames_per_second=\"10\">") +
                 kPanels + "</time_line_widget></root>");
    const auto& root = settings->GetChild(Identifier("root"));
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(300, 100);
    boost::intrusive_ptr<TimeLine> timeLine(new TimeLine());
    timeLine->SetSize(300, 100);
    window->AddWidget(timeLine);
    timeLine->Load(root.GetChild(Identifier("time_line_widget")), root.GetChild(Identifier("templates")));
    const uint32_t normal = 0xFF0000FFu, over = 0xFF00FF00u, pressed = 0xFFFF0000u, disabled = 0xFF808080u;
    // Built row by row: each of the 10 rows holds 6 pixels of each look, which makes 24 by 10. The
    // order has to match the order of the quarters: normal, over, pressed, disabled.
    std::vector<uint32_t> strip;
    for (int y = 0; y < 10; ++y)
        for (uint32_t look : {normal, over, pressed, disabled})
            strip.insert(strip.end(), 6, look);
    timeLine->SetImage("keypoint", MakeTexture(24, 10, strip));
    BarWidget* bar = timeLine->AddAnimationBar(L"bar", 0);
    KeyPoint* first = bar->InsertKeyPoint(2, false, 0);
    KeyPoint* second = bar->InsertKeyPoint(6, false, 0);
    EXPECT_EQ(first->GetSize(), Vector<float>(6, 10));
    // Updates and draws a whole new frame, then reads the middle pixel of the 6 by 10 key point,
    // so each call shows the state as it is at that moment.
    auto lookOf = [&](KeyPoint* keyPoint)
    {
        window->Update();
        EXPECT_TRUE(m_Renderer->BeginScene());
        window->Draw(m_Renderer.get());
        const Vector<float> at = keyPoint->GetAbsPos(false);
        return Present().At(int(at.X) + 3, int(at.Y) + 5);
    };
    // Far outside both key points, so an ordinary button would drop its pressed look on such a
    // move.
    const Vector<int> away(200, 90);
    ASSERT_TRUE(first->OnMouseDown(Vector<int>(3, 5), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(lookOf(first), pressed);
    ASSERT_TRUE(second->OnMouseDown(Vector<int>(3, 5), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(lookOf(second), pressed);
    EXPECT_EQ(lookOf(first), normal);
    // The looks hold when the pointer moves off them.
    first->OnMouseMove(away, 0, true);
    second->OnMouseMove(away, 0, true);
    EXPECT_EQ(lookOf(first), normal);
    EXPECT_EQ(lookOf(second), pressed);
    // A key point shown selected without a press of its own, as a group
    // follower is, keeps the pressed look too.
    first->ShowSelected(true);
    first->OnMouseMove(away, 0, true);
    EXPECT_EQ(lookOf(first), pressed);
}
// The label column shows each bar's label in the timeline's font.
TEST_F(TimeLineFrameTest, ABarsLabelIsDrawnBesideIt)
{
    Open(300, 100, 300, 100);
    bw::gui::RegisterGuiWidgets();
    CWidgetFactory::Instance()->Register(Identifier("test_panel"), &CreateWidget<TestPanel>);
    CWidgetFactory::Instance()->Register(Identifier("scroll_widget"), &CreateWidget<TestScroll>);
    auto settings = ParseXml(
        std::string(
            "<root><templates/><time_line_widget font=\"main\" length=\"10\" frames_per_second=\"10\">") +
        kPanels + "</time_line_widget></root>");
    const auto& root = settings->GetChild(Identifier("root"));
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(300, 100);
    boost::intrusive_ptr<TimeLine> timeLine(new TimeLine());
    timeLine->SetSize(300, 100);
    window->AddWidget(timeLine);
    timeLine->Load(root.GetChild(Identifier("time_line_widget")), root.GetChild(Identifier("templates")));
    // Counts the pixels that are not black in the label column, x 0 to 49, from y 20 where the
    // rows begin below the scale. The count is compared with 0 only, so the test does not depend
    // on the shapes of the glyphs.
    auto labelPixels = [&]
    {
        window->Update();
        EXPECT_TRUE(m_Renderer->BeginScene());
        window->Draw(m_Renderer.get());
        const Frame frame = Present();
        unsigned lit = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = 0; x < 50; ++x)
                lit += frame.At(x, y) != 0xFF000000u;
        return lit;
    };
    // Without a bar the column has to be black; otherwise the count after adding one would prove
    // nothing.
    EXPECT_EQ(labelPixels(), 0u);
    timeLine->AddAnimationBar(L"ab", 0);
    EXPECT_GT(labelPixels(), 0u);
}
} // namespace
