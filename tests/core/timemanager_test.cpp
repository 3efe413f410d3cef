/*
 * Tests CTimeManager with a clock that the tests move by hand. The manager reads m_Now through a
 * callback, and each step runs down from the root group through nested groups to the timers,
 * scaled by the factors on its way. Tests change factors, pauses or the tree first, then call
 * Frame, then read times and deltas.
 */
#include "core/timemanager.h"

#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using namespace bw::core;

class TimeManagerTest : public ::testing::Test
{
protected:
    // The lambda reads m_Now, which is declared ahead of m_Manager and so already holds 1000 if
    // the constructor asks for the time. App time still starts at 0.
    TimeManagerTest() : m_Now(1000.0), m_Manager(new CTimeManager([this] { return m_Now; })) {}

    // Moves the test clock and runs one frame.
    void Frame(double ms)
    {
        m_Now += ms;
        m_Manager->Update();
    }

    double m_Now;
    std::unique_ptr<CTimeManager> m_Manager;
};

TEST_F(TimeManagerTest, FirstFrameDeltaIsTheClockStep)
{
    Frame(5);
    EXPECT_EQ(m_Manager->GetFrameDelta(), 5);
    EXPECT_EQ(m_Manager->GetAppTime(), 5);
    Frame(16.6);
    // The clock goes from 1005 to 1021.6; the delta is given in whole milliseconds, 16, without
    // rounding up.
    EXPECT_EQ(m_Manager->GetFrameDelta(), 16);
    EXPECT_EQ(g_FrameTime, m_Manager->GetCurrentTime());
}

TEST_F(TimeManagerTest, SpeedFactorsMultiplyAlongThePath)
{
    CGroupTimer* outer = m_Manager->AttachGroupTimer("outer", nullptr);
    CGroupTimer* inner = outer->AttachGroupTimer("inner");
    CTimer* timer = inner->AttachTimer();
    outer->SetK(3);
    inner->SetK(2);
    // 10 ms on the clock become 10 * 3 = 30 in outer and 30 * 2 = 60 in inner; the timer keeps its
    // starting factor of 1.
    Frame(10);
    EXPECT_EQ(outer->GetFrameDelta(), 30);
    EXPECT_EQ(inner->GetTime(), 60);
    EXPECT_EQ(timer->GetTime(), 60);
    EXPECT_EQ(timer->GetFrameDelta(), 60);

    // Factor 0 stops time without counting as a pause.
    inner->SetK(0);
    Frame(10);
    EXPECT_FALSE(inner->IsPaused());
    EXPECT_EQ(timer->GetTime(), 60);

    inner->SetK(-1);
    Frame(10);
    EXPECT_EQ(inner->GetTime(), 30);
    EXPECT_EQ(timer->GetTime(), 30);
}

TEST_F(TimeManagerTest, PausedParentFreezesItsSubtree)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("scene", nullptr);
    CGroupTimer* child = group->AttachGroupTimer("");
    CTimer* timer = group->AttachTimer();
    CTimer* childTimer = child->AttachTimer();
    Frame(10);
    group->Pause(true);
    Frame(10);
    // The delta must fall to 0 rather than keep the 10 of the last frame, while the timers' own
    // pause state stays untouched.
    EXPECT_EQ(timer->GetFrameDelta(), 0);
    EXPECT_EQ(childTimer->GetFrameDelta(), 0);
    EXPECT_FALSE(timer->IsPaused());
    EXPECT_EQ(timer->GetTime(), 10);
    EXPECT_EQ(childTimer->GetTime(), 10);
}

TEST_F(TimeManagerTest, PauseCountsNestAndNeverWrap)
{
    CTimer* timer = m_Manager->AttachTimer(nullptr);
    // A release without a pause must not count below zero: from -1, the two pauses and one release
    // that follow would end at 0 and read as running.
    timer->Pause(false);
    EXPECT_FALSE(timer->IsPaused());
    timer->Pause(true);
    timer->Pause(true);
    timer->Pause(false);
    EXPECT_TRUE(timer->IsPaused());
    timer->Pause(false);
    EXPECT_FALSE(timer->IsPaused());

    CGroupTimer* group = m_Manager->AttachGroupTimer("g", nullptr);
    // 256 pauses would wrap an 8-bit count to 0; after 255 releases one pause must still be held.
    for (int i = 0; i < 256; ++i)
        group->Pause(true);
    EXPECT_TRUE(group->IsPaused());
    for (int i = 0; i < 255; ++i)
        group->Pause(false);
    EXPECT_TRUE(group->IsPaused());
    group->Pause(false);
    EXPECT_FALSE(group->IsPaused());
}

TEST_F(TimeManagerTest, SpeedFactorIsTruncatedAndClampedToASignedByte)
{
    // Fractions are cut towards zero (2.5 gives 2, -0.5 gives 0) and the result is held to
    // -128..127, even for 1e20.
    const struct
    {
        float in;
        float out;
    } cases[] = {{1.9f, 1},  {-1, -1},   {2.5f, 2},    {-0.5f, 0},
                 {127, 127}, {200, 127}, {-300, -128}, {1e20f, 127}};
    CTimer* timer = m_Manager->AttachTimer(nullptr);
    for (const auto& c : cases)
    {
        timer->SetK(c.in);
        EXPECT_EQ(timer->GetK(), c.out) << c.in;
    }
    timer->SetK(3);
    // NaN leaves the factor as it was.
    timer->SetK(std::nanf(""));
    EXPECT_EQ(timer->GetK(), 3);
}

TEST_F(TimeManagerTest, TimeInTheBackgroundIsNotCounted)
{
    Frame(100);
    int before = m_Manager->GetAppTime();
    m_Manager->Pause(true);
    // The clock jumps 10 s between pause and resume with no Update; the next delta is 16, not
    // 10016.
    m_Now += 10000;
    m_Manager->Pause(false);
    Frame(16);
    EXPECT_EQ(m_Manager->GetFrameDelta(), 16);
    EXPECT_EQ(m_Manager->GetAppTime(), before + 16);
}

TEST_F(TimeManagerTest, UpdatesWhilePausedMoveTheClockButNotTheRoot)
{
    Frame(50);
    int clockBefore = m_Manager->GetCurrentTime();
    m_Manager->Pause(true);
    // An update during the pause moves the manager's clock by 30 but adds nothing to the root;
    // after the resume only the new 10 ms count, 50 + 10 = 60.
    Frame(30);
    EXPECT_EQ(m_Manager->GetAppTime(), 50);
    EXPECT_EQ(m_Manager->GetFrameDelta(), 0);
    EXPECT_EQ(m_Manager->GetCurrentTime(), clockBefore + 30);
    m_Manager->Pause(false);
    Frame(10);
    EXPECT_EQ(m_Manager->GetAppTime(), 60);
}

// A clock given later takes over where the time is: no frame jumps.
TEST_F(TimeManagerTest, AClockGivenLaterGoesOnFromTheCurrentTime)
{
    Frame(40);
    const int before = m_Manager->GetAppTime();
    double other = 5000000.0;
    m_Manager->SetClock([&other] { return other; });
    m_Now += 1000; // no longer read
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetFrameDelta(), 0);
    other += 16;
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetFrameDelta(), 16);
    EXPECT_EQ(m_Manager->GetAppTime(), before + 16);
    // Null brings back the system clock, whose real time cannot be foretold, so only bounds are
    // checked: nothing lost, less than a second gained.
    m_Manager->SetClock(nullptr);
    m_Manager->Update();
    EXPECT_GE(m_Manager->GetAppTime(), before + 16);
    EXPECT_LT(m_Manager->GetAppTime(), before + 16 + 1000) << "the system clock goes on from there";
}

TEST_F(TimeManagerTest, RemovingAnOlderGroupKeepsTheNewerOneOfTheSameId)
{
    CGroupTimer* older = m_Manager->AttachGroupTimer("music", nullptr);
    CGroupTimer* newer = m_Manager->AttachGroupTimer("music", nullptr);
    EXPECT_EQ(m_Manager->GetTimer("music"), newer);
    // Removal has to look at the group and not just at its id, or it would drop the entry that now
    // leads to the newer group.
    older->Destroy();
    EXPECT_EQ(m_Manager->GetTimer("music"), newer);
    newer->Destroy();
    EXPECT_EQ(m_Manager->GetTimer("music"), nullptr);
    EXPECT_EQ(m_Manager->GetTimer(""), nullptr);
}

TEST_F(TimeManagerTest, RemovingAGroupRemovesItsSubtree)
{
    CGroupTimer* level = m_Manager->AttachGroupTimer("level", nullptr);
    CGroupTimer* scene = level->AttachGroupTimer("scene");
    scene->AttachGroupTimer("clip")->AttachTimer();
    level->AttachTimer();
    EXPECT_EQ(level->GetChildGroupTimer("scene"), scene);
    EXPECT_EQ(level->GetChildGroupTimer("none"), nullptr);
    EXPECT_EQ(level->GetChildGroupTimer(""), nullptr);
    m_Manager->RemoveGroupTimer(level);
    EXPECT_EQ(m_Manager->GetTimer("level"), nullptr);
    EXPECT_EQ(m_Manager->GetTimer("scene"), nullptr);
    EXPECT_EQ(m_Manager->GetTimer("clip"), nullptr);
    // A request to remove the root is ignored: the next frame still counts on it.
    m_Manager->RemoveGroupTimer(m_Manager->GetRootGroup());
    Frame(10);
    EXPECT_EQ(m_Manager->GetAppTime(), 10);
}

TEST_F(TimeManagerTest, RemovedGroupsAndTheirTimersAreNoLongerKnown)
{
    CGroupTimer* level = m_Manager->AttachGroupTimer("level", nullptr);
    CGroupTimer* scene = level->AttachGroupTimer("scene");
    CTimer* timer = scene->AttachTimer();
    CTimer* other = m_Manager->AttachTimer(nullptr);
    EXPECT_TRUE(m_Manager->HasGroupTimer(scene));
    EXPECT_TRUE(m_Manager->HasTimer(timer));
    m_Manager->RemoveGroupTimer(level);
    EXPECT_FALSE(m_Manager->HasGroupTimer(level));
    EXPECT_FALSE(m_Manager->HasGroupTimer(scene));
    EXPECT_FALSE(m_Manager->HasTimer(timer));
    EXPECT_TRUE(m_Manager->HasTimer(other));
    EXPECT_TRUE(m_Manager->HasGroupTimer(m_Manager->GetRootGroup()));
    EXPECT_FALSE(m_Manager->HasTimer(nullptr));
}

TEST_F(TimeManagerTest, ReleaseTimerHandleRemovesAndClears)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("g", nullptr);
    CTimer* timer = group->AttachTimer();
    ReleaseTimerHandle(&timer);
    EXPECT_EQ(timer, nullptr);
    // The handle is null by now, and a second release does nothing. The clone and frame below
    // would meet the timer if the group still listed it.
    ReleaseTimerHandle(&timer);
    CGroupTimer* copy = group->Clone(nullptr);
    Frame(10);
    EXPECT_EQ(copy->GetTime(), 10);
}

TEST_F(TimeManagerTest, CloneCopiesTheSubtreeAndItsState)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("anim", nullptr);
    CTimer* timer = group->AttachTimer();
    group->AttachGroupTimer("child")->AttachTimer();
    group->SetK(2);
    Frame(10);
    timer->SetK(-1);
    timer->Pause(true);

    CGroupTimer* copy = group->Clone(group);
    EXPECT_TRUE(copy->GetId().empty());
    EXPECT_EQ(copy->GetParent(), group);
    EXPECT_EQ(copy->GetTime(), 20);
    EXPECT_EQ(copy->GetK(), 2);
    // Copies are anonymous, their children too.
    EXPECT_EQ(copy->GetChildGroupTimer("child"), nullptr);
    EXPECT_EQ(m_Manager->GetTimer("child"), group->GetChildGroupTimer("child"));

    // With a null group the copy joins the group of its source.
    CTimer* timerCopy = timer->Clone(nullptr);
    EXPECT_EQ(timerCopy->GetGroup(), group);
    EXPECT_EQ(timerCopy->GetTime(), 20);
    EXPECT_TRUE(timerCopy->IsPaused());
    EXPECT_EQ(timerCopy->GetK(), -1);
}

TEST(TimeSource, LogsTheChosenClock)
{
    // Set up first, because the line is logged while the manager is constructed.
    bwtest::LogCapture log;
    CTimeManager manager([] { return 0.0; });
    EXPECT_TRUE(log.HasLine("core", 1, "Time system choose multimedia timer")) << log.Text();
}
} // namespace
