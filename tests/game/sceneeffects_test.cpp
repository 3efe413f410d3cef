// The drop, go-up and scene effects on the game clock, as drawn: a window
// falling onto its place and wobbling until a zero crossing, a closed window
// sliding up and out and then let go, a widget growing out of a point, and
// the drop and go-up without their settings.
#include "game/sceneeffects.h"

#include "tests/core/logcapture.h"
#include "tests/game/effectwindows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using bw::gui::CBaseWidget;
using game::Color;
using game::Vec2;
using namespace effecttest;

// Pixels read back as alpha, red, green, blue, while Color takes alpha last: Color(0, 255, 0, 255)
// comes back as kGreen.
const uint32_t kWhite = 0xFFFFFFFFu, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// The drop and go-up times are kept for the whole process once read. They are reset on both sides
// of each test, so that a test reads its own attributes and leaves none to the next.
class SceneEffectTest : public EffectWindowTest
{
protected:
    void SetUp() override
    {
        EffectWindowTest::SetUp();
        game::ResetUpDownEffectTimes();
    }
    void TearDown() override
    {
        game::ResetUpDownEffectTimes();
        EffectWindowTest::TearDown();
    }
    // The "up_down_effects" group with these attributes.
    const bw::core::CSettingsGroup& UpDown(const std::string& attributes)
    {
        return Effects("<up_down_effects " + attributes + "/>").GetChild("up_down_effects");
    }
};

TEST_F(SceneEffectTest, AWindowDropsOntoItsPlaceAndEndsAtAZeroCrossingOfItsWobble)
{
    // The window covers x 70 to 129 and y 40 to 79 at its place. At the start its offset of -290
    // puts its lower edge, 40 further down, at -250.
    auto window = Window(70, 40, 60, 40, Color(0, 255, 0, 255));
    window->m_Show = new game::CDropEffect(UpDown("drop_time=\"1000\" sin_time=\"500\" sin_height=\"18\" "
                                                  "sin_koef=\"5\""));
    m_Root->AddChildWindow(window);

    Frame frame = FrameAt(0);
    EXPECT_EQ(window->GetOffset(), Vec2(70, -290)) << "250 pixels above the screen";
    EXPECT_EQ(frame.At(100, 5), kWhite);
    EXPECT_EQ(frame.At(100, 60), kWhite);
    // The wobble's angle is 5 x 3.1415 x 0.3 = 4.71 here, where the sine is -1. The window then
    // spans about 0.5 to 40.5, so row 20 is inside and row 45 below it.
    frame = FrameAt(800);
    EXPECT_NEAR(window->GetOffset().Y, 0.5f, 0.1f) << "eased down, the wobble at its low";
    EXPECT_EQ(frame.At(100, 20), kGreen);
    EXPECT_EQ(frame.At(100, 45), kWhite);
    FrameAt(999);
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDisabled)) << "no input while it falls";
    frame = FrameAt(1000);
    EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled)) << "landed";
    // The angle is now 5 x 3.1415 x 0.5 = 7.85 and the sine +1, which leaves the window 4.5 below
    // its place: row 43 is still above its top edge, row 47 inside.
    EXPECT_NEAR(window->GetOffset().Y, 44.5f, 0.1f) << "the wobble at its high";
    EXPECT_EQ(frame.At(100, 43), kWhite);
    EXPECT_EQ(frame.At(100, 47), kGreen);

    // |sin(5 x 3.1415 x (t - 500) / 1000)| first falls below 0.1 at 1094.
    for (int t = 1001; t < 1094; ++t)
    {
        FrameAt(t);
        ASSERT_FALSE(window->GetEffects().empty()) << t;
        ASSERT_FALSE(window->GetEffects()[0]->IsDead()) << t;
    }
    // The angle is 9.330, within 0.095 of three half turns (9.425); at 1093 it was still 0.110
    // away. The effect dies and the offset snaps to the exact place, which the two opposite
    // corners and the row above confirm.
    frame = FrameAt(1094);
    EXPECT_TRUE(window->GetEffects()[0]->IsDead());
    EXPECT_EQ(window->GetOffset(), Vec2(70, 40));
    EXPECT_EQ(frame.At(70, 40), kGreen);
    EXPECT_EQ(frame.At(129, 79), kGreen);
    EXPECT_EQ(frame.At(100, 39), kWhite);
}

TEST_F(SceneEffectTest, AClosedWindowGoesUpAndOutAndIsLetGo)
{
    bool destroyed = false;
    auto window = Window(70, 40, 60, 40, Color(0, 255, 0, 255), &destroyed);
    m_Root->AddChildWindow(window);
    window->AddEffect(new game::CWindowShadowEffect(Color(0, 0, 0, 128)));
    // Black at alpha 128 over white leaves 255 x (1 - 128 / 255) = 127 in each channel.
    ExpectNear(FrameAt(0).At(5, 5), 127, 127, 127, "the steady shadow");

    // The hide effect has to be in place before the window is removed: it keeps the closed window
    // among the root's widgets, and drawn, until it has run.
    window->m_Hide = new game::CGoUpEffect(UpDown("go_up_time=\"600\""));
    m_Root->RemoveChildWindow();
    Frame frame = FrameAt(0);
    EXPECT_EQ(frame.At(5, 5), kWhite) << "the shadow went";
    EXPECT_EQ(frame.At(100, 60), kGreen) << "drawn at its place";
    // The lower edge started at 80. Row 20 still green and row 35 already white put it between
    // them, so the window has risen by some 45 to 60 pixels.
    frame = FrameAt(150);
    EXPECT_EQ(frame.At(100, 20), kGreen) << "a seventh of the way up";
    EXPECT_EQ(frame.At(100, 35), kWhite);
    frame = FrameAt(600);
    EXPECT_EQ(frame.At(100, 20), kWhite);
    // The slide is over at 600, but the root is only expected to have dropped the window after one
    // more frame.
    FrameAt(616);
    EXPECT_TRUE(m_Root->GetWidgets().empty());

    // This is the test's own reference. The flag turns true here only if nothing else still holds
    // the window.
    window.reset();
    EXPECT_TRUE(destroyed) << "the window, its effect and its draw widget hold nothing any more";
}

// The game's data may lack the timing: the window then lands or leaves at
// once, and the log says so.
TEST_F(SceneEffectTest, WithoutTheirTimesTheDropAndGoUpEndAtOnce)
{
    // Null: no "up_down_effects" at all.
    const char* const cases[] = {nullptr, "drop_time=\"-5\" go_up_time=\"-1\"", "sin_time=\"300\""};
    for (const char* attributes : cases)
    {
        const std::string what = attributes ? attributes : "no group";
        // Without the reset the second and third cases would reuse the first one's times and log
        // nothing. The clock goes back as well, since each case draws its frames from 0 on.
        game::ResetUpDownEffectTimes();
        m_Now = 0;
        bwtest::LogCapture log;
        const bw::core::CSettingsGroup& upDown =
            attributes ? UpDown(attributes) : bw::core::CSettingsGroup::GetEmptyGroup();
        auto window = Window(70, 40, 60, 40, Color(0, 255, 0, 255));
        // Both effects are made while the log is captured, because the complaints about missing
        // times come when the times are read.
        window->m_Show = new game::CDropEffect(upDown);
        window->m_Hide = new game::CGoUpEffect(upDown);
        m_Root->AddChildWindow(window);
        Frame frame = FrameAt(0);
        EXPECT_EQ(window->GetOffset(), Vec2(70, 40)) << what;
        EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled)) << what;
        EXPECT_EQ(frame.At(100, 60), kGreen) << what;

        m_Root->RemoveChildWindow();
        // The first frame lets the go-up effect end and the window go; the second shows the screen
        // without it.
        FrameAt(16);
        frame = FrameAt(32);
        EXPECT_TRUE(m_Root->GetWidgets().empty()) << what;
        EXPECT_EQ(frame.At(100, 60), kWhite) << what;
        for (const char* name : {"drop_time", "go_up_time"})
            EXPECT_TRUE(log.HasLine("game", 2,
                                    std::string("Constants/up_down_effects: \"") + name +
                                        "\" is missing or negative; 0 is used"))
                << what << ": " << name;
    }
}

// Times of 0 leave no wobble to wait for, and the effect ends on its first
// update (before it could have seen the fall over); a negative wobble time
// would divide by 0 half way through the fall.
TEST_F(SceneEffectTest, ADropWithoutTimesEndsAtOnceAndANegativeWobbleIsNone)
{
    auto window = Window(70, 40, 60, 40, Color(0, 255, 0, 255));
    window->m_Show = new game::CDropEffect(UpDown("drop_time=\"0\" sin_time=\"0\""));
    m_Root->AddChildWindow(window);
    FrameAt(0);
    // Already dead in the first frame, at time 0, with the window on its place and not left
    // disabled.
    EXPECT_TRUE(window->GetEffects()[0]->IsDead());
    EXPECT_EQ(window->GetOffset(), Vec2(70, 40));
    EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled)) << "it takes input";

    game::ResetUpDownEffectTimes();
    bwtest::LogCapture log;
    auto other = Window(70, 40, 60, 40, Color(0, 255, 0, 255));
    other->AddEffect(new game::CDropEffect(UpDown("drop_time=\"1000\" sin_time=\"-500\"")));
    EXPECT_TRUE(
        log.HasLine("game", 2, "Constants/up_down_effects: \"sin_time\" is missing or negative; 0 is used"));
    // Updated by hand with no parent and no drawing. 500 is half way through the fall of 1000, the
    // moment the negative time would spoil; at 1000 the fall is over and the offset must be exact.
    for (int t : {0, 250, 500, 750, 1000})
    {
        m_Now = t;
        other->Update();
        EXPECT_TRUE(std::isfinite(other->GetOffset().Y)) << t;
    }
    EXPECT_EQ(other->GetOffset(), Vec2(70, 40));
}

TEST_F(SceneEffectTest, TheTimesAreReadOnceForTheProcess)
{
    game::CDropEffect first(UpDown("drop_time=\"700\" sin_time=\"100\" go_up_time=\"300\""));
    game::CGoUpEffect up(UpDown("drop_time=\"700\" sin_time=\"100\" go_up_time=\"300\""));
    // These differing times must be ignored, as the pair above has already had them read: 700 and
    // 300 stay, not 50 and 10.
    game::CDropEffect second(UpDown("drop_time=\"50\" go_up_time=\"10\""));
    game::CGoUpEffect again(UpDown("drop_time=\"50\" go_up_time=\"10\""));
    const game::UpDownEffectTimes& times = game::GetUpDownEffectTimes();
    EXPECT_EQ(times.dropTime, 700);
    EXPECT_EQ(times.sinTime, 100);
    // Neither the height nor the factor was given, so 18 and 5 are the defaults.
    EXPECT_EQ(times.sinHeight, 18);
    EXPECT_EQ(times.sinKoef, 5);
    EXPECT_EQ(times.goUpTime, 300);
}

// From scale 0 at (150, 80) to its own size: the widget's centre moves from
// the point to its own centre, and it ends exactly where it was.
TEST_F(SceneEffectTest, AWidgetGrowsOutOfAPointAndEndsExactlyAtItsOwnPlace)
{
    auto window = Window(20, 10, 40, 20, Color(0, 0, 255, 255));
    m_Root->AddChildWindow(window);
    // The scale runs from 0 to 1 in 400 ms and takes effect on adding, before any frame. The null
    // widget in the next call must simply be ignored.
    game::AddEffectToWidget(window.get(), 400, Vec2(150, 80), Vec2(0, 0), Vec2(1, 1));
    game::AddEffectToWidget(nullptr, 400, Vec2(150, 80), Vec2(0, 0), Vec2(1, 1));
    EXPECT_EQ(window->GetOffset(), Vec2(150, 80)) << "shrunk to the point at once";
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDisabled));

    Frame frame = FrameAt(0);
    EXPECT_EQ(frame.Count(kBlue, 0, 0, 200, 100), 0u);
    frame = FrameAt(200);
    // The centre is half way from (150, 80) to (40, 20), at (95, 50). At half scale the widget is
    // 20 x 10, so its corner lies at (95 - 10, 50 - 5) and it fills 200 pixels.
    EXPECT_EQ(window->GetOffset(), Vec2(85, 45));
    EXPECT_EQ(frame.At(95, 50), kBlue) << "half way between the point and its centre";
    EXPECT_EQ(frame.Count(kBlue, 0, 0, 200, 100), 20u * 10u);
    EXPECT_EQ(frame.At(40, 20), kWhite);
    frame = FrameAt(400);
    EXPECT_EQ(window->GetOffset(), Vec2(20, 10));
    // Back to a default matrix, not merely close to one, so no trace of the scaling is left on the
    // widget.
    EXPECT_EQ(window->GetRotation(), bw::misc::FloatMatrix());
    EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(frame.Count(kBlue, 0, 0, 200, 100), 40u * 20u);
    EXPECT_EQ(frame.At(20, 10), kBlue);
}

TEST_F(SceneEffectTest, ARemoveEffectFromTheScriptsTakesTheWidgetOutOfItsParent)
{
    auto window = Window(20, 10, 40, 20, Color(0, 0, 255, 255));
    m_Root->AddChildWindow(window);
    game::AddRemoveEffectToWidget(window.get(), 100);
    game::AddRemoveEffectToWidget(nullptr, 100);
    // One millisecond before its time the widget is still drawn. At 100 it is only marked dead,
    // and by the next frame its parent has let it go; the test's own pointer keeps it valid for
    // the flag check.
    EXPECT_EQ(FrameAt(99).At(30, 15), kBlue);
    FrameAt(100);
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDead));
    FrameAt(116);
    EXPECT_FALSE(m_Root->GetChildWindow());
    EXPECT_EQ(FrameAt(132).At(30, 15), kWhite);
}
} // namespace
