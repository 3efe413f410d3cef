/*
 * Checks the progress bar and the toolbar, from the attributes they load to the sizes, pixels and
 * mouse handling that result. The fixtures join a test class with the layout loader, so that a
 * test can turn a line of markup into a widget, under a window of its own where drawing or
 * dragging needs one. The progress tests compare the bar's image with its value, first by numbers
 * and then in a drawn frame. The toolbar tests follow a press to either the button or the
 * background, and the drag that starts from the latter.
 */
#include "core/settings.h"

#include "gui/buttonwidget.h"
#include "gui/progressbarwidget.h"
#include "gui/toolbarwidget.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"
#include <algorithm>

namespace
{
using namespace bwtest;
typedef bw::misc::Rect<float> RectF;

const char* const Templates = "<GUITemplates><button_template id=\"b\" image=\"strip\"/></GUITemplates>";

class LoadedWidgetTest : public ::testing::Test, public widgettest::LayoutLoader
{
protected:
    LoadedWidgetTest() : LayoutLoader(Templates) {}
};
class ProgressBar : public LoadedWidgetTest
{
};
class Toolbar : public LoadedWidgetTest
{
};

TEST_F(ProgressBar, TheProgressImageIsRevealedNotSqueezed)
{
    auto bar =
        Load<CProgressBarWidget>("<progress_bar_widget frame=\"frame\" progress=\"wide\" width=\"200\" "
                                 "height=\"20\"/>");
    // A quarter of 200 makes the image widget 50 wide, but the image in it keeps its width of 200.
    // Clipping cuts off the rest, so a change of value uncovers more of the picture and does not
    // rescale it.
    bar->SetValue(0.25f);
    EXPECT_EQ(bar->GetFrameImage()->GetSize(), Vector<float>(200, 20));
    EXPECT_EQ(bar->GetProgressImage()->GetSize(), Vector<float>(50, 20));
    EXPECT_EQ(bar->GetProgressImage()->GetImage().GetRect().Width, 200);
    EXPECT_TRUE(bar->GetProgressImage()->HasFlag(CBaseWidget::FlagClipDraw));
    EXPECT_EQ(bar->GetProgressImage()->GetImage().GetFlags(), int(bw::graphics::CImage::FlagBoxImage));
    // The share outlives a resize: 0.25 of the new width of 100 is 25, without SetValue being
    // called again.
    bar->SetSize(100, 10);
    EXPECT_EQ(bar->GetProgressImage()->GetSize(), Vector<float>(25, 10));
    // Values are held to the range 0 to 1: 1.5 is stored as 1 and -0.2 as 0.
    const struct
    {
        float set, stored;
    } values[] = {{1.5f, 1}, {-0.2f, 0}, {0.5f, 0.5f}};
    for (const auto& v : values)
    {
        bar->SetValue(v.set);
        EXPECT_EQ(bar->GetValue(), v.stored);
    }
    // With no width or height given, the bar takes a natural size from its images.
    auto natural = Load<CProgressBarWidget>("<progress_bar_widget frame=\"frame\" progress=\"small\"/>");
    EXPECT_EQ(natural->GetSize(), Vector<float>(50, 40));
}

class ProgressFrameTest : public RendererTest, public widgettest::LayoutLoader
{
protected:
    ProgressFrameTest() : LayoutLoader(Templates) {}
};

TEST_F(ProgressFrameTest, AQuarterBarShowsTheLeftQuarter)
{
    Open(200, 40, 200, 40);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(200, 40);
    auto bar = Load<CProgressBarWidget>(
        "<progress_bar_widget progress=\"wide\" width=\"200\" height=\"20\"/>", window.get());
    bar->SetValue(0.25f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    // The bar was loaded into the window, so drawing the window draws it too.
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    EXPECT_EQ(frame.At(10, 10), 0xFFFFFFFFu);
    // A quarter of 200 ends at x = 50. The pixels at 49 and 51 lie on either side of that edge,
    // and y = 30 is below the bar, which is 20 high.
    EXPECT_EQ(frame.At(49, 10), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(51, 10), 0xFF000000u);
    EXPECT_EQ(frame.At(10, 30), 0xFF000000u);
}

TEST_F(Toolbar, DraggableOnlyForTheExactTrueAndSizedByItsBackground)
{
    // A missing attribute counts as true. Once it is present the text must match "true" exactly,
    // so even "True" turns dragging off.
    const struct
    {
        const char* attribute;
        bool draggable;
    } cases[] = {
        {"", true}, {"draggable=\"true\"", true}, {"draggable=\"True\"", false}, {"draggable=\"no\"", false}};
    for (const auto& c : cases)
    {
        auto bar =
            Load<CToolbarWidget>(std::string("<toolbar_widget back_image=\"small\" ") + c.attribute + "/>");
        EXPECT_EQ(bar->IsDraggable(), c.draggable) << c.attribute;
        EXPECT_EQ(bar->GetSize(), Vector<float>(50, 40));
    }
    auto sized = Load<CToolbarWidget>("<toolbar_widget back_image=\"small\" width=\"90\" height=\"60\"/>");
    // An explicit size wins over the 50 by 40 of the picture, and after the update the background
    // has been stretched to fill it.
    sized->Update();
    EXPECT_EQ(sized->GetSize(), Vector<float>(90, 60));
    EXPECT_EQ(sized->GetBackImage()->GetSize(), Vector<float>(90, 60));
}

TEST_F(Toolbar, TheBackgroundDragsAndTheButtonsPress)
{
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(400, 300);
    auto bar = Load<CToolbarWidget>("<toolbar_widget back_image=\"small\" x=\"100\" y=\"100\">"
                                    "<button_widget id=\"ok\" button_template=\"b\" x=\"30\" y=\"20\"/>"
                                    "</toolbar_widget>",
                                    window.get());
    auto button = boost::dynamic_pointer_cast<CButtonWidget>(bar->GetWidget(Identifier("ok"), false));
    ASSERT_TRUE(button);
    // Mouse points count from the bar's own corner, not from the window's: (35, 25) lies just
    // inside the button at (30, 20). The button takes the press, so no drag begins.
    EXPECT_TRUE(bar->OnMouseDown(Vector<int>(35, 25), CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StatePressed);
    bar->OnMouseUp(Vector<int>(35, 25), CBaseWidget::LeftButton, 0, false);

    EXPECT_TRUE(bar->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false));
    bar->OnMouseMove(Vector<int>(15, 0), 0, false);
    // The first move shifted the bar by (15, 0) - (5, 5) = (10, -5), from (100, 100) to (110, 95).
    // A pointer at rest on the screen is now at (5, 5) within the bar again, so this second move
    // must add nothing.
    bar->OnMouseMove(Vector<int>(5, 5), 0, true);
    EXPECT_EQ(bar->GetOffset(), Vector<float>(110, 95));
    bar->OnMouseUp(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true);
    EXPECT_FALSE(bar->IsDragging());

    // Loading a second time must not leave two backgrounds behind: after the update just one image
    // widget may be among the children.
    bar->Load(bw::core::CSettingsGroup::GetEmptyGroup(), bw::core::CSettingsGroup::GetEmptyGroup());
    bar->Update();
    const WidgetList& children = bar->GetWidgets();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](const WidgetPtr& w)
                            { return dynamic_cast<CImageWidget*>(w.get()) != nullptr; }),
              1);
}
} // namespace
