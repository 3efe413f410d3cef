/*
 * Checks a horizontal slider whose value runs from 0 to 1: where the thumb lies, when the parent
 * is told and when the sound plays. A press on the bar jumps to the pointer without starting a
 * drag, while a press on the thumb starts one that lasts until the release. The drag test is a
 * single sequence on one slider, so its steps cannot be reordered. The last two tests cover a
 * thumb as wide as the bar and one that is wider.
 */
#include "core/settings.h"
#include "gui/sliderwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

// Bar "long" 300 x 100, thumb "box" 20 x 20, insets 10 at both ends: the
// thumb travels 260 pixels from x 10.
const char* const kTemplates = R"(<GUITemplates>
    <slider_template id="s" slider_image="long" thumb_image="box" sound="tick">
      <named_object name="insets"><insets left="10" right="10"/></named_object>
    </slider_template>
    <slider_template id="tight" slider_image="box" thumb_image="box"/>
  </GUITemplates>)";

class SliderTest : public ::testing::Test
{
protected:
    SliderWidgetPtr Load(const std::string& element) { return m_Loader.Load(element); }
    widgettest::WidgetLoader<CSliderWidget> m_Loader{kTemplates};
    widgettest::ActionRecorder* m_Parent = &m_Loader.Parent();
};

TEST_F(SliderTest, LoadingPlacesTheThumbAndTellsTheParent)
{
    SliderWidgetPtr slider = Load(R"(<slider_widget slider_template="s" value="0.25"/>)");
    EXPECT_EQ(slider->GetSize(), Vector<float>(300, 100));
    // A quarter of the travel: 10 + 260 * 0.25 = 75. Across the bar the thumb is centred: (100 -
    // 20) / 2 = 40.
    EXPECT_EQ(slider->GetThumb()->GetOffset(), Vector<float>(75, 40));
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"value_changed"}));
    m_Parent->actions.clear();
    // Loading tells the parent even when the element names no value.
    Load(R"(<slider_widget slider_template="s"/>)");
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"value_changed"}));
    // A height asked for is ignored; the thumb follows a new width.
    slider->SetSize(140, 10);
    EXPECT_EQ(slider->GetSize(), Vector<float>(140, 100));
    // The value is kept and the travel shrinks to 140 - 20 - 20 = 100, so the thumb lands at 35.
    EXPECT_EQ(slider->GetThumb()->GetOffset().X, 10 + 100 * 0.25f);
}

TEST_F(SliderTest, SetValueClampsAndNotifiesOnlyWhenAsked)
{
    SliderWidgetPtr slider = Load(R"(<slider_widget slider_template="s"/>)");
    m_Parent->actions.clear();
    slider->SetValue(1.5f, false);
    EXPECT_EQ(slider->GetValue(), 1);
    EXPECT_TRUE(m_Parent->actions.empty());
    slider->SetValue(-1, true);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"value_changed"}));
}

TEST_F(SliderTest, PressesOnTheBarAndDragsOfTheThumb)
{
    SoundRecorder sounds;
    SliderWidgetPtr slider = Load(R"(<slider_widget slider_template="s"/>)");
    const auto L = CBaseWidget::LeftButton;
    const struct
    {
        const char* what;
        std::function<bool()> event;
        bool taken;
        float value;
        bool dragging;
        size_t actions, sounds;
    } steps[] = {
        {"press the bar",
         [&] {
             // The thumb is centred on the pointer: (150 - 10 - 10) / 260 = 0.5. As no drag
             // begins, the release that follows is not taken.
             return slider->OnMouseDown({150, 50}, L, 0, false);
         },
         true, 0.5f, false, 1, 1},
        {"release after it",
         [&] {
             return slider->OnMouseUp({150, 50}, L, 0, true);
         },
         false, 0.5f, false, 0, 0},
        {"press beyond the end",
         [&] {
             return slider->OnMouseDown({299, 50}, L, 0, false);
         },
         true, 1, false, 1, 1},
        {"press above the bar",
         [&] {
             // Rows 0 to 99 belong to the bar, so y 100 is just outside it.
             return slider->OnMouseDown({150, 100}, L, 0, false);
         },
         false, 1, false, 0, 0},
        {"press the thumb",
         [&] {
             // At value 1 the thumb spans x 270 to 290 and y 40 to 60. Grabbing it plays the sound
             // but leaves the value alone, so the parent hears nothing.
             return slider->OnMouseDown({285, 45}, L, 0, false);
         },
         true, 1, true, 0, 1},
        {"drag outside",
         [&] {
             return slider->OnMouseMove({-40, 300}, 0, true);
         },
         true, 0, true, 1, 0},
        {"drag without change",
         [&] {
             // The value is already 0, yet the parent is told again: a drag reports each move, not
             // just a change.
             return slider->OnMouseMove({-50, 300}, 0, true);
         },
         true, 0, true, 1, 0},
        {"release",
         [&] {
             // The release sets the value as well: (85 - 10 - 10) / 260 = 0.25. The thumb's middle
             // follows the pointer, although it was grabbed 15 pixels in.
             return slider->OnMouseUp({85, 300}, L, 0, true);
         },
         true, 0.25f, false, 1, 1},
        {"move after it",
         [&] {
             return slider->OnMouseMove({200, 50}, 0, true);
         },
         false, 0.25f, false, 0, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Parent->actions.clear();
        sounds.m_Played.clear();
        EXPECT_EQ(step.event(), step.taken);
        EXPECT_FLOAT_EQ(slider->GetValue(), step.value);
        EXPECT_EQ(slider->IsDragging(), step.dragging);
        EXPECT_EQ(m_Parent->actions.size(), step.actions);
        EXPECT_EQ(sounds.m_Played, std::vector<std::string>(step.sounds, "tick"));
    }
}

TEST_F(SliderTest, AThumbAsWideAsTheBarAlwaysGivesZero)
{
    SliderWidgetPtr slider = Load(R"(<slider_widget slider_template="tight" value="1"/>)");
    // With no travel a loaded value stands as given; the mouse is what brings it to 0.
    EXPECT_EQ(slider->GetValue(), 1);
    slider->OnMouseDown({15, 10}, CBaseWidget::LeftButton, 0, false);
    slider->OnMouseUp({19, 10}, CBaseWidget::LeftButton, 0, true);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST(SliderWidthTest, AThumbWiderThanTheBarRunsRightToLeft)
{
    // Travel -20: the value grows as the pointer moves left over it.
    bw::graphics::CImage bar, thumb;
    SliderWidgetPtr slider(new CSliderWidget(bar, thumb, Identifier(), 0, 0));
    // The qualified call runs the base's SetSize, so the bar really becomes 20 x 10; the slider's
    // own ignores the height.
    slider->CBaseWidget::SetSize(20, 10);
    slider->GetThumb()->SetSize(40, 10);
    const struct
    {
        // The value is (x - 20) / -20, cut to 0 .. 1: x 15 gives 0.25, x -30 would give 2.5 and
        // becomes 1.
        int x;
        float value;
    } cases[] = {{20, 0}, {15, 0.25f}, {10, 0.5f}, {0, 1}, {-30, 1}, {50, 0}};
    for (const auto& c : cases)
    {
        // Starts the case from 0 without telling anyone. At 0 the thumb spans x 0 to 40, so the
        // press at -30 misses it; no release comes between the cases, and the drag begun earlier
        // still follows the move.
        slider->SetValue(0, false);
        slider->OnMouseDown({c.x, 5}, CBaseWidget::LeftButton, 0, false);
        slider->OnMouseMove({c.x, 5}, 0, true);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.x;
    }
}
} // namespace
