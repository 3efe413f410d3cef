#include "anim/clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "anim/clipviewobject.h"
#include "anim/imageobject.h"
#include "tests/anim/animtest.h"
#include "tests/anim/clipdrawtest.h"
#include "tests/core/logcapture.h"

using namespace bw::misc::anim;
using animtest::Black;
using animtest::Blue;
using animtest::Green;
using animtest::Red;
using bw::misc::Vector;

namespace
{
// An 8 x 8 square on its position, opaque white (key points keep their own
// shape and colour, so each one repeats them).
const std::string kSquare8 = " py=\"-4 -4 4 -4 4 4 -4 4\" c=\"-1\"";
const std::string kSquare16 = " py=\"-8 -8 8 -8 8 8 -8 8\" c=\"-1\"";

// A 64 x 64 view:
//   "road": a straight path from (8, 32) to (56, 32);
//   "runner": a red square along it, k 0 at 0 ms to k 1 at 1000 ms;
//   "box": the clip "inner" (a green 16 x 16 view filled by its image)
//          shown 16 x 16 around (48, 12).
const std::string kClips =
    "<Clip id=\"scene\" w=\"64\" h=\"64\">"
    "<path id=\"road\" closed=\"0\" py=\"8 8 56 8 56 56 8 56\"><p a=\"0 0.5\" p1=\"0 0.5\" p2=\"0 0.5\"/>"
    "<p a=\"1 0.5\" p1=\"1 0.5\" p2=\"1 0.5\"/></path>"
    "<image id=\"runner\" i_id=\"red\" vis=\"true\" path=\"road\" snap=\"true\"" +
    kSquare8 +
    ">"
    "<kp t=\"0\" k=\"0\" itpl=\"true\"" +
    kSquare8 + "/><kp t=\"1000\" k=\"1\"" + kSquare8 +
    "/></image>"
    "<clip id=\"box\" clip_id=\"inner\" vis=\"true\" p=\"48 12\"" +
    kSquare16 +
    "/>"
    "</Clip>"
    "<Clip id=\"inner\" w=\"16\" h=\"16\">"
    "<image id=\"fill\" i_id=\"green\" vis=\"true\" p=\"8 8\"" +
    kSquare16 +
    "/></Clip>"
    // Red in the top-left quarter of a 32 x 32 view, blue in the bottom-right.
    "<Clip id=\"corners\" w=\"32\" h=\"32\">"
    "<image id=\"tl\" i_id=\"red\" vis=\"true\" p=\"8 8\"" +
    kSquare16 +
    "/>"
    "<image id=\"br\" i_id=\"blue\" vis=\"true\" p=\"24 24\"" +
    kSquare16 +
    "/></Clip>"
    "<Clip id=\"flat\" w=\"0\" h=\"64\"><image id=\"i\" i_id=\"red\" vis=\"true\" p=\"8 8\"" +
    kSquare16 +
    "/></Clip>"
    "<Clip id=\"hidden\" w=\"10\" h=\"10\"><path id=\"p\"/><image id=\"shown\" vis=\"true\"/>"
    "<image id=\"not shown\"/><text id=\"t\" vis=\"true\"/></Clip>"
    "<Clip id=\"paths\"><path id=\"a\"/><path id=\"b\" path=\"a\"/><path id=\"c\"/><path id=\"d\"/>"
    "<path id=\"e\"/><image id=\"i\" vis=\"true\" path=\"c\"/></Clip>"
    "<Clip id=\"self\"><clip id=\"again\" clip_id=\"self\" vis=\"true\"/><image id=\"i\" "
    "vis=\"true\"/></Clip>";

class ClipTest : public animtest::ClipDrawTest
{
protected:
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        animtest::LoadClips(kClips);
    }
    void TearDown() override
    {
        CClip::SetLoadInvisibleObjects(true);
        ClipDrawTest::TearDown();
    }

    // A scene clip drawn 1:1 onto the window (its view's centre at 32, 32).
    void LoadScene(CClip& clip)
    {
        ASSERT_TRUE(clip.Load(ClipId("scene")));
        clip.SetPos(Vector<float>(32, 32));
    }
};
} // namespace

// The runner follows the path: at k = t / 1000 ms along it, drawn as an
// 8 x 8 red square; the nested clip shows green where its object stands.
TEST_F(ClipTest, AnImageRunsAlongItsPathNextToANestedClip)
{
    CClip clip;
    LoadScene(clip);
    ASSERT_EQ(clip.GetObjects().size(), 2u);
    ASSERT_EQ(clip.GetPaths().size(), 1u);
    struct Step
    {
        int ms;
        int x; // the runner's centre
    } steps[] = {{0, 8}, {250, 20}, {500, 32}, {1000, 56}};
    for (const Step& s : steps)
    {
        clip.SetTime(s.ms);
        const bwtest::Frame frame = Draw(clip);
        EXPECT_EQ(frame.Count(Red, s.x - 4, 28, 8, 8), 64u) << s.ms;
        EXPECT_EQ(frame.Count(Red, 0, 0, 64, 64), 64u) << s.ms;
        EXPECT_EQ(frame.Count(Green, 40, 4, 16, 16), 256u) << s.ms;
        EXPECT_EQ(frame.Count(Green, 0, 0, 64, 64), 256u) << s.ms;
        EXPECT_EQ(frame.Count(Black, 0, 0, 64, 64), 64u * 64u - 64u - 256u) << s.ms;
    }
}

// The clip's own place, size, angle and colour apply to all it draws; the
// view clips what lies outside it.
TEST_F(ClipTest, TheClipIsPlacedScaledAndColouredAsAWhole)
{
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("corners")));
    EXPECT_EQ(clip.GetSize(), Vector<float>(32, 32));
    EXPECT_EQ(clip.GetPos(), Vector<float>(0, 0));
    clip.SetPos(Vector<float>(32, 32));
    clip.SetSize(Vector<float>(64, 64));
    bwtest::Frame frame = Draw(clip);
    EXPECT_EQ(frame.Count(Red, 0, 0, 32, 32), 1024u);
    EXPECT_EQ(frame.Count(Blue, 32, 32, 32, 32), 1024u);
    // A quarter turn clockwise: red goes to the top right.
    clip.SetAngle(1.5707963f);
    frame = Draw(clip);
    EXPECT_EQ(frame.Count(Red, 32, 0, 32, 32), 1024u);
    EXPECT_EQ(frame.Count(Blue, 0, 32, 32, 32), 1024u);
    clip.SetAngle(0);
    clip.SetColor(bw::graphics::Color(255, 255, 255, 255 / 2 + 1));
    frame = Draw(clip);
    EXPECT_EQ(frame.At(10, 10), 0xFF800000u);
    // Moved half out of the window, half of it is drawn.
    clip.SetColor(bw::graphics::Color());
    clip.SetSize(Vector<float>(32, 32));
    clip.SetPos(Vector<float>(0, 16));
    frame = Draw(clip);
    EXPECT_EQ(frame.Count(Red, 0, 0, 64, 64), 0u);
    EXPECT_EQ(frame.Count(Blue, 0, 16, 16, 16), 256u);
}

// Both flips turn the clip by 180 degrees about its view's centre.
TEST_F(ClipTest, BothFlipsTurnTheClipHalfAround)
{
    CClipViewObject view(ClipId("corners"));
    view.DoSetPos(Vector<float>(32, 32));
    view.SetPoly(bw::misc::Poly4FromRect(bw::misc::Rect<float>(-32, -32, 64, 64)));
    EXPECT_EQ(Draw(view).Count(Red, 0, 0, 32, 32), 1024u);
    view.SetFlipFlags(CClip::FlipHorizontal | CClip::FlipVertical);
    const bwtest::Frame flipped = Draw(view);
    EXPECT_EQ(flipped.Count(Red, 32, 32, 32, 32), 1024u);
    EXPECT_EQ(flipped.Count(Blue, 0, 0, 32, 32), 1024u);
    view.RemFlipFlags(CClip::FlipVertical);
    const bwtest::Frame mirrored = Draw(view);
    EXPECT_EQ(mirrored.Count(Red, 32, 0, 32, 32), 1024u);
    EXPECT_EQ(mirrored.Count(Blue, 0, 32, 32, 32), 1024u);
    // A mirrored polygon still gives a positive size.
    view.SetPoly(bw::misc::Poly4FromRect(bw::misc::Rect<float>(16, 16, -32, -32)));
    EXPECT_EQ(view.GetClip().GetSize(), Vector<float>(32, 32));
    view.SetVisible(false);
    EXPECT_EQ(Draw(view).Count(Black, 0, 0, 64, 64), 4096u);
}

TEST_F(ClipTest, AViewOfNoWidthDrawsNothing)
{
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("flat")));
    clip.SetPos(Vector<float>(32, 32));
    EXPECT_EQ(Draw(clip).Count(Black, 0, 0, 64, 64), 4096u);
}

TEST_F(ClipTest, TheSoundSwitchReadsBack)
{
    CClip clip;
    LoadScene(clip);
    EXPECT_FALSE(clip.AreSoundsDisabled());
    clip.DisableSounds(true);
    EXPECT_TRUE(clip.AreSoundsDisabled());
    const CClip copy(clip);
    EXPECT_TRUE(copy.AreSoundsDisabled());
    clip.DisableSounds(false);
    EXPECT_FALSE(clip.AreSoundsDisabled());
}

// A copy draws the same, follows its own paths and outlives the original.
TEST_F(ClipTest, ACopyFollowsItsOwnPaths)
{
    std::unique_ptr<CClip> original(new CClip());
    LoadScene(*original);
    original->SetTime(500);
    const CClip copy(*original);
    const CClipObject* runner = copy.FindObject("runner");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->GetPath(), &copy.GetPaths()[0]);
    const bwtest::Frame before = Draw(*original);
    original.reset();
    const bwtest::Frame after = Draw(copy);
    EXPECT_EQ(after.Count(Red, 28, 28, 8, 8), 64u);
    EXPECT_EQ(after.Count(Green, 40, 4, 16, 16), 256u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << ", " << y;
    CClip assigned;
    assigned = copy;
    EXPECT_EQ(assigned.FindObject("runner")->GetPath(), &assigned.GetPaths()[0]);
}

// Paths that follow paths point into storage that does not move, and
// copies link them to their own paths.
TEST_F(ClipTest, PathsFollowingPathsKeepTheirLinks)
{
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("paths")));
    ASSERT_EQ(clip.GetPaths().size(), 5u);
    EXPECT_EQ(clip.GetPaths()[1].GetPath(), &clip.GetPaths()[0]);
    EXPECT_EQ(clip.GetObjects().at(0)->GetPath(), &clip.GetPaths()[2]);
    const CClip copy(clip);
    EXPECT_EQ(copy.GetPaths()[1].GetPath(), &copy.GetPaths()[0]);
    EXPECT_EQ(copy.GetObjects().at(0)->GetPath(), &copy.GetPaths()[2]);
    EXPECT_EQ(copy.FindObject("a"), nullptr); // paths are not objects
}

TEST_F(ClipTest, InvisibleRecordsAreLeftOutOnlyWhenAsked)
{
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("hidden")));
    EXPECT_EQ(clip.GetObjects().size(), 3u);
    EXPECT_NE(clip.FindObject("not shown"), nullptr);
    EXPECT_FALSE(clip.FindObject("not shown")->IsVisible());
    CClip::SetLoadInvisibleObjects(false);
    ASSERT_TRUE(clip.Load(ClipId("hidden")));
    EXPECT_EQ(clip.FindObject("not shown"), nullptr);
    EXPECT_NE(clip.FindObject("shown"), nullptr);
    EXPECT_EQ(clip.GetPaths().size(), 1u);
}

TEST_F(ClipTest, LoadingWithoutResetKeepsThePlacement)
{
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("corners")));
    clip.SetPos(Vector<float>(3, 4));
    clip.SetSize(Vector<float>(5, 6));
    clip.SetAngle(0.5f);
    clip.SetColor(bw::graphics::Color(1, 2, 3, 4));
    ASSERT_TRUE(clip.Load(ClipId("scene"), false));
    EXPECT_EQ(clip.GetPos(), Vector<float>(3, 4));
    EXPECT_EQ(clip.GetSize(), Vector<float>(5, 6));
    EXPECT_EQ(clip.GetAngle(), 0.5f);
    EXPECT_EQ(clip.GetColor(), bw::graphics::Color(1, 2, 3, 4));
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(64, 64));
    ASSERT_TRUE(clip.Load(ClipId("scene")));
    EXPECT_EQ(clip.GetPos(), Vector<float>(0, 0));
    EXPECT_EQ(clip.GetSize(), Vector<float>(64, 64));
    // An unknown id leaves the instance empty.
    EXPECT_FALSE(clip.Load(ClipId("nothing")));
    EXPECT_TRUE(clip.GetObjects().empty());
    EXPECT_TRUE(clip.GetPaths().empty());
    EXPECT_EQ(Draw(clip).Count(Black, 0, 0, 64, 64), 4096u);
}

// A clip that shows itself is not loaded inside itself again.
TEST_F(ClipTest, AClipShowingItselfStopsAtTheFirstRepeat)
{
    bwtest::LogCapture log;
    CClip clip;
    ASSERT_TRUE(clip.Load(ClipId("self")));
    ASSERT_EQ(clip.GetObjects().size(), 2u);
    const CClipViewObject* again = static_cast<const CClipViewObject*>(clip.FindObject("again"));
    EXPECT_TRUE(again->GetClip().GetObjects().empty());
    EXPECT_TRUE(log.HasLine("anim", 3, "Clip 'self' shows itself: not loaded again"));
}

TEST_F(ClipTest, ObjectsTellTheirTypesAndResources)
{
    CClip clip;
    LoadScene(clip);
    const CClipObject* runner = clip.FindObject("runner");
    const CClipObject* box = clip.FindObject("box");
    EXPECT_STREQ(runner->GetType(), "image");
    EXPECT_STREQ(runner->GetResourceId().c_str(), "red");
    EXPECT_STREQ(box->GetType(), "clip");
    EXPECT_STREQ(box->GetResourceId().c_str(), "inner");
    EXPECT_STREQ(clip.GetPaths()[0].GetType(), "path");
    CImageObject image("blue");
    EXPECT_EQ(image.GetPoly().Points[2], Vector<float>(8, 8)); // its frame size, centred
    image.SetImage("red");
    EXPECT_STREQ(image.GetResourceId().c_str(), "red");
    EXPECT_EQ(image.GetPoly().Points[2], Vector<float>(8, 8));
}
