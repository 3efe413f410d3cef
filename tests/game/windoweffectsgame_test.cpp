// The sample game's windows with the effects their templates name, in a
// headless game on a clock the test drives: the main menu grows and fades in
// and shrinks out when it closes; the options window drops in and goes up.
#include "core/settings.h"
#include "game/app.h"
#include "gui/window.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

namespace
{
using bw::gui::CBaseWidget;

class GameWindowEffectsTest : public bwtest::GameInProcessTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameInProcessTest::SetUp());
        ASSERT_TRUE(m_Play.StartApp());
        m_Desktop = new bw::gui::CBaseWindow();
        m_Desktop->SetSize(1024, 768);
        m_Play.App().SetMainWindow(m_Desktop);
        m_Play.FrameAt(0);
    }
    void TearDown() override
    {
        m_Desktop.reset();
        GameInProcessTest::TearDown();
    }
    // The window of the sample's gui.xml, at the offset given (the options,
    // 256 x 192, in the middle of the screen; the main menu fills it).
    boost::intrusive_ptr<bw::gui::CWindow> Load(const char* id, float x = 384, float y = 288)
    {
        const bw::core::CSettings& settings = *m_Play.App().GetSettings();
        boost::intrusive_ptr<bw::gui::CWindow> window(new bw::gui::CWindow());
        window->Load(settings.GetChildByAttribute("window", "id", id, true),
                     settings.GetChild("GUITemplates"));
        window->SetOffset(x, y);
        return window;
    }
    // The middle of the screen, and a strip along the top left corner of the
    // options or of the screen, which a window at 0.9 of its size leaves out.
    int Middle() const { return m_Play.Brightness(496, 374, 32, 20); }
    int Corner() const { return m_Play.Brightness(386, 290, 8, 6); }
    int ScreenCorner() const { return m_Play.Brightness(2, 2, 8, 6); }
    // Rows 30 to 40 across the window's width: inside a window whose top is
    // above the screen.
    int Top() const { return m_Play.Brightness(400, 30, 224, 10); }

    bw::gui::BaseWindowPtr m_Desktop;
};

TEST_F(GameWindowEffectsTest, TheMainMenuGrowsAndFadesInAndShrinksOutWhenItCloses)
{
    auto menu = Load("main_menu", 0, 0);
    m_Desktop->AddChildWindow(menu);
    m_Play.FrameAt(0);
    EXPECT_EQ(Middle(), 0) << "transparent at first";
    EXPECT_TRUE(menu->HasFlag(CBaseWidget::FlagDisabled));
    m_Play.FrameAt(125);
    const int half = Middle();
    EXPECT_EQ(ScreenCorner(), 0) << "at 0.9 of its size";
    m_Play.FrameAt(250);
    const int shown = Middle();
    const int corner = ScreenCorner();
    EXPECT_GT(shown, 60);
    EXPECT_GT(corner, 30);
    EXPECT_NEAR(half, shown / 2, shown / 8) << "half faded in";
    EXPECT_FALSE(menu->HasFlag(CBaseWidget::FlagDisabled));
    m_Play.FrameAt(1000);
    EXPECT_EQ(Middle(), shown) << "the window stays";

    m_Desktop->RemoveChildWindow();
    m_Play.FrameAt(1016);
    EXPECT_NEAR(Middle(), shown, shown / 8) << "drawn on after it closed";
    m_Play.FrameAt(1125);
    EXPECT_NEAR(Middle(), half, shown / 8) << "half faded out";
    EXPECT_EQ(ScreenCorner(), 0) << "shrunk";
    m_Play.FrameAt(1250);
    EXPECT_EQ(Middle(), 0);
    m_Play.FrameAt(1266);
    EXPECT_TRUE(m_Desktop->GetWidgets().empty()) << "nothing keeps drawing it";
    EXPECT_EQ(Middle(), 0);
}

TEST_F(GameWindowEffectsTest, TheOptionsDropInAndGoUp)
{
    auto options = Load("options");
    m_Desktop->AddChildWindow(options);
    m_Play.FrameAt(0);
    EXPECT_EQ(Middle(), 0) << "above the screen";
    EXPECT_EQ(Top(), 0);
    m_Play.FrameAt(300);
    EXPECT_EQ(Middle(), 0) << "half way down";
    EXPECT_GT(Top(), 30);
    EXPECT_TRUE(options->HasFlag(CBaseWidget::FlagDisabled));
    m_Play.FrameAt(600);
    const int shown = Middle();
    EXPECT_GT(shown, 60) << "landed";
    EXPECT_EQ(Top(), 0);
    EXPECT_FALSE(options->HasFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(options->GetOffset(), bw::misc::Vector<float>(384, 288));

    m_Desktop->RemoveChildWindow();
    m_Play.FrameAt(600);
    EXPECT_EQ(Middle(), shown) << "drawn on after it closed";
    m_Play.FrameAt(800);
    EXPECT_EQ(Middle(), 0) << "half way up";
    EXPECT_GT(Top(), 30);
    m_Play.FrameAt(1000);
    EXPECT_EQ(Top(), 0);
    m_Play.FrameAt(1016);
    EXPECT_TRUE(m_Desktop->GetWidgets().empty());
    EXPECT_EQ(Log().find("up_down_effects"), std::string::npos) << "the sample has its timing";
}
} // namespace
