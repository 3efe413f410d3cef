// The sample game on a real X server: an Xvfb of the test's own (1280 x
// 1024, no window manager), each test run alone under it, the player's
// clicks injected through XTest where the options are drawn. The first frame
// the game presents shows its first logo; "Full screen" and "Proportions"
// tick and untick where their boxes are drawn, in a window and in full
// screen, and the picture follows each change.
#include "game/app.h"
#include "graphics/renderer.h"
#include "tests/game/gameinprocess.h"
#include "tests/support/secondprocess.h"
#include "tests/support/xdisplay/xdisplay.h"

#include "backends/d3d9/d3d9seam.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using bwtest::Box;
using bwtest::ScreenImage;

const int kScreenWidth = 1280, kScreenHeight = 1024;
// The window of 1024 x 768, centred on the screen.
const Box kWindow{128, 128, 1024, 768};
// The first logo's bars; the check boxes' frame and the mark of a ticked one.
const uint32_t kLogoYellow = 0xEFB428, kBoxBlue = 0x3C5AE6, kTickMagenta = 0xDC3CA0;

class SampleScreenTest : public bwtest::GameInProcessTest
{
protected:
    void TearDown() override
    {
        d3d9seam::SetPresentObserver(nullptr);
        GameInProcessTest::TearDown();
    }
    // Turns of the game's loop 16 ms of its clock apart until the condition
    // holds (10 s at the most).
    bool FramesUntil(const std::function<bool()>& done)
    {
        return bwtest::RepeatUntil(
            [&]
            {
                m_Play.HandleWindowMessages();
                m_Play.FrameAt(m_Play.time + 16);
                return done();
            });
    }
    // The options' check boxes as drawn: "Full screen", "Proportions",
    // "Cursors", top to bottom.
    std::vector<Box> Boxes(const ScreenImage& screen) const { return screen.Patches(kBoxBlue, 100); }
    // The three boxes drawn where they were drawn the frame before: the
    // options window has slid in and stays.
    bool BoxesStill(const ScreenImage& screen)
    {
        std::vector<Box> boxes = Boxes(screen);
        const bool still = boxes.size() == 3 && boxes == m_LastBoxes;
        m_LastBoxes = boxes;
        return still;
    }
    bool Ticked(const ScreenImage& screen, const Box& box) const
    {
        return screen.Count(kTickMagenta, box) > 0;
    }

    bwtest::CXClient m_Client;
    std::vector<Box> m_LastBoxes;
};

TEST_F(SampleScreenTest, TheFirstFramePresentedShowsTheFirstLogo)
{
    BW_RUN_UNDER_XVFB(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(m_Client.Open());
    // The screen read back at the first present.
    int presents = 0;
    ScreenImage first;
    d3d9seam::SetPresentObserver(
        [&]
        {
            if (++presents == 1)
                first = m_Client.ScreenOnceDrawn(kWindow);
        });
    ASSERT_TRUE(m_Play.Start());
    // The loop's first turn: the window's messages (its first paint among
    // them), a tick, a frame.
    m_Play.HandleWindowMessages();
    m_Play.FrameAt(0);
    ASSERT_GE(presents, 1);
    EXPECT_EQ(presents, 1) << "one frame presented, the loop's";
    // The screen shows the frame the game drew, and that frame the logo.
    ASSERT_EQ(m_Play.Width(), 1024u);
    ASSERT_EQ(m_Play.Height(), 768u);
    int differ = 0;
    for (int y = 0; y < kWindow.height; ++y)
        for (int x = 0; x < kWindow.width; ++x)
            differ += first.At(kWindow.x + x, kWindow.y + y) != m_Play.Pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the window that are not the frame's";
    EXPECT_GT(first.Count(kLogoYellow, kWindow), 5000) << "the logo's yellow";
}

TEST_F(SampleScreenTest, TheOptionsTickAndUntickWhereTheirBoxesAreDrawnInAWindowAndInFullScreen)
{
    BW_RUN_UNDER_XVFB(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(m_Client.Open());
    StartToTheMenu();
    Press(bwtest::kMenuOptions);
    const int opened = m_Play.time;
    Settle();
    ASSERT_TRUE(TopWindowIs("options"));
    bw::graphics::CRenderer* renderer = m_Play.App().GetRenderer();

    // Each step: the box clicked where it is drawn now, and what the screen
    // then shows: a window or the whole screen, and the design scaled by
    // 1.25 (proportions kept: bars of 32 above and below) or by 1.25 x 1.33.
    const struct
    {
        const char* name;
        int box; // 0 "Full screen", 1 "Proportions"
        bool fullscreen, keep;
        int boxWidth, boxHeight; // a 24 x 24 box as drawn then
    } steps[] = {
        {"full screen ticked in the window", 0, true, true, 30, 30},
        {"proportions unticked in full screen", 1, true, false, 30, 32},
        {"full screen unticked, stretched", 0, false, false, 24, 24},
        {"proportions ticked again in the window", 1, false, true, 24, 24},
    };
    ScreenImage screen;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            screen = m_Client.Screen();
            // The window takes clicks once it has come in (1.3 s).
            return BoxesStill(screen) && m_Play.time >= opened + 1300;
        }));
    std::vector<Box> boxes = Boxes(screen);
    EXPECT_FALSE(Ticked(screen, boxes[0]));
    EXPECT_TRUE(Ticked(screen, boxes[1]));
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        const Box clicked = boxes[static_cast<size_t>(step.box)];
        m_Client.Click(clicked.CentreX(), clicked.CentreY());
        const bool shown = FramesUntil(
            [&]
            {
                screen = m_Client.Screen();
                boxes = Boxes(screen);
                return BoxesStill(screen) && renderer->IsFullscreen() == step.fullscreen &&
                       renderer->GetKeepProportions() == step.keep && boxes[0].width == step.boxWidth &&
                       boxes[0].height == step.boxHeight;
            });
        ASSERT_TRUE(shown) << "full screen " << renderer->IsFullscreen() << ", proportions "
                           << renderer->GetKeepProportions() << ", " << boxes.size() << " boxes drawn";
        EXPECT_EQ(Ticked(screen, boxes[0]), step.fullscreen);
        EXPECT_EQ(Ticked(screen, boxes[1]), step.keep);
        // The picture: the window's, or the whole screen's.
        const int left = step.fullscreen ? 0 : kWindow.x;
        const int top = step.fullscreen ? (step.keep ? 32 : 0) : kWindow.y;
        const double scaleX = step.fullscreen ? 1.25 : 1,
                     scaleY = step.fullscreen ? (step.keep ? 1.25 : 4 / 3.0) : 1;
        // "Full screen" at (400, 372) of the design, 24 x 24.
        EXPECT_NEAR(boxes[0].x, left + 400 * scaleX, 1.5);
        EXPECT_NEAR(boxes[0].y, top + 372 * scaleY, 1.5);
    }
}
} // namespace
