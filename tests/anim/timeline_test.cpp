#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/imageobject.h"
#include "core/timemanager.h"
#include "tests/anim/animtest.h"
#include "tests/anim/probeobject.h"

using namespace bw::misc::anim;
using animtest::CPathList;
using animtest::CProbeObject;
using bw::misc::Vector;
typedef CClipObject::AnimationTypes Type;
typedef CClipObject::AnimationDirections Direction;

namespace
{
const Type Once = CClipObject::AnimationTypeOnce, Loop = CClipObject::AnimationTypeLoop,
           PingPong = CClipObject::AnimationTypePingPong;
const Direction Forward = CClipObject::AnimationDirectionForward,
                Backward = CClipObject::AnimationDirectionBackward;

// Three key points, 1000 ms apart, every one interpolating towards the next:
//   0 ms: (0, 0), angle 0, red 0, flips 0, custom 1
//   1000: (100, 0), angle 1, red 200, flips 3, custom 2
//   2000: (100, 100), angle 2, red 100, flips 1, custom 4
const char* const kThreeKeys = "<Clip id=\"t\" w=\"100\" h=\"100\"><image id=\"o\" vis=\"true\">"
                               "<kp t=\"0\" p=\"0 0\" a=\"0\" c=\"-16777216\" fl=\"0\" cf=\"1\" "
                               "itpl=\"true\" py=\"0 0 10 0 10 10 0 10\"/>"
                               "<kp t=\"1000\" p=\"100 0\" a=\"1\" c=\"-3670016\" fl=\"3\" cf=\"2\" "
                               "itpl=\"true\" py=\"0 0 20 0 20 20 0 20\"/>"
                               "<kp t=\"2000\" p=\"100 100\" a=\"2\" c=\"-10223616\" fl=\"1\" cf=\"4\" "
                               "itpl=\"true\" py=\"0 0 30 0 30 30 0 30\"/>"
                               "</image></Clip>";

class TimelineTest : public ::testing::Test
{
protected:
    void TearDown() override { animtest::RemoveClipFiles(); }

    // A probe on object i of clip, playing unless told otherwise.
    void Make(CProbeObject& probe, const char* clip, int i = 0)
    {
        probe.Load(animtest::Record(clip, i), m_Paths);
        probe.Play();
    }

    CPathList m_Paths;
};

struct Expected
{
    Vector<float> pos;
    float angle;
    int red;
    int flips;
    int custom;
};

void ExpectState(const CProbeObject& p, const Expected& e, const std::string& label)
{
    EXPECT_NEAR(p.m_Pos.X, e.pos.X, 1e-3) << label;
    EXPECT_NEAR(p.m_Pos.Y, e.pos.Y, 1e-3) << label;
    EXPECT_NEAR(p.m_Angle, e.angle, 1e-5) << label;
    EXPECT_EQ(p.m_Color.Red, e.red) << label;
    EXPECT_EQ(p.m_Color.Alpha, 255) << label;
    EXPECT_EQ(p.m_Flip, e.flips) << label;
    EXPECT_EQ(p.m_Custom, e.custom) << label;
}
} // namespace

// Each kind of timeline at chosen times, reached as the frames reach them:
// the first key point shown at 0, then every key point up to the time passed.
// A stopped object shows the state at the time as it is.
TEST_F(TimelineTest, StatesAtChosenTimesForEveryKindOfTimeline)
{
    animtest::LoadClips(kThreeKeys);
    const Expected K0{{0, 0}, 0, 0, 0, 1}, K1{{100, 0}, 1, 200, 3, 2}, K2{{100, 100}, 2, 100, 1, 4};
    const Expected halfK0K1{{50, 0}, 0.5f, 100, 0, 0}, halfK1K2{{100, 50}, 1.5f, 150, 3, 0};
    const Expected halfK2K1{{100, 50}, 1.5f, 150, 1, 0}, halfK1K0{{50, 0}, 0.5f, 100, 3, 0};
    struct Case
    {
        Type type;
        Direction direction;
        bool stopped;
        int time;
        Expected state;
    } cases[] = {
        {Once, Forward, false, 0, K0},
        {Once, Forward, false, 500, halfK0K1},
        {Once, Forward, false, 1000, K1},
        {Once, Forward, false, 1500, halfK1K2},
        {Once, Forward, false, 2500, K2},
        {Loop, Forward, false, 1500, halfK1K2},
        {Loop, Forward, false, 2500, halfK0K1},
        {Loop, Forward, false, 4000, K0},
        {PingPong, Forward, false, 2500, halfK2K1},
        {PingPong, Forward, false, 3500, halfK1K0},
        {PingPong, Forward, false, 4500, halfK0K1},
        {Once, Backward, false, 0, K2},
        {Once, Backward, false, 2500, K0},
        {Loop, Backward, false, 500, halfK2K1},
        {Loop, Backward, false, 1500, halfK1K0},
        {PingPong, Backward, false, 2500, halfK0K1},
        {Once, Forward, true, 500, halfK0K1},
        {Loop, Forward, true, 1000, K1},
        {PingPong, Forward, true, 2500, {{100, 100}, 2, 100, 1, 0}},
    };
    for (const Case& c : cases)
    {
        const std::string label = "type " + std::to_string(c.type) + " direction " +
                                  std::to_string(c.direction) + (c.stopped ? " stopped" : "") + " at " +
                                  std::to_string(c.time);
        CProbeObject p;
        Make(p, "t");
        p.SetAnimationType(c.type);
        p.SetAnimationDirection(c.direction);
        if (c.stopped)
        {
            p.Stop();
            p.SetTime(c.time, true);
        }
        else
        {
            p.SetTime(0, true);
            if (c.time)
                p.MoveTime(c.time, true);
        }
        ExpectState(p, c.state, label);
        // The polygon runs with the position: 10, 20, 30 at the key points.
        const float side = p.m_Poly.Points[2].X;
        EXPECT_GE(side, 10.0f) << label;
        EXPECT_LE(side, 30.0f) << label;
    }
}

TEST_F(TimelineTest, WithoutInterpolationTheStateHoldsUntilTheNextKeyPoint)
{
    animtest::LoadClips(
        "<Clip id=\"h\"><image id=\"o\"><kp t=\"0\" p=\"5 5\" cf=\"1\"/><kp t=\"1000\" p=\"9 9\"/>"
        "</image></Clip>");
    CProbeObject p;
    Make(p, "h");
    p.SetTime(0, true);
    p.MoveTime(999, true);
    EXPECT_EQ(p.m_Pos, Vector<float>(5, 5));
    EXPECT_EQ(p.m_Custom, 1); // never reset: nothing was interpolated
    p.MoveTime(1000, true);
    EXPECT_EQ(p.m_Pos, Vector<float>(9, 9));
}

// Custom flags are events of their key point: below a fraction of 0.001 the
// first key point's, above 0.999 already the next one's, else 0.
TEST_F(TimelineTest, CustomFlagsHoldOnlyAtTheirKeyPoint)
{
    animtest::LoadClips("<Clip id=\"f\"><image id=\"o\">"
                        "<kp t=\"0\" cf=\"1\" fl=\"1\" itpl=\"true\"/><kp t=\"100000\" cf=\"2\" fl=\"2\"/>"
                        "</image></Clip>");
    struct Case
    {
        int time, custom, flips;
    } cases[] = {{50, 1, 1}, {150, 0, 1}, {50000, 0, 1}, {99950, 2, 2}};
    for (const Case& c : cases)
    {
        CProbeObject p;
        Make(p, "f");
        p.Stop();
        p.SetTime(c.time, true);
        EXPECT_EQ(p.m_Custom, c.custom) << c.time;
        EXPECT_EQ(p.m_Flip, c.flips) << c.time;
    }
}

// Frame by frame on the object's own timer: from 900 to 1100 ms a loop of 0,
// 500 and 1000 passes the key point at 1000, then the one at 0, then shows
// the first segment at 100 ms.
TEST_F(TimelineTest, ALoopPassesItsEndAndItsStartInOneFrame)
{
    animtest::LoadClips(
        "<Clip id=\"l\"><image id=\"o\" at=\"1\">"
        "<kp t=\"0\" p=\"0 0\" cf=\"1\" itpl=\"true\"/><kp t=\"500\" p=\"50 0\" cf=\"2\" itpl=\"true\"/>"
        "<kp t=\"1000\" p=\"0 0\" cf=\"4\" itpl=\"true\"/></image></Clip>");
    CProbeObject p;
    Make(p, "l");
    p.Stop();
    p.Play();
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    root->Update(900);
    p.UpdateAnimation();
    EXPECT_EQ(p.GetTime(), 900);
    p.m_CustomLog.clear();
    root->Update(200);
    p.UpdateAnimation();
    EXPECT_EQ(p.m_CustomLog, (std::vector<int>{4, 1, 0}));
    EXPECT_NEAR(p.m_Pos.X, 10, 1e-4);
    EXPECT_EQ(p.GetTime(), 100);
    // An unchanged time does nothing.
    p.UpdateAnimation();
    EXPECT_EQ(p.m_CustomLog.size(), 3u);
}

TEST_F(TimelineTest, APingPongPassesItsLastKeyPointOnce)
{
    animtest::LoadClips(
        "<Clip id=\"p\"><image id=\"o\" at=\"2\">"
        "<kp t=\"0\" cf=\"1\" itpl=\"true\"/><kp t=\"1000\" cf=\"2\" itpl=\"true\"/></image></Clip>");
    CProbeObject p;
    Make(p, "p");
    p.SetTime(0, true);
    p.m_CustomLog.clear();
    p.MoveTime(1900, true);
    // 2 at 1000 (once), then the way back at 900 ms from it.
    EXPECT_EQ(p.m_CustomLog, (std::vector<int>{2, 0}));
    p.MoveTime(2100, true);
    EXPECT_EQ(p.m_CustomLog, (std::vector<int>{2, 0, 1, 0}));
}

TEST_F(TimelineTest, GetTimeFoldsTheObjectTimeIntoOnePeriod)
{
    animtest::LoadClips("<Clip id=\"g\"><image id=\"o\"><kp t=\"0\"/><kp t=\"1000\"/></image></Clip>");
    struct Case
    {
        Type type;
        Direction direction;
        int raw, folded;
    } cases[] = {
        {Loop, Forward, 2000, 1000},  {Loop, Forward, 2500, 500},       {Loop, Forward, 0, 0},
        {Loop, Backward, 2500, 500},  {PingPong, Forward, 1500, 500},   {PingPong, Backward, 1500, 500},
        {PingPong, Forward, 2000, 0}, {PingPong, Backward, 2000, 1000}, {PingPong, Forward, 800, 800},
        {Once, Forward, 1500, 1000},  {Once, Forward, -5, 0},           {Once, Backward, 200, 800},
        {Loop, Forward, -300, -300},
    };
    for (const Case& c : cases)
    {
        CProbeObject p;
        Make(p, "g");
        p.SetAnimationType(c.type);
        p.SetAnimationDirection(c.direction);
        p.SetTime(c.raw, false);
        EXPECT_EQ(p.GetTime(), c.folded) << c.type << " " << c.direction << " " << c.raw;
        EXPECT_EQ(p.GetPeriodTime(), c.type == PingPong ? 2000 : 1000);
    }
}

TEST_F(TimelineTest, PauseKeepsTheTimeAndStopRewindsIt)
{
    animtest::LoadClips("<Clip id=\"s\"><image id=\"o\"><kp t=\"0\" p=\"0 0\" itpl=\"true\"/>"
                        "<kp t=\"1000\" p=\"100 0\"/></image></Clip>");
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    CProbeObject p;
    Make(p, "s");
    p.SetTime(300, true);
    p.Pause();
    EXPECT_EQ(p.GetAnimationState(), CClipObject::AnimationStatePaused);
    root->Update(500);
    p.UpdateAnimation();
    EXPECT_EQ(p.GetTime(), 300);
    p.Play();
    root->Update(200);
    p.UpdateAnimation();
    EXPECT_EQ(p.GetTime(), 500);
    EXPECT_NEAR(p.m_Pos.X, 50, 1e-4);

    p.Stop();
    EXPECT_EQ(p.GetAnimationState(), CClipObject::AnimationStateStopped);
    root->Update(400);
    p.UpdateAnimation();
    EXPECT_EQ(p.GetTime(), 0);
    EXPECT_EQ(p.m_Pos, Vector<float>(0, 0));
    p.Play();
    root->Update(100);
    p.UpdateAnimation();
    EXPECT_NEAR(p.m_Pos.X, 10, 1e-4);
}

TEST_F(TimelineTest, AnObjectWithoutKeyPointsKeepsItsStateAndTime)
{
    animtest::LoadClips("<Clip id=\"n\"><image id=\"o\" p=\"3 4\"/></Clip>");
    CProbeObject p;
    Make(p, "n");
    p.SetTime(500, true);
    p.MoveTime(900, true);
    p.UpdateAnimation();
    p.Pause();
    p.Stop();
    EXPECT_EQ(p.m_Pos, Vector<float>(3, 4));
    EXPECT_TRUE(p.m_CustomLog.empty());
    EXPECT_EQ(p.GetAnimationState(), CClipObject::AnimationStatePlaying);
    EXPECT_EQ(p.GetTimer(), nullptr);
    EXPECT_EQ(p.GetTime(), 0);
}

// Timelines that take no time to repeat are played once; key points at one
// time are not divided by their span of 0.
TEST_F(TimelineTest, TimelinesWithoutLengthNeitherHangNorDivideByZero)
{
    animtest::LoadClips(
        "<Clip id=\"z\">"
        "<image id=\"all at 0\" at=\"1\"><kp t=\"0\" cf=\"1\" itpl=\"true\"/><kp t=\"0\" cf=\"2\"/></image>"
        "<image id=\"backwards\" at=\"2\"><kp t=\"700\" cf=\"1\"/><kp t=\"100\" cf=\"2\"/></image>"
        "<image id=\"twice\"><kp t=\"0\" p=\"0 0\" itpl=\"true\"/><kp t=\"500\" p=\"8 0\" "
        "itpl=\"true\"/><kp t=\"500\" p=\"9 0\" itpl=\"true\"/><kp t=\"900\" p=\"1 0\"/></image>"
        "</Clip>");
    CProbeObject zero;
    Make(zero, "z", 0);
    zero.SetTime(0, true);
    zero.MoveTime(100000, true);
    EXPECT_EQ(zero.m_CustomLog, (std::vector<int>{1, 2}));
    EXPECT_EQ(zero.GetTime(), 0);
    zero.Stop();
    zero.SetTime(0, true); // the later of two key points at one time
    EXPECT_EQ(zero.m_Custom, 2);

    CProbeObject back;
    Make(back, "z", 1);
    back.SetTime(0, true);
    back.MoveTime(5000, true);
    EXPECT_EQ(back.m_CustomLog, (std::vector<int>{1, 2}));

    CProbeObject twice;
    Make(twice, "z", 2);
    twice.Stop();
    twice.SetTime(500, true);
    EXPECT_EQ(twice.m_Pos, Vector<float>(8, 0));
    twice.Play();
    twice.SetTime(500, true);
    EXPECT_EQ(twice.m_Pos, Vector<float>(9, 0)); // both passed, the later last
}

TEST_F(TimelineTest, TimeRunningBackwardsShowsTheStateOfTheEarlierTime)
{
    animtest::LoadClips(kThreeKeys);
    CProbeObject p;
    Make(p, "t");
    p.SetTime(1500, true);
    p.MoveTime(500, true);
    EXPECT_NEAR(p.m_Pos.X, 50, 1e-4);
    EXPECT_NEAR(p.m_Pos.Y, 0, 1e-4);
    p.SetTime(-100, true); // before the start: nothing to show
    EXPECT_NEAR(p.m_Pos.X, 50, 1e-4);
}

TEST_F(TimelineTest, KeyPointsEditedThroughOneObjectAreItsOwn)
{
    animtest::LoadClips(kThreeKeys);
    CProbeObject a;
    Make(a, "t");
    CProbeObject* b = static_cast<CProbeObject*>(a.Clone());
    EXPECT_FALSE(a.OwnsKeyPoints());
    KeyPoint* key = a.GetKeyPointByTime(1000);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(a.OwnsKeyPoints());
    key->Pos = Vector<float>(-7, -7);
    b->GetKeyPointByTime(1000)->Pos = Vector<float>(7, 7);
    EXPECT_EQ(a.GetKeyPoint(1).Pos, Vector<float>(-7, -7));
    EXPECT_EQ(b->GetKeyPoint(1).Pos, Vector<float>(7, 7));
    EXPECT_EQ(animtest::Record("t", 0).GetKeyPoint(1).Pos, Vector<float>(100, 0));
    EXPECT_EQ(a.GetKeyPointByTime(999), nullptr);
    // A copy of an object with its own key points takes its own copy.
    CProbeObject* c = static_cast<CProbeObject*>(a.Clone());
    c->GetKeyPointByTime(1000)->Pos = Vector<float>(1, 1);
    EXPECT_EQ(a.GetKeyPoint(1).Pos, Vector<float>(-7, -7));
    delete b;
    delete c;
}

TEST_F(TimelineTest, TypesAndDirectionsOutsideTheirRangesAreIgnored)
{
    animtest::LoadClips(
        "<Clip id=\"r\"><image id=\"o\" at=\"-1\" ad=\"5\"><kp t=\"0\"/><kp t=\"1000\"/></image>"
        "<image id=\"q\" at=\"2\" ad=\"1\"><kp t=\"0\"/><kp t=\"1000\"/></image></Clip>");
    CProbeObject p;
    Make(p, "r");
    EXPECT_EQ(p.GetPeriodTime(), 1000); // still once
    EXPECT_EQ(p.GetAnimationDirection(), Forward);
    p.SetAnimationType(static_cast<Type>(3));
    p.SetAnimationDirection(static_cast<Direction>(2));
    EXPECT_EQ(p.GetPeriodTime(), 1000);
    EXPECT_EQ(p.GetAnimationDirection(), Forward);
    CProbeObject q;
    Make(q, "r", 1);
    EXPECT_EQ(q.GetPeriodTime(), 2000);
    EXPECT_EQ(q.GetAnimationDirection(), Backward);
}

// On a closed path the parameter takes the shorter way: from 0.9 to 0.1
// through 1.0 (the start), not back through 0.5.
TEST_F(TimelineTest, OnAClosedPathTheParameterRunsTheShorterWayRound)
{
    animtest::LoadClips("<Clip id=\"c\"><path id=\"square\" closed=\"1\" py=\"0 0 100 0 100 100 0 100\">"
                        "<p a=\"0 0\" p1=\"0 0\" p2=\"0 0\"/><p a=\"1 0\" p1=\"1 0\" p2=\"1 0\"/>"
                        "<p a=\"1 1\" p1=\"1 1\" p2=\"1 1\"/><p a=\"0 1\" p1=\"0 1\" p2=\"0 1\"/></path>"
                        "<image id=\"o\" path=\"square\" snap=\"true\">"
                        "<kp t=\"0\" k=\"0.9\" itpl=\"true\"/><kp t=\"1000\" k=\"0.1\"/></image></Clip>");
    CPathObject path;
    path.Load(animtest::Record("c", 0), m_Paths);
    m_Paths.m_Paths.push_back(&path);
    EXPECT_NEAR(path.GetSpline().GetLength(), 400, 1e-3);
    CProbeObject p;
    Make(p, "c", 1);
    ASSERT_EQ(p.GetPath(), &path);
    p.SetTime(0, true);
    EXPECT_NEAR(p.m_Pos.X, 0, 0.5);
    EXPECT_NEAR(p.m_Pos.Y, 40, 0.5);
    p.MoveTime(500, true);
    EXPECT_NEAR(p.m_Pos.X, 0, 0.5);
    EXPECT_NEAR(p.m_Pos.Y, 0, 0.5);
    p.MoveTime(750, true);
    EXPECT_NEAR(p.m_Pos.X, 20, 0.5);
    EXPECT_NEAR(p.m_Pos.Y, 0, 0.5);
    EXPECT_NEAR(p.GetState().PathK, 0.05, 1e-3);
    // SetPos onto the path: the nearest curve point.
    p.SetPos(Vector<float>(103, 60));
    EXPECT_NEAR(p.m_Pos.X, 100, 0.5);
    EXPECT_NEAR(p.m_Pos.Y, 60, 0.5);
}

// Frame after frame, each walk goes on from where the last one ended; an
// object with its own copy of the same key points walks afresh every time.
// Both must show the same at every frame, for every kind of timeline, over
// steps that cross key points, periods and rounds, and time that runs back.
// The first key point at 300 ms makes a period (1700) that is no round
// (1400), so that a walk's start depends on where the time falls.
const char* const kUnevenKeys =
    "<Clip id=\"r\" w=\"100\" h=\"100\"><image id=\"o\" vis=\"true\">"
    "<kp t=\"300\" p=\"0 0\" a=\"0\" c=\"-16777216\" cf=\"1\" itpl=\"true\"/>"
    "<kp t=\"1000\" p=\"100 0\" a=\"1\" c=\"-3670016\" cf=\"2\" itpl=\"true\"/>"
    "<kp t=\"1700\" p=\"100 100\" a=\"2\" c=\"-10223616\" cf=\"4\" itpl=\"true\"/>"
    "</image></Clip>";

TEST_F(TimelineTest, FramesGoOnFromWhereTheLastFrameEnded)
{
    animtest::LoadClips(kUnevenKeys);
    const int steps[] = {16, 7, 333, 1000, 1399, 1400, 1700, 1701};
    for (Type type : {Once, Loop, PingPong})
        for (Direction direction : {Forward, Backward})
            for (int step : steps)
            {
                CProbeObject walked, fresh;
                Make(walked, "r");
                Make(fresh, "r");
                fresh.MakeKeyPointsOwn();
                for (CProbeObject* p : {&walked, &fresh})
                {
                    p->SetAnimationType(type);
                    p->SetAnimationDirection(direction);
                    p->SetTime(0, true);
                }
                for (int t = step, frame = 0; t < 9000; t += step, ++frame)
                {
                    // Now and then the time runs back a little.
                    const int at = frame % 17 == 16 ? t - 2 * step : t;
                    walked.MoveTime(at, true);
                    fresh.MoveTime(at, true);
                    const std::string label = "type " + std::to_string(type) + " direction " +
                                              std::to_string(direction) + " step " + std::to_string(step) +
                                              " at " + std::to_string(at);
                    ASSERT_EQ(walked.m_Pos, fresh.m_Pos) << label;
                    ASSERT_EQ(walked.m_Angle, fresh.m_Angle) << label;
                    ASSERT_EQ(walked.m_Color, fresh.m_Color) << label;
                    ASSERT_EQ(walked.m_Custom, fresh.m_Custom) << label;
                    ASSERT_EQ(walked.GetSegmentFrom(), fresh.GetSegmentFrom()) << label;
                    ASSERT_EQ(walked.GetSegmentTo(), fresh.GetSegmentTo()) << label;
                    ASSERT_EQ(walked.m_CustomLog, fresh.m_CustomLog) << label;
                }
            }
}

// What a walk kept from the last frame is not gone on from once the object
// plays another type or direction, or walks a copy of its key points that
// was edited since: every frame shows what an object that walks afresh
// (its own copy from the start, edited alike) shows.
TEST_F(TimelineTest, AChangedTypeDirectionOrCopyOfTheKeyPointsIsWalkedAfresh)
{
    animtest::LoadClips(kUnevenKeys);
    struct Change
    {
        int at;
        const char* name;
        void (*apply)(CClipObject& o);
    };
    const Change changes[] = {
        {1150, "loop", [](CClipObject& o) { o.SetAnimationType(Loop); }},
        {2350, "backward", [](CClipObject& o) { o.SetAnimationDirection(Backward); }},
        {3900, "ping-pong", [](CClipObject& o) { o.SetAnimationType(PingPong); }},
        {5300, "forward", [](CClipObject& o) { o.SetAnimationDirection(Forward); }},
        {6500, "edited copy",
         [](CClipObject& o)
         {
             o.MakeKeyPointsOwn();
             o.GetKeyPointByTime(1000)->Pos = Vector<float>(40, 60);
         }},
    };
    for (int step : {16, 333})
    {
        CProbeObject walked, fresh;
        Make(walked, "r");
        Make(fresh, "r");
        fresh.MakeKeyPointsOwn();
        for (CProbeObject* p : {&walked, &fresh})
        {
            p->SetAnimationType(PingPong);
            p->SetTime(0, true);
        }
        const char* last = "ping-pong forward";
        for (int t = step; t < 8000; t += step)
        {
            for (const Change& c : changes)
                if (t - step < c.at && c.at <= t)
                {
                    c.apply(walked);
                    c.apply(fresh);
                    last = c.name;
                }
            walked.MoveTime(t, true);
            fresh.MoveTime(t, true);
            const std::string label =
                std::string("after ") + last + ", step " + std::to_string(step) + " at " + std::to_string(t);
            ASSERT_EQ(walked.m_Pos, fresh.m_Pos) << label;
            ASSERT_EQ(walked.m_Angle, fresh.m_Angle) << label;
            ASSERT_EQ(walked.m_Color, fresh.m_Color) << label;
            ASSERT_EQ(walked.GetSegmentFrom(), fresh.GetSegmentFrom()) << label;
            ASSERT_EQ(walked.GetSegmentTo(), fresh.GetSegmentTo()) << label;
            ASSERT_EQ(walked.m_CustomLog, fresh.m_CustomLog) << label;
        }
    }
}

// The angle, colour and shape are the same at both key points, only the
// position moves: each frame still shows all of them, whatever was set
// through the object since the last one.
TEST_F(TimelineTest, EachFrameShowsWhatTheSegmentKeepsAgain)
{
    animtest::LoadClips("<Clip id=\"s\" w=\"100\" h=\"100\"><image id=\"o\" vis=\"true\">"
                        "<kp t=\"0\" p=\"0 10\" a=\"0.5\" c=\"-1\" py=\"-8 -8 8 -8 8 8 -8 8\" itpl=\"true\"/>"
                        "<kp t=\"1000\" p=\"100 10\" a=\"0.5\" c=\"-1\" py=\"-8 -8 8 -8 8 8 -8 8\"/>"
                        "</image></Clip>");
    const bw::misc::Poly4 keyPoly(Vector<float>(-8, -8), Vector<float>(8, -8), Vector<float>(8, 8),
                                  Vector<float>(-8, 8));
    const bw::misc::Poly4 otherPoly(Vector<float>(0, 0), Vector<float>(3, 0), Vector<float>(3, 3),
                                    Vector<float>(0, 3));
    CProbeObject probe;
    Make(probe, "s");
    CImageObject image;
    image.Load(animtest::Record("s", 0), m_Paths);
    image.Play();
    for (CClipObject* o : {static_cast<CClipObject*>(&probe), static_cast<CClipObject*>(&image)})
    {
        const std::string label = o->GetType();
        o->SetTime(0, true);
        for (int t = 250; t <= 750; t += 250)
        {
            o->SetPoly(otherPoly);
            o->SetAngle(2);
            o->SetColor(bw::graphics::Color(1, 2, 3, 4));
            o->MoveTime(t, true);
            EXPECT_EQ(o->GetPos(), Vector<float>(t / 10.0f, 10)) << label << " at " << t;
            EXPECT_EQ(o->GetPoly(), keyPoly) << label << " at " << t;
            EXPECT_EQ(o->GetAngle(), 0.5f) << label << " at " << t;
            EXPECT_EQ(o->GetColor(), bw::graphics::Color(255, 255, 255, 255)) << label << " at " << t;
        }
    }
}
