#include "core/settings.h"
#include "gui/listwidget.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"

#include <algorithm>

namespace
{
using namespace bwtest;
using bw::graphics::Color;
using widgettest::SoundRecorder;

// Lines are 20 high (font "main"); the inner rectangle starts 4 below the top.
const char* const kTemplates = R"(<GUITemplates>
    <scroll_template id="v" vertical="true" thumb_image="strip" back_image="box" top_image="strip"
                     bottom_image="strip"/>
    <list_template id="l" font="main" background="wide" sound_on_select="pick" justification="left top"
                   color_text_normal="#255 10 20 30" color_text_selected="#255 0 255 0"
                   color_text_over="#255 0 0 255" color_selection="#255 255 0 0" scroll_template="v">
      <named_object name="insets"><insets left="2" right="2" top="4" bottom="4"/></named_object>
    </list_template>
    <list_template id="bare" font="main" background="wide"/>
  </GUITemplates>)";

// Each line is followed by an "other" element, which must not become a line: a list asked for with
// 2 lines has to count 2. The attributes are pasted in straight after the template name, so they
// must begin with a space.
std::string List(const std::string& attributes, int lines)
{
    std::string xml = "<list_widget list_template=\"l\"" + attributes + "><strings>";
    for (int i = 0; i < lines; ++i)
        xml += "<string text=\"line" + std::to_string(i) + "\"/><other text=\"skipped\"/>";
    return xml + "</strings></list_widget>";
}

class ListTest : public ::testing::Test
{
protected:
    ListWidgetPtr Load(const std::string& element) { return m_Loader.Load(element); }
    widgettest::WidgetLoader<CListWidget> m_Loader{kTemplates};
    // Points into m_Loader and is set from it, so it has to stay declared after it: members are
    // initialised in the order of declaration.
    widgettest::ActionRecorder* m_Parent = &m_Loader.Parent();
};

TEST_F(ListTest, TheScrollBarShowsWhenTheLinesFillTheInnerHeight)
{
    // Five lines take 100. An inner height of exactly 100 already shows the bar, 110 hides it and
    // 90 shows it.
    const struct
    {
        float height;
        bool shown;
    } cases[] = {{4 + 100 + 4, true}, {4 + 110 + 4, false}, {4 + 90 + 4, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        ListWidgetPtr list = Load(List("", 5));
        list->SetSize(200, c.height);
        EXPECT_EQ(list->GetScroll()->HasFlag(CBaseWidget::FlagHidden), !c.shown);
        const float scrollWidth = list->GetScrollWidth();
        // A shown bar takes its width from the background; a hidden one leaves the background the
        // full 200.
        EXPECT_EQ(list->GetBackground()->GetSize().X, c.shown ? 200 - scrollWidth : 200);
        if (c.shown)
        {
            EXPECT_EQ(list->GetScroll()->GetMaxValue(), 5);
            // The page is the number of whole lines that fit: 100 / 20 gives 5, while 90 / 20 is
            // cut from 4.5 to 4. The maximum above is the number of lines, not a distance in
            // pixels.
            EXPECT_EQ(list->GetScroll()->GetPageSize(), int((c.height - 8) / 20));
        }
    }
}

TEST_F(ListTest, ScrollingMovesTheLinesAndOnlyShownLinesAreHit)
{
    ListWidgetPtr list = Load(List("", 10));
    list->SetSize(200, 108);
    // The scroll value counts lines and the offset counts pixels, so 2 becomes 40.
    list->GetScroll()->SetValue(2);
    EXPECT_EQ(list->GetScrollOffset(), 40);
    EXPECT_EQ(list->GetLineLabel(0)->GetOffset().Y, 4 - 40);
    EXPECT_EQ(list->GetLineLabel(2)->GetOffset().Y, 4);
    const struct
    {
        const char* what;
        Vector<int> point;
        int selected;
    } cases[] = {
        {"first shown line", {50, 10}, 2},
        {"the top frame, over line 1", {50, 2}, -1},
        {"the bottom frame, over line 7", {50, 106}, -1},
        {"last shown line", {50, 100}, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Dropping the selection first lets a click that misses be seen as -1; otherwise the line
        // chosen by the previous case would remain.
        list->SelectLine(-1, false);
        list->OnMouseDown(c.point, CBaseWidget::LeftButton, 0, false);
        EXPECT_EQ(list->GetSelectedLine(), c.selected);
    }
}

// Lines are laid out as they come; each step changes what a line's place
// depends on, and every line, old or new, must sit where the list says.
TEST_F(ListTest, EveryLineKeepsItsPlaceAsTheListChanges)
{
    ListWidgetPtr list = Load(List("", 3));
    list->SetSize(200, 108);
    const struct
    {
        const char* what;
        // The steps work on one list, each starting from what the last one left, so their order
        // matters. The inner height is 100: four lines leave the bar hidden and the fifth brings
        // it out. The scroll step needs the ten lines added before it.
        std::function<void()> change;
    } steps[] = {
        {"one line more", [&] { list->AddLine(L"four"); }},
        {"the scroll bar shows and the lines narrow",
         [&]
         {
             list->AddLine(L"five");
             ASSERT_FALSE(list->GetScroll()->HasFlag(CBaseWidget::FlagHidden));
         }},
        {"lines added one by one",
         [&]
         {
             for (int i = 0; i < 5; ++i)
                 list->AddLine(L"more");
         }},
        {"scrolled by two lines", [&] { list->GetScroll()->SetValue(2); }},
        {"a line removed from the middle", [&] { list->RemoveLine(1); }},
        {"one line added after the removal", [&] { list->AddLine(L"last"); }},
        {"the list resized", [&] { list->SetSize(160, 128); }},
        {"the lines cleared and added again",
         [&]
         {
             list->ClearLines();
             list->AddLine(L"again");
         }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        // Read after each change, since the bar's appearance and the resize both alter the width
        // the lines must have.
        const float width = list->GetBackground()->GetSize().X;
        for (unsigned i = 0; i < list->EnumLines(); ++i)
        {
            const CLabelWidget& line = *list->GetLineLabel(i);
            EXPECT_EQ(line.GetOffset(), Vector<float>(0, 4 + 20.0f * i - list->GetScrollOffset())) << i;
            EXPECT_EQ(line.GetSize(), Vector<float>(width, 20)) << i;
            EXPECT_EQ(line.GetInsets().Left, 2) << i;
            EXPECT_EQ(line.GetInsets().Right, 2) << i;
        }
    }
}

TEST_F(ListTest, ClicksSelectWithSoundAndMovesColourTheLineUnderThePointer)
{
    SoundRecorder sounds;
    ListWidgetPtr list = Load(List("", 3));
    // The template text puts the alpha first and Color takes it last, so "#255 10 20 30" is
    // Color(10, 20, 30, 255).
    const Color normal(10, 20, 30, 255), selected(0, 255, 0, 255), over(0, 0, 255, 255);
    const auto L = CBaseWidget::LeftButton;
    const struct
    {
        const char* what;
        std::function<bool()> event;
        int selected;
        std::vector<Color> colors;
        size_t actions, sounds;
    } steps[] = {
        {"over line 1",
         [&] {
             return list->OnMouseMove({50, 30}, 0, false);
         },
         0,
         {selected, over, normal},
         0,
         0},
        {"press line 1",
         [&] {
             return list->OnMouseDown({50, 30}, L, 0, false);
         },
         1,
         {normal, over, normal},
         1,
         1},
        {"press it again",
         [&] {
             return list->OnMouseDown({50, 30}, L, 0, false);
         },
         1,
         {normal, over, normal},
         1,
         1},
        {"leave the lines",
         [&] {
             return list->OnMouseMove({500, 30}, 0, false);
         },
         1,
         {normal, selected, normal},
         0,
         0},
        {"press below the lines",
         [&] {
             return list->OnMouseDown({50, 90}, L, 0, false);
         },
         1,
         {normal, selected, normal},
         0,
         0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Both records are emptied before the event, so the action sent while loading and those of
        // earlier steps are not counted.
        m_Parent->actions.clear();
        sounds.m_Played.clear();
        EXPECT_TRUE(step.event());
        EXPECT_EQ(list->GetSelectedLine(), step.selected);
        for (size_t i = 0; i < step.colors.size(); ++i)
            EXPECT_EQ(list->GetLineLabel(unsigned(i))->GetColor(), step.colors[i]) << i;
        // The whole record is compared, so an additional action of another name would fail the
        // step as well.
        EXPECT_EQ(m_Parent->actions, std::vector<std::string>(step.actions, "line_selected"));
        EXPECT_EQ(sounds.m_Played, std::vector<std::string>(step.sounds, "pick"));
    }
}

TEST_F(ListTest, EditingTheLinesKeepsTheSelectionAndTellsTheParent)
{
    ListWidgetPtr list = Load(List(" selected=\"2\"", 4));
    // This makes a second line with the text "line1", at index 4. FindLine must return the first
    // of the two, and all ones as an unsigned number when nothing matches.
    list->AddLine(L"line1");
    EXPECT_EQ(list->FindLine(L"line1"), 1u);
    EXPECT_EQ(list->FindLine(L"none"), unsigned(-1));
    EXPECT_EQ(list->GetLine(9), L"");
    const struct
    {
        const char* what;
        std::function<void()> call;
        int selected;
        unsigned count;
        size_t actions;
    } steps[] = {
        {"select past the end", [&] { list->SelectLine(5, true); }, 2, 5, 0},
        {"remove a line before it", [&] { list->RemoveLine(0); }, 1, 4, 1},
        {"remove a line after it", [&] { list->RemoveLine(3); }, 1, 3, 0},
        {"remove past the end", [&] { list->RemoveLine(3); }, 1, 3, 0},
        {"remove the selected", [&] { list->RemoveLine(1); }, -1, 2, 1},
        {"select silently", [&] { list->SelectLine(1, false); }, 1, 2, 0},
        {"clear the selection", [&] { list->SelectLine(-1, true); }, -1, 2, 1},
        {"clear the lines",
         [&]
         {
             list->SelectLine(0, false);
             list->ClearLines();
         },
         -1, 0, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Parent->actions.clear();
        step.call();
        EXPECT_EQ(list->GetSelectedLine(), step.selected);
        EXPECT_EQ(list->EnumLines(), step.count);
        // The scroll's own "value_changed" passes through too.
        EXPECT_EQ(size_t(std::count(m_Parent->actions.begin(), m_Parent->actions.end(), "line_selected")),
                  step.actions);
    }
}

TEST_F(ListTest, LoadingSelectsTheFirstLineAndReadsTheTemplate)
{
    ListWidgetPtr list = Load(List("", 2));
    EXPECT_EQ(list->GetSelectedLine(), 0);
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"line_selected"}));
    EXPECT_EQ(list->GetLine(1), L"line1");
    EXPECT_EQ(list->EnumLines(), 2u);
    // Five lines of 20 and the insets.
    EXPECT_EQ(list->GetSize().Y, 108);
    // Two lines of 20 and the insets of 4 + 4.
    EXPECT_EQ(list->CalcHeightToFitLines(2), 48);

    ListWidgetPtr bare =
        Load("<list_widget list_template=\"bare\" selected=\"1\"><strings><string text=\"a\"/>"
             "<string text=\"b\"/></strings></list_widget>");
    EXPECT_EQ(bare->GetSelectedLine(), 1);
    // No colours in the template: unselected lines are fully transparent.
    EXPECT_EQ(bare->GetLineLabel(0)->GetColor(), Color(0, 0, 0, 0));
    // A template that names no scroll template gives a list without a scroll bar, so GetScroll may
    // return null.
    EXPECT_EQ(bare->GetScroll(), nullptr);
}

TEST_F(ListTest, TheWheelGoesToTheScrollEvenWhenItIsHidden)
{
    ListWidgetPtr list = Load(List("", 2));
    ASSERT_TRUE(list->GetScroll()->HasFlag(CBaseWidget::FlagHidden));
    // Loading has already sent "line_selected"; it is cleared so that only the answer to the wheel
    // is left.
    m_Parent->actions.clear();
    EXPECT_TRUE(list->OnMouseWheel({10, 10}, -1, 0, false));
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"value_changed"}));

    ListWidgetPtr bare = Load("<list_widget list_template=\"bare\"/>");
    // With no scroll bar to pass it to, the list reports the wheel as not handled.
    EXPECT_FALSE(bare->OnMouseWheel({10, 10}, -1, 0, false));
}
} // namespace

namespace
{
class ListFrameTest : public bwtest::RendererTest
{
};
} // namespace

// Sizes from data beyond any screen: the lines still lay out and draw.
TEST_F(ListFrameTest, AListWiderThanAnyScreenDrawsItsLines)
{
    Open(200, 100, 200, 100);
    widgettest::WidgetLoader<CListWidget> loader{kTemplates};
    ListWidgetPtr list = loader.Load(List(" width=\"1e30\" height=\"100\"", 1));
    ASSERT_EQ(list->GetSize().X, 1e30f);
    // Loaded lines stay centred, far off the screen; a line added now is
    // justified left, as the template says.
    list->AddLine(L"late");
    // The added line is updated before the scene begins, so that the frame shows it in its place.
    list->Update();
    ASSERT_TRUE(m_Renderer->BeginScene());
    list->Draw(m_Renderer.get());
    const bwtest::Frame frame = Present();
    // The insets of 2 leave 196 of the 200 pixels. A full count means that no text covers the
    // selection there, which fits a loaded label centred at about 5e29.
    EXPECT_EQ(frame.Count(0xFFFF0000u, 2, 4, 196, 20), 196u * 20u); // the selected first line
    // The added line keeps its own white until the colours are next set.
    EXPECT_GT(frame.Count(0xFFFFFFFFu, 2, 24, 80, 20), 0u);
    // White in the left part and none from x = 100 on shows that the new text starts at the left
    // edge.
    EXPECT_EQ(frame.Count(0xFFFFFFFFu, 100, 24, 100, 20), 0u);
}
