// The application's screen modes on a real X server: an Xvfb of the test's
// own (1280 x 1024, no window manager), each test run alone under it. In a
// window, full screen at the desktop's size and full screen at modes of its
// own, with and without kept proportions, the picture is where the mode puts
// it and a click injected through XTest where a control is drawn lands on
// that control, after every switch. And the first frame the window presents
// shows the main window.
#include "app/application.h"

#include "app/standaloneapplicationwindows.h"
#include "backends/d3d9/d3d9seam.h"
#include "core/log.h"
#include "graphics/renderer.h"
#include "gui/basewindow.h"
#include "tests/support/isolation.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"
#include "tests/support/xdisplay/xdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using bw::misc::Vector;
using bwtest::Box;
using bwtest::ScreenImage;

const int kScreenWidth = 1280, kScreenHeight = 1024;
const uint32_t kGrey = 0x808080;

// A control: a square of one colour at a place of the design (1024 x 768).
struct Target
{
    uint32_t colour;
    bw::misc::Rect<float> rect;
};
const Target kTargets[] = {{0xE02020, bw::misc::Rect<float>(96, 64, 64, 48)},
                           {0x20C040, bw::misc::Rect<float>(860, 650, 72, 56)}};

bw::graphics::Color ColourOf(uint32_t rgb)
{
    return bw::graphics::Color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// The design area in grey with the controls on it; the presses it takes, in
// design pixels.
class TargetsWindow : public bw::gui::CBaseWindow
{
public:
    explicit TargetsWindow(std::vector<Vector<int>>& presses) : m_Presses(presses) {}
    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, 1024, 768)),
                                    ColourOf(kGrey));
        for (const Target& target : kTargets)
            renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(target.rect), ColourOf(target.colour));
    }
    bool OnMouseDown(const Vector<int>& point, MouseButtons, int, bool broadcast) override
    {
        if (!broadcast)
            m_Presses.push_back(point);
        return true;
    }

private:
    std::vector<Vector<int>>& m_Presses;
};

struct Mode
{
    const char* name;
    bool fullscreen;
    int width, height; // 0 x 0: the desktop's size
    bool keep;
    int screenWidth, screenHeight; // the screen in that mode
    Box design;                    // where the design area shows on it
    // Asked of the renderer (as a script can), not of the application,
    // which would choose a mode of the display's.
    bool byRenderer = false;
};

class ScreenModesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        d3d9seam::SetPresentObserver(nullptr);
        if (m_App)
        {
            m_App->DoShutdown();
            delete m_App;
        }
        bw::diag::CLog::GetInstance()->Close();
    }
    // Under the test's display: the application with the design size of
    // 1024 x 768 and the X client; display modes of 1280 x 720 and
    // 1024 x 768 are offered beside the desktop's.
    void Start()
    {
        ASSERT_TRUE(m_Client.Open());
        ASSERT_TRUE(m_Client.AddMode(1280, 720));
        ASSERT_TRUE(m_Client.AddMode(1024, 768));
        ASSERT_TRUE(m_Dir.Enter());
        bwtest::WriteFile("game.xml",
                          "<?xml version=\"1.0\"?>\n<settings company=\"Co\" product=\"Modes\"/>\n");
        m_App = new bw::core::CApplication();
        m_App->SetSystemIntegration(&m_Platform);
        m_App->LimitFPS(0);
        m_App->GetRenderer()->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_App->Init());
    }
    void SwitchAndClick(const Mode& mode, const Mode* previous);
    void SwitchAndClickEach(const std::vector<Mode>& modes);
    // One turn of the message loop: the window's messages, a tick, a frame.
    void Frame()
    {
        m_Platform.HandleWaitingMessages();
        m_App->Tick();
        m_App->Render();
    }
    // Turns of the loop until the condition holds (10 s at the most).
    bool FramesUntil(const std::function<bool()>& done)
    {
        return bwtest::RepeatUntil(
            [&]
            {
                Frame();
                return done();
            });
    }

    bwtest::AppFolder m_Dir;
    bwtest::CXClient m_Client;
    bw::core::CStandaloneApplicationWindows m_Platform{false};
    bw::core::CApplication* m_App = nullptr;
    std::vector<Vector<int>> m_Presses;
};

// The mode set (the application's switch when it is another than the one
// before), the picture shown as the mode has it, and a click where each
// control is drawn landing on that control.
void ScreenModesTest::SwitchAndClick(const Mode& mode, const Mode* previous)
{
    SCOPED_TRACE(mode.name);
    m_App->GetRenderer()->SetKeepProportions(mode.keep);
    if (mode.byRenderer)
        m_App->GetRenderer()->InitWindow(mode.fullscreen, true, static_cast<unsigned>(mode.width),
                                         static_cast<unsigned>(mode.height));
    else if (!previous || previous->fullscreen != mode.fullscreen || previous->width != mode.width ||
             previous->height != mode.height)
        m_App->ChangeScreenMode(mode.fullscreen, true, mode.width, mode.height);
    EXPECT_EQ(m_App->GetRenderer()->IsFullscreen(), mode.fullscreen);

    ScreenImage screen;
    const bool shown = FramesUntil(
        [&]
        {
            screen = m_Client.Screen();
            return screen.width == mode.screenWidth && screen.height == mode.screenHeight &&
                   screen.Find(kGrey) == mode.design;
        });
    ASSERT_TRUE(shown) << "the screen is " << screen.width << " x " << screen.height << ", the design area "
                       << ::testing::PrintToString(screen.Find(kGrey));
    for (const Target& target : kTargets)
    {
        const Box drawn = screen.Find(target.colour);
        ASSERT_GT(drawn.width, 0) << "the control of colour " << std::hex << target.colour << " is drawn";
        const size_t before = m_Presses.size();
        m_Client.Click(drawn.CentreX(), drawn.CentreY());
        ASSERT_TRUE(FramesUntil([&] { return m_Presses.size() > before; }))
            << "the click at " << drawn.CentreX() << ", " << drawn.CentreY() << " reaches the window";
        const Vector<int> at = m_Presses.back();
        const float centreX = target.rect.X + target.rect.Width / 2,
                    centreY = target.rect.Y + target.rect.Height / 2;
        EXPECT_LE(std::fabs(static_cast<float>(at.X) - centreX), 2.0f)
            << "pressed at " << at.X << ", " << at.Y << " of the design; the control's centre is " << centreX
            << ", " << centreY;
        EXPECT_LE(std::fabs(static_cast<float>(at.Y) - centreY), 2.0f)
            << "pressed at " << at.X << ", " << at.Y << " of the design; the control's centre is " << centreX
            << ", " << centreY;
    }
}

void ScreenModesTest::SwitchAndClickEach(const std::vector<Mode>& modes)
{
    m_App->SetMainWindow(new TargetsWindow(m_Presses));
    const Mode* previous = nullptr;
    for (const Mode& mode : modes)
    {
        ASSERT_NO_FATAL_FAILURE(SwitchAndClick(mode, previous));
        previous = &mode;
    }
}

// Windows are centred on the screen; a design of 4:3 kept in 5:4 gets bars
// above and below, in 16:9 and 3:2 beside.
TEST_F(ScreenModesTest, ClicksLandOnTheControlsDrawnInEveryModeAndAfterEverySwitch)
{
    BW_RUN_UNDER_XVFB(kScreenWidth, kScreenHeight);
    ASSERT_NO_FATAL_FAILURE(Start());
    SwitchAndClickEach({
        {"a window of 1024 x 768", false, 1024, 768, true, 1280, 1024, {128, 128, 1024, 768}},
        {"full screen at the desktop's size, kept", true, 0, 0, true, 1280, 1024, {0, 32, 1280, 960}},
        {"full screen at the desktop's size, stretched", true, 0, 0, false, 1280, 1024, {0, 0, 1280, 1024}},
        {"full screen at 1280 x 720, kept", true, 1280, 720, true, 1280, 720, {160, 0, 960, 720}},
        {"full screen at 1280 x 720, stretched", true, 1280, 720, false, 1280, 720, {0, 0, 1280, 720}},
        {"a window of 900 x 600, kept", false, 900, 600, true, 1280, 1024, {240, 212, 800, 600}},
        {"a window of 900 x 600, stretched", false, 900, 600, false, 1280, 1024, {190, 212, 900, 600}},
        {"full screen at 1024 x 768", true, 1024, 768, true, 1024, 768, {0, 0, 1024, 768}},
        // Frames of 800 x 600 stretched over the display's nearest mode.
        {"full screen at 800 x 600", true, 800, 600, true, 1024, 768, {0, 0, 1024, 768}, true},
        {"a window of 1024 x 768 again", false, 1024, 768, true, 1280, 1024, {128, 128, 1024, 768}},
    });
}

// A game whose options say full screen makes its window full screen.
TEST_F(ScreenModesTest, AWindowMadeInFullScreenCoversTheScreenAndTakesClicksThere)
{
    BW_RUN_UNDER_XVFB(kScreenWidth, kScreenHeight);
    ASSERT_NO_FATAL_FAILURE(Start());
    SwitchAndClickEach({
        {"full screen at 1280 x 720, kept", true, 1280, 720, true, 1280, 720, {160, 0, 960, 720}},
        {"a window of 1024 x 768", false, 1024, 768, true, 1280, 1024, {128, 128, 1024, 768}},
        {"full screen at the desktop's size, kept", true, 0, 0, true, 1280, 1024, {0, 32, 1280, 960}},
    });
}

TEST_F(ScreenModesTest, TheFirstFramePresentedShowsTheMainWindow)
{
    BW_RUN_UNDER_XVFB(kScreenWidth, kScreenHeight);
    ASSERT_NO_FATAL_FAILURE(Start());
    m_App->ChangeScreenMode(false, true, 1024, 768);
    m_App->SetMainWindow(new TargetsWindow(m_Presses));
    // The loop as the game runs it; the screen read back at its first
    // present, which ends it.
    int presents = 0;
    ScreenImage first;
    d3d9seam::SetPresentObserver(
        [&]
        {
            if (++presents > 1)
                return;
            first = m_Client.ScreenOnceDrawn(Box{128, 128, 1024, 768});
            m_Platform.Stop();
        });
    m_Platform.Run();
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(first.Find(kGrey), (Box{128, 128, 1024, 768}));
    for (const Target& target : kTargets)
        EXPECT_EQ(first.Find(target.colour),
                  (Box{128 + static_cast<int>(target.rect.X), 128 + static_cast<int>(target.rect.Y),
                       static_cast<int>(target.rect.Width), static_cast<int>(target.rect.Height)}));
}
} // namespace
