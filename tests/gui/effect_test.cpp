/*
 * Runs colour and position effects on a widget against a clock the tests set by hand, and checks
 * the factory that creates effects by name. At moves the clock, updates the time manager and then
 * the widget, whose effects take their progress from timers in the shared group. An effect that
 * has finished or was declared dead stays in the widget's list until a later update removes it.
 */
#include "gui/effect.h"

#include "core/timemanager.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"

namespace
{
using namespace bwtest;
using bw::graphics::Color;

// Effects on a widget over the time of a manager whose clock the test sets.
class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock reads m_Now through this, so time stands still until a test changes it.
        m_Manager.reset(new bw::core::CTimeManager([this] { return m_Now; }));
        m_Manager->Update();
        m_Group = m_Manager->AttachGroupTimer(bw::core::TimerGroupId(), nullptr);
        m_Widget = new LogWidget(&m_Log, "w", 10, 10);
    }
    void TearDown() override
    {
        m_Widget.reset(); // its effects destroy their timers in the manager
        m_Manager.reset();
    }

    // Advances the clock to t ms and updates the timers and the widget.
    void At(double t)
    {
        // The order matters: the manager reads the new time first, and the widget's effects then
        // see timers that are up to date.
        m_Now = t;
        m_Manager->Update();
        m_Widget->Update();
    }

    double m_Now = 0;
    std::unique_ptr<bw::core::CTimeManager> m_Manager;
    bw::core::CGroupTimer* m_Group = nullptr;
    EventLog m_Log;
    WidgetPtr m_Widget;
};

TEST_F(EffectTest, AColourChangeWaitsItsDelayThenRunsLinearly)
{
    // The change lasts 1000 ms after a delay of 500. At 1000 it is half done, 255 / 2 = 127.5, cut
    // to 127. At 1500 the target is reached with the effect still listed, and by 1501 it is gone.
    m_Widget->AddEffect(new CColorChangeEffect(Color(0, 0, 0, 0), 1000, 500, m_Group));
    const struct
    {
        double time;
        Color colour;
        size_t effects;
    } steps[] = {
        {250, Color(255, 255, 255, 255), 1},  {500, Color(255, 255, 255, 255), 1},
        {1000, Color(127, 127, 127, 127), 1}, {1250, Color(63, 63, 63, 63), 1},
        {1500, Color(0, 0, 0, 0), 1},         {1501, Color(0, 0, 0, 0), 0},
    };
    for (const auto& s : steps)
    {
        At(s.time);
        EXPECT_EQ(m_Widget->GetColor(), s.colour) << s.time;
        EXPECT_EQ(m_Widget->GetEffects().size(), s.effects) << s.time;
    }
}

TEST_F(EffectTest, APausedGroupHoldsTheEffect)
{
    m_Widget->SetColor(Color(0, 0, 0, 255));
    m_Widget->AddEffect(new CColorChangeEffect(Color(200, 100, 0, 255), 100, 0, m_Group));
    At(50);
    EXPECT_EQ(m_Widget->GetColor(), Color(100, 50, 0, 255));
    m_Group->Pause(true);
    At(90);
    EXPECT_EQ(m_Widget->GetColor(), Color(100, 50, 0, 255));
    // The 40 ms of the pause do not count: at 115 the effect has run 50 + 25 = 75 of its 100 ms.
    m_Group->Pause(false);
    At(115);
    EXPECT_EQ(m_Widget->GetColor(), Color(150, 75, 0, 255));
}

TEST_F(EffectTest, APositionChangeMovesWithoutRoundingAndAZeroDurationJumps)
{
    m_Widget->SetOffset(10, 20);
    m_Widget->AddEffect(new CPositionChangeEffect(Vector<float>(11, 40), 300, 0, m_Group));
    // A third of the time has passed, so X has gone a third of 1 and Y a third of 20, both kept as
    // fractions.
    At(100);
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().X, 10 + 1.0f / 3);
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().Y, 20 + 20.0f / 3);
    At(300);
    EXPECT_EQ(m_Widget->GetOffset(), Vector<float>(11, 40));

    WidgetPtr other(new LogWidget(&m_Log, "o", 1, 1));
    other->AddEffect(new CPositionChangeEffect(Vector<float>(-5, 5), 0, 0, m_Group));
    // One update is enough, with no time passing. The effect is then dead but still in the list.
    other->Update();
    EXPECT_EQ(other->GetOffset(), Vector<float>(-5, 5));
    EXPECT_TRUE(other->GetEffects()[0]->IsDead());
}

TEST_F(EffectTest, ADeadEffectLeavesTheWidgetWhereItWas)
{
    EffectPtr effect(new CPositionChangeEffect(Vector<float>(100, 0), 100, 0, m_Group));
    m_Widget->AddEffect(effect);
    At(40);
    // At 40 of 100 ms the offset is 40. It must not go on to 80, nor jump to the target or back to
    // the start.
    effect->SetDead(true);
    At(80);
    EXPECT_EQ(m_Widget->GetOffset(), Vector<float>(40, 0));
    EXPECT_TRUE(m_Widget->GetEffects().empty());
}

TEST(EffectFactory, NamedCreatorsAndAnUnknownName)
{
    LogCapture capture;
    struct Shown : CEffect
    {
    };
    CEffectRegistration registration(L"show_window_effect", [] { return new Shown(); });
    CEffectFactory* factory = CEffectFactory::Instance();
    ASSERT_NE(factory->Find(L"show_window_effect"), factory->End());
    EffectPtr made(factory->CreateObject(L"show_window_effect"));
    EXPECT_NE(dynamic_cast<Shown*>(made.get()), nullptr);
    EXPECT_EQ(factory->Find(L"drop_window_effect"), factory->End());
    // An unknown name gives null and a line in the log, not an exception.
    EXPECT_EQ(factory->CreateObject(L"drop_window_effect"), nullptr);
    EXPECT_TRUE(capture.HasLine("gui", 3, "CEffectFactory: no effect named \"drop_window_effect\""));
}
} // namespace
