// The window effects on the game clock, as drawn: a window growing and fading
// in over a darkening shadow, shrinking and fading out through its draw
// widget once closed, and a closed window without effect settings gone at once.
#include "game/windoweffects.h"

#include "core/textconvert.h"
#include "game/gameclock.h"
#include "game/sceneeffects.h"
#include "tests/game/effectwindows.h"

#include <gtest/gtest.h>

namespace
{
using bw::gui::CBaseWidget;
using bw::gui::EffectPtr;
using game::Color;
using game::Vec2;
using namespace effecttest;

// A shadow of alpha 128 over a white background; windows fade from or to
// transparent white and scale between half and full size over a second.
const char kEffects[] =
    "<gui_effect id=\"show_window_effect\" begin_scale=\"0.5 0.5\" end_scale=\"1 1\" "
    "time=\"1000\" shift_time=\"0\" begin_color=\"#0 255 255 255\"/>"
    "<group><gui_effect id=\"hide_window_effect\" begin_scale=\"1 1\" end_scale=\"0.5 0.5\" "
    "time=\"1000\" shift_time=\"0\" end_color=\"#0 255 255 255\"/></group>"
    "<gui_effect id=\"shadow_window_effect\" shadow_color=\"#128 0 0 0\" "
    "no_shadow_color=\"#0 0 0 0\"/>";

// Pixels are packed as alpha, red, green and blue from the top byte down, so kRed is what an
// opaque Color(255, 0, 0, 255) gives.
const uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;

// The show effect brings the shadow and the colour change with it: the test adds nothing else to
// the window, yet both are drawn, and at the end the shadow alone remains among its effects.
TEST_F(EffectWindowTest, AShownWindowGrowsAndFadesInOverADarkeningShadow)
{
    const auto& effects = Effects(kEffects);
    auto window = Window(50, 25, 100, 50, Color(255, 0, 0, 255));
    window->m_Show = new game::CWindowShowEffect(effects);
    m_Root->AddChildWindow(window);
    // The window is disabled as soon as it is added, before any frame is drawn, and stays so until
    // the show effect is over.
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDisabled));

    // (100, 50) is the centre; (55, 30) lies inside the window only at full size.
    Frame frame = FrameAt(0);
    EXPECT_EQ(frame.At(5, 5), kWhite) << "no shadow yet";
    EXPECT_EQ(frame.At(100, 50), kWhite) << "the window is transparent";

    // Half way, the shadow's alpha of 64 is halved again to 32 by the window's own fade, and 255 *
    // (1 - 32 / 255) leaves 223.
    frame = FrameAt(500);
    // The shadow (alpha 64) and the red (alpha 127) are both drawn at the
    // window's colour, half transparent.
    ExpectNear(frame.At(5, 5), 223, 223, 223, "the shadow half way");
    // The red lies half transparent over the shadow's 223: (255 + 223) / 2 is 239 for red, and 223
    // / 2 is 111 for green and blue.
    ExpectNear(frame.At(100, 50), 239, 111, 111, "the window half faded in");
    // The scale is half way from 0.5 to 1. Three quarters of 100 by 50 about (100, 50) spans 62.5
    // to 137.5 across and 31.25 to 68.75 down, so (55, 30) is outside and (65, 34) inside.
    ExpectNear(frame.At(55, 30), 223, 223, 223, "at three quarters of its size");
    ExpectNear(frame.At(65, 34), 239, 111, 111, "inside three quarters of its size");
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDisabled));

    frame = FrameAt(1000);
    // With the fade over, the full alpha of 128 leaves 255 - 128 = 127.
    ExpectNear(frame.At(5, 5), 127, 127, 127, "the steady shadow");
    EXPECT_EQ(frame.At(100, 50), kRed);
    // At full size the window covers 50 to 149 across and 25 to 74 down; these are its first and
    // last pixels, and (150, 75) is the first one past them.
    EXPECT_EQ(frame.At(50, 25), kRed);
    EXPECT_EQ(frame.At(149, 74), kRed);
    ExpectNear(frame.At(150, 75), 127, 127, 127, "beyond the window");
    EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled));
    // Growing moves the offset and scales the rotation, so both must be back at their starting
    // values once the effect ends.
    EXPECT_EQ(window->GetOffset(), Vec2(50, 25));
    EXPECT_EQ(window->GetRotation(), bw::misc::FloatMatrix());

    frame = FrameAt(5000);
    ExpectNear(frame.At(5, 5), 127, 127, 127, "the shadow stays");
    // The finished show effect and its colour change have left the list; the shadow effect must
    // outlive them, since it draws the shadow for as long as the window is open.
    ASSERT_EQ(window->GetEffects().size(), 1u);
    EXPECT_NE(dynamic_cast<game::CWindowShadowEffect*>(window->GetEffects()[0].get()), nullptr);
}

// Closing hands the window to a draw widget in the parent's widget list, which keeps drawing it
// until the hide effect is over. The window is then no longer the parent's child window.
TEST_F(EffectWindowTest, AClosedWindowShrinksAndFadesOutThenLeavesTheParent)
{
    const auto& effects = Effects(kEffects);
    bool destroyed = false;
    auto window = Window(50, 25, 100, 50, Color(255, 0, 0, 255), &destroyed);
    m_Root->AddChildWindow(window);
    // Added directly and without a show effect, the shadow has its full strength from the first
    // frame.
    window->AddEffect(new game::CWindowShadowEffect(effects));
    ExpectNear(FrameAt(0).At(5, 5), 127, 127, 127, "the steady shadow");

    // The hide effect must be in place before the window is removed, because the removal is what
    // starts it.
    window->m_Hide = new game::CWindowHideEffect(effects);
    m_Root->RemoveChildWindow();
    EXPECT_FALSE(m_Root->GetChildWindow());
    ASSERT_EQ(m_Root->GetWidgets().size(), 1u);
    auto* drawer = dynamic_cast<game::CDrawWindowWidget*>(m_Root->GetWidgets()[0].get());
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->GetWindow(), window.get());
    // The draw widget takes over the window's place and the window itself moves to (0, 0) within
    // it; if both kept the offset, it would count twice.
    EXPECT_EQ(drawer->GetOffset(), Vec2(50, 25));
    EXPECT_EQ(window->GetOffset(), Vec2(0, 0));

    // After 16 of 1000 ms the scale is 0.992, which draws the left edge in by 0.4 and the top by
    // 0.2 of a pixel, so the corner pixel is still covered.
    Frame frame = FrameAt(16);
    ExpectNear(frame.At(100, 50), 253, 3, 3, "still drawn, almost opaque");
    ExpectNear(frame.At(50, 25), 253, 3, 3, "at its place");
    ExpectNear(frame.At(5, 5), 133, 133, 133, "the shadow almost steady");
    // Half way through, the hide effect passes the same scale and alpha as the show effect does,
    // so the colours equal those of the growing window at 500 ms.
    frame = FrameAt(500);
    ExpectNear(frame.At(5, 5), 223, 223, 223, "the shadow half gone");
    ExpectNear(frame.At(100, 50), 239, 111, 111, "half faded out");
    ExpectNear(frame.At(55, 30), 223, 223, 223, "at three quarters of its size");
    frame = FrameAt(1000);
    EXPECT_EQ(frame.At(100, 50), kWhite);
    EXPECT_EQ(frame.At(5, 5), kWhite);
    // At 1000 ms everything is transparent; that the draw widget has gone is checked one frame
    // later.
    frame = FrameAt(1016);
    EXPECT_TRUE(m_Root->GetWidgets().empty()) << "the draw widget left";
    EXPECT_EQ(frame.At(100, 50), kWhite);

    // This is the test's own reference. The flag turns true only if the parent, the draw widget
    // and the effects have let go of the window too, so a cycle between window and effect would
    // show here.
    window.reset();
    EXPECT_TRUE(destroyed) << "nothing holds the closed window";
}

// Without the hide or the shadow settings nothing would end a draw widget:
// the window goes at once instead of staying on the screen.
TEST_F(EffectWindowTest, AClosedWindowWithoutItsEffectSettingsIsNotDrawnAgain)
{
    // Each of the last two cases supplies one of the two settings, which shows that closing with
    // an effect needs both.
    const struct
    {
        const char* what;
        std::string effects;
    } cases[] = {
        {"no settings", ""},
        {"no shadow", "<gui_effect id=\"hide_window_effect\" end_scale=\"0.5 0.5\" time=\"1000\"/>"},
        {"no hide", "<gui_effect id=\"shadow_window_effect\" shadow_color=\"#128 0 0 0\"/>"},
    };
    for (const auto& c : cases)
    {
        bool destroyed = false;
        auto window = Window(50, 25, 100, 50, Color(255, 0, 0, 255), &destroyed);
        m_Root->AddChildWindow(window);
        EXPECT_EQ(FrameAt(0).At(100, 50), kRed) << c.what;
        window->m_Hide = new game::CWindowHideEffect(Effects(c.effects));
        m_Root->RemoveChildWindow();
        // These are the moment of closing, the next frame, and a time long after any effect would
        // have ended.
        for (int t : {0, 16, 5000})
        {
            const Frame frame = FrameAt(t);
            EXPECT_EQ(frame.At(100, 50), kWhite) << c.what << " at " << t;
            EXPECT_EQ(frame.At(5, 5), kWhite) << c.what << " at " << t;
        }
        EXPECT_TRUE(m_Root->GetWidgets().empty()) << c.what;
        // The offset is untouched, unlike in the test above, because no draw widget took it over.
        EXPECT_EQ(window->GetOffset(), Vec2(50, 25)) << c.what;
        window.reset();
        EXPECT_TRUE(destroyed) << c.what;
    }
}

// The show effect copes with empty settings: it adds no other effects, draws the window at full
// size and colour in the first frame, and then ends, which enables the window.
TEST_F(EffectWindowTest, WithoutShowSettingsTheWindowIsShownOnItsFirstUpdate)
{
    auto window = Window(50, 25, 100, 50, Color(255, 0, 0, 255));
    window->m_Show = new game::CWindowShowEffect(Effects(""));
    m_Root->AddChildWindow(window);
    EXPECT_EQ(window->GetEffects().size(), 1u) << "no shadow and no colour change";
    const Frame frame = FrameAt(0);
    EXPECT_EQ(frame.At(100, 50), kRed);
    EXPECT_EQ(frame.At(5, 5), kWhite);
    FrameAt(16);
    EXPECT_TRUE(window->GetEffects().empty());
    EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDisabled));
}

// From half size the window grows about its centre; it ends on exactly the
// offset and the rotation it had, here a rotation of its own.
TEST_F(EffectWindowTest, TheWindowGrowsAboutItsCentreAndEndsExactlyWhereItWas)
{
    // No colours are set here, so only the scale changes. It runs from 100 ms, the shift time, to
    // 400 ms.
    const auto& effects = Effects(
        "<gui_effect id=\"show_window_effect\" begin_scale=\"0.5 0.5\" end_scale=\"1 1\" time=\"300\" "
        "shift_time=\"100\"/>");
    auto window = Window(10.3f, 20.7f, 60, 40, Color(255, 0, 0, 255));
    const bw::misc::FloatMatrix turned(0, 1, 0, -1, 0, 0, 0, 0, 1);
    window->SetRotation(turned);
    window->m_Show = new game::CWindowShowEffect(effects);
    m_Root->AddChildWindow(window);
    // A scale of 0 marks a time before the effect begins. At 250 ms, (250 - 100) / 300 is half the
    // way, and half way from 0.5 to 1 is 0.75.
    const struct
    {
        int time;
        float scale;
    } steps[] = {{50, 0}, {100, 0.5f}, {250, 0.75f}};
    for (const auto& s : steps)
    {
        FrameAt(s.time);
        if (s.scale == 0)
        {
            EXPECT_EQ(window->GetOffset(), Vec2(10.3f, 20.7f)) << "nothing before the shift time";
            continue;
        }
        // Half the size is 30 by 20, and the offset moves by the share of it that the scale leaves
        // out: at 0.5 to (25.3, 30.7), at 0.75 to (17.8, 25.7).
        EXPECT_FLOAT_EQ(window->GetOffset().X, (1 - s.scale) * 30 + 10.3f) << s.time;
        EXPECT_FLOAT_EQ(window->GetOffset().Y, (1 - s.scale) * 20 + 20.7f) << s.time;
        EXPECT_EQ(window->GetRotation(), turned * bw::misc::MatrixScale(s.scale, s.scale)) << s.time;
    }
    // These compare exactly, so the effect has to put the saved values back; undoing its steps by
    // arithmetic could leave a rounding error in 10.3 and 20.7.
    FrameAt(400);
    EXPECT_EQ(window->GetOffset(), Vec2(10.3f, 20.7f));
    EXPECT_EQ(window->GetRotation(), turned);
}

// A duration of zero or less jumps to the target once the delay is over. A negative delay starts
// part of the way in: -50 of 100 ms is half way at time 0. Fractions are cut off, so 99 percent of
// 50 gives 49.
TEST_F(EffectWindowTest, AColourChangeWaitsItsDelayAndWithoutDurationJumps)
{
    auto window = Window(0, 0, 10, 10, Color(255, 0, 0, 255));
    window->SetColor(Color(0, 0, 0, 255));
    const struct
    {
        float duration, delay;
        int time;
        Color colour;
        bool dead;
    } steps[] = {
        {0, 300, 299, Color(0, 0, 0, 255), false},     {0, 300, 300, Color(200, 100, 50, 255), true},
        {100, 0, 50, Color(100, 50, 25, 255), false},  {100, 0, 99, Color(198, 99, 49, 255), false},
        {100, -50, 0, Color(100, 50, 25, 255), false}, {-20, 0, 0, Color(200, 100, 50, 255), true},
    };
    for (const auto& s : steps)
    {
        // The clock goes back to 0 before the effect is made and added, so that each step's time
        // counts from there.
        m_Now = 0;
        window->SetColor(Color(0, 0, 0, 255));
        // The test's own reference keeps the effect alive, so IsDead can still be asked after the
        // window has dropped it.
        EffectPtr effect(new game::CColorChangeEffect(Color(200, 100, 50, 255), s.duration, s.delay));
        window->RemoveAllEffects();
        window->AddEffect(effect);
        m_Now = s.time;
        window->Update();
        EXPECT_EQ(window->GetColor(), s.colour) << s.duration << " " << s.delay << " " << s.time;
        EXPECT_EQ(effect->IsDead(), s.dead) << s.duration << " " << s.delay << " " << s.time;
    }
}

// The delay counts from the time the effect was added: 100 + 250 is 350. Counted from 0, it would
// already have ended at 349.
TEST_F(EffectWindowTest, ARemoveEffectMarksItsWidgetDeadAfterTheDelay)
{
    auto window = Window(0, 0, 10, 10, Color(255, 0, 0, 255));
    m_Now = 100;
    window->AddEffect(new game::CRemoveWidgetEffect(250));
    for (int t : {100, 349})
    {
        m_Now = t;
        window->Update();
        EXPECT_FALSE(window->HasFlag(CBaseWidget::FlagDead)) << t;
    }
    m_Now = 350;
    window->Update();
    EXPECT_TRUE(window->HasFlag(CBaseWidget::FlagDead));
}

TEST(WindowEffectFactory, TheGameNamesItsFourEffects)
{
    const struct
    {
        const wchar_t* name;
        bool (*is)(bw::gui::CEffect*);
    } names[] = {
        {L"drop_window_effect",
         [](bw::gui::CEffect* e) { return dynamic_cast<game::CDropEffect*>(e) != nullptr; }},
        {L"go_up_window_effect",
         [](bw::gui::CEffect* e) { return dynamic_cast<game::CGoUpEffect*>(e) != nullptr; }},
        {L"hide_window_effect",
         [](bw::gui::CEffect* e) { return dynamic_cast<game::CWindowHideEffect*>(e) != nullptr; }},
        {L"show_window_effect",
         [](bw::gui::CEffect* e) { return dynamic_cast<game::CWindowShowEffect*>(e) != nullptr; }},
    };
    for (const auto& n : names)
    {
        // The pointer owns the new effect at once, and the check for null comes before the cast,
        // so an unknown name fails the test instead of crashing it.
        EffectPtr effect(bw::gui::CEffectFactory::Instance()->CreateObject(n.name));
        EXPECT_TRUE(effect && n.is(effect.get())) << bw::misc::WideToUtf8(n.name);
    }
    // The drop and the go-up kept the times of no settings.
    game::ResetUpDownEffectTimes();
}
} // namespace
