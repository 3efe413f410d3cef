#include "quest/alphaimagewidget.h"

#include <gtest/gtest.h>

#include "graphics/texture.h"
#include "gui/widgetfactory.h"
#include "gui/widgetmanager.h"
#include "tests/gui/guitestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using bw::gui::CImageWidget;
using bw::gui::CWidget;
using bw::gui::WidgetPtr;
using bw::misc::Vector;

namespace
{
// A window that logs the actions of its children next to the widgets' input.
class ActionWindow : public bw::gui::CBaseWindow
{
public:
    explicit ActionWindow(bwtest::EventLog* log) : m_Log(log) {}
    void OnChildAction(const char* action, CWidget*) override
    {
        m_Log->push_back(std::string("action ") + action);
    }

private:
    bwtest::EventLog* m_Log;
};

AlphaImageWidgetPtr MakeRing(float width, float height, CImageWidget::StretchType stretch)
{
    AlphaImageWidgetPtr ring(new CAlphaImageWidget(bw::String<char, 88>("ring")));
    // The fit starts from the natural size, so the rule comes first.
    ring->SetStretchType(stretch);
    ring->SetSize(width, height);
    return ring;
}

// The ring (32 x 32, clear inside [8, 24)) over a widget that logs what
// passes through, in a 96 x 64 window read back from the frame.
class AlphaImageWidgetTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(96, 64, 96, 64);
        questtest::UnloadMasks();
        m_Window = new ActionWindow(&m_Log);
        m_Window->SetSize(96, 64);
        m_Window->AddWidget(new bwtest::LogWidget(&m_Log, "behind", 96, 64, 0));
        m_Manager.SetMainWindow(m_Window);
        m_Manager.Update();
    }
    void Show(const AlphaImageWidgetPtr& image)
    {
        if (m_Image)
            m_Window->RemoveWidget(m_Image);
        m_Image = image;
        m_Image->SetLayer(1);
        m_Window->AddWidget(m_Image);
        m_Manager.Update();
    }
    bwtest::Frame DrawFrame()
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        m_Manager.Draw(m_Renderer.get());
        return Present();
    }
    void Click(int x, int y)
    {
        m_Manager.ProcessMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        m_Manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // What reached the window's children since the last call.
    bwtest::EventLog TakeLog()
    {
        bwtest::EventLog log;
        log.swap(m_Log);
        return log;
    }

    bwtest::FakeGuiHost m_Host;
    bwtest::EventLog m_Log;
    bw::gui::CWidgetManager m_Manager;
    boost::intrusive_ptr<ActionWindow> m_Window;
    AlphaImageWidgetPtr m_Image;
};
} // namespace

TEST_F(AlphaImageWidgetTest, ClicksOnTheDrawnRingStopThereAndTheRestPassesBehind)
{
    // Fitted proportionally into 96 x 64: drawn twice as large at (16, 0).
    Show(MakeRing(96, 64, CImageWidget::StretchProportional));
    const bwtest::Frame frame = DrawFrame();
    const struct
    {
        int x, y;
        bool consumed;
    } clicks[] = {
        {20, 20, true},  // texel (2, 10) of the border
        {70, 30, true},  // texel (27, 15)
        {17, 62, true},  // texel (0, 31), the image's corner
        {40, 30, false}, // texel (12, 15), the hole
        {4, 4, false},   // left of the image: texel (4, 4) would be opaque
        {90, 60, false}, // right of it
    };
    for (const auto& c : clicks)
    {
        EXPECT_EQ(frame.At(c.x, c.y), c.consumed ? questtest::Blue : questtest::Black) << c.x << "," << c.y;
        Click(c.x, c.y);
        const bwtest::EventLog passed = {"behind down " + std::to_string(c.x) + "," + std::to_string(c.y),
                                         "behind up " + std::to_string(c.x) + "," + std::to_string(c.y)};
        // Neither a consumed press nor its release sends an action.
        EXPECT_EQ(TakeLog(), c.consumed ? bwtest::EventLog() : passed) << c.x << "," << c.y;
    }
}

TEST_F(AlphaImageWidgetTest, EveryStretchIsTestedWhereTheRingIsDrawn)
{
    const struct
    {
        float width, height;
        CImageWidget::StretchType stretch;
    } looks[] = {
        {96, 64, CImageWidget::StretchMaximum},      // 3 x 2 times
        {64, 48, CImageWidget::StretchProportional}, // 48 x 48 at (8, 0)
        {96, 64, CImageWidget::StretchOnlyDecrease}, // 32 x 32 at (32, 16)
        {16, 16, CImageWidget::StretchNo},           // overhanging at (-8, -8)
    };
    for (const auto& look : looks)
    {
        Show(MakeRing(look.width, look.height, look.stretch));
        const bwtest::Frame frame = DrawFrame();
        unsigned blue = 0, compared = 0;
        for (int y = 0; y < 64; y += 3)
            for (int x = 0; x < 96; x += 3)
            {
                const uint32_t pixel = frame.At(x, y);
                // Filtered edges are neither colour: nothing to compare there.
                if (pixel != questtest::Blue && pixel != questtest::Black)
                    continue;
                ++compared;
                blue += pixel == questtest::Blue;
                EXPECT_EQ(m_Image->IsPointOpaque(Vector<int>(x, y)), pixel == questtest::Blue)
                    << look.stretch << " at " << x << "," << y;
            }
        EXPECT_GT(blue, 10u) << look.stretch;
        EXPECT_GT(compared - blue, 10u) << look.stretch;
    }
}

TEST_F(AlphaImageWidgetTest, MovesOverTheRingTellTheParentEachTime)
{
    Show(MakeRing(96, 64, CImageWidget::StretchProportional));
    for (int x : {20, 21, 40, 4})
        m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
    EXPECT_EQ(TakeLog(), (bwtest::EventLog{"action mouse_move", "action mouse_move", "behind move 40,20",
                                           "behind move 4,20"}));
}

TEST_F(AlphaImageWidgetTest, APixelOfAlphaOneIsOpaqueAndOfAlphaZeroIsNot)
{
    // Left half alpha 1, right half alpha 0, both white.
    std::vector<uint32_t> pixels(16 * 16, 0x01FFFFFFu);
    for (size_t i = 0; i < pixels.size(); ++i)
        if (i % 16 >= 8)
            pixels[i] = 0x00FFFFFFu;
    const bw::graphics::CImage faint(MakeTexture(16, 16, pixels));
    AlphaImageWidgetPtr image(new CAlphaImageWidget(faint, bw::Identifier("faint"), 1, 0));
    EXPECT_EQ(image->GetSize(), Vector<float>(16, 16));
    Show(image);
    Click(3, 3);
    Click(12, 3);
    EXPECT_EQ(TakeLog(), (bwtest::EventLog{"behind down 12,3", "behind up 12,3"}));
    // The broadcast pass is never taken.
    EXPECT_FALSE(image->OnMouseDown(Vector<int>(3, 3), CWidget::LeftButton, 0, true));
    EXPECT_FALSE(image->OnMouseUp(Vector<int>(3, 3), CWidget::LeftButton, 0, true));
}

TEST_F(AlphaImageWidgetTest, LoadingRefreshesAPixelCopyThatIsKept)
{
    auto xml = bwtest::ParseXml("<alpha_image_widget image='red'/>");
    WidgetPtr made(bw::gui::CWidgetFactory::Instance()->CreateObject(bw::Identifier("alpha_image_widget")));
    CAlphaImageWidget* red = dynamic_cast<CAlphaImageWidget*>(made.get());
    ASSERT_NE(red, nullptr);
    // Unlike a plain image widget it takes input and is updated.
    EXPECT_FALSE(red->HasFlag(CWidget::FlagDisabled));
    red->Load(xml->GetFirstChild(), bw::core::CSettingsGroup::GetEmptyGroup());
    ASSERT_EQ(red->GetSize(), Vector<float>(16, 16));
    EXPECT_TRUE(red->IsPointOpaque(Vector<int>(5, 5)));

    // The copy made by the test goes stale...
    const bw::graphics::CTexture* texture = red->GetImage().GetTexture();
    uint32_t* pixel = texture->GetPixelAddress(5, 5, 0);
    ASSERT_NE(pixel, nullptr);
    *pixel = 0;
    EXPECT_FALSE(red->IsPointOpaque(Vector<int>(5, 5)));
    // ...and is read from the texture again when a widget loads it.
    red->Load(xml->GetFirstChild(), bw::core::CSettingsGroup::GetEmptyGroup());
    EXPECT_TRUE(red->IsPointOpaque(Vector<int>(5, 5)));
}

TEST(AlphaImageWidget, TheMasksAnswerThroughTheImagesRectangle)
{
    // No device: only the masks can tell.
    questtest::LoadMasks();
    AlphaImageWidgetPtr ring = MakeRing(96, 64, CImageWidget::StretchProportional);
    const struct
    {
        int x, y;
        bool opaque;
    } points[] = {{20, 20, true}, {70, 30, true}, {40, 30, false}, {4, 4, false}, {80, 10, false}};
    for (const auto& p : points)
        EXPECT_EQ(ring->IsPointOpaque(Vector<int>(p.x, p.y)), p.opaque) << p.x << "," << p.y;
    questtest::UnloadMasks();
}

TEST(AlphaImageWidget, WithoutATextureEveryClickPassesThrough)
{
    AlphaImageWidgetPtr none(new CAlphaImageWidget(bw::String<char, 88>("no_such_texture")));
    none->SetSize(20, 20);
    EXPECT_FALSE(none->IsPointOpaque(Vector<int>(5, 5)));
    EXPECT_FALSE(none->OnMouseDown(Vector<int>(5, 5), CWidget::LeftButton, 0, false));
    EXPECT_FALSE(none->OnMouseMove(Vector<int>(5, 5), 0, false));
}
