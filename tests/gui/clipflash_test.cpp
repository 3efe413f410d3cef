/*
 * Checks how the clip and Flash widgets get their size and what they put on the screen. LoadClip
 * makes a clip widget from an XML element once the clips have been loaded. The frame tests place a
 * widget in a window, update and draw it, then count pixels of one colour.
 */
#include "anim/clipsloader.h"
#include "core/settings.h"
#include "gui/clipwidget.h"
#include "gui/flashwidget.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

boost::intrusive_ptr<CClipWidget> LoadClip(const std::string& element)
{
    // A static local runs the loading once, on the first call. The kept result makes later calls
    // report a failed load too.
    static const bool loaded = bw::misc::anim::CClipsLoader::GetInstance()->Load();
    EXPECT_TRUE(loaded);
    // The parsed element is gone when the function returns, so the widget must not need it after
    // Load.
    auto settings = ParseXml(element);
    boost::intrusive_ptr<CClipWidget> widget(new CClipWidget());
    widget->Load(settings->GetFirstChild(), bw::core::CSettingsGroup::GetEmptyGroup());
    return widget;
}

TEST(ClipWidget, TheClipGivesTheSizeAndFollowsTheWidget)
{
    // The sample's "loading" clip has a 400 x 160 view.
    auto widget = LoadClip("<clip_widget clip=\"loading\"/>");
    EXPECT_EQ(widget->GetSize(), Vector<float>(400, 160));
    EXPECT_EQ(widget->GetClip().GetSize(), Vector<float>(400, 160));
    widget->SetSize(200, 80);
    EXPECT_EQ(widget->GetClip().GetSize(), Vector<float>(200, 80));
    // SetSize scales the clip but leaves the preferred size at the clip's own view.
    EXPECT_EQ(widget->GetPreferredSize(), Vector<float>(400, 160));

    // Without a clip the widget is still usable: it has no size and an empty clip.
    auto empty = LoadClip("<clip_widget/>");
    EXPECT_EQ(empty->GetSize(), Vector<float>(0, 0));
    EXPECT_TRUE(empty->GetClip().GetObjects().empty());
}

// Fills its rectangle red and counts its updates.
struct RedChild : CWidget
{
    RedChild() : CWidget(Identifier("red"), 0, 0) { SetSize(64, 64); }
    void DoUpdate() override { ++updates; }
    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        // The red covers the whole 64 x 64 window, so it could not be missed if the child were
        // drawn.
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, 64, 64)),
                                    bw::graphics::Color(255, 0, 0, 255));
    }
    int updates = 0;
};

class ClipFrameTest : public RendererTest
{
};

TEST_F(ClipFrameTest, ChildrenAreUpdatedButNotDrawn)
{
    Open(64, 64, 64, 64);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(64, 64);
    auto widget = LoadClip("<clip_widget/>");
    boost::intrusive_ptr<RedChild> child(new RedChild());
    widget->AddWidget(child);
    window->AddWidget(widget);
    window->Update();
    window->Update();
    // Each update of the window reaches the child once through the clip widget.
    EXPECT_EQ(child->updates, 2);
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    EXPECT_EQ(Present().Count(0xFFFF0000u, 0, 0, 64, 64), 0u);
}

class FlashWidgetTest : public RendererTest
{
};

TEST_F(FlashWidgetTest, AMovieThatCannotLoadStillSizesTheWidgetAndDrawsNothing)
{
    Open(64, 64, 64, 64);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(64, 64);
    boost::intrusive_ptr<CFlashWidget> flash(new CFlashWidget());
    EXPECT_EQ(flash->GetSize(), Vector<float>(0, 0));
    // The size comes from the arguments, so it holds although the file does not exist.
    flash->LoadMovie(L"no/such/movie.swf", 40, 30, bw::String<char, 88>());
    EXPECT_EQ(flash->GetSize(), Vector<float>(40, 30));
    window->AddWidget(flash);
    window->Update();
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    // All 4096 pixels must be opaque black, so a single one drawn by the widget fails the test.
    EXPECT_EQ(frame.Count(0xFF000000u, 0, 0, 64, 64), 64u * 64u);
}
} // namespace
