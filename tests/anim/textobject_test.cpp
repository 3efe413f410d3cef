#include "anim/textobject.h"

#include <gtest/gtest.h>

#include <string>

#include "anim/clip.h"
#include "tests/anim/animtest.h"
#include "tests/anim/clipdrawtest.h"
#include "tests/anim/probeobject.h"

using namespace bw::misc::anim;
using animtest::Black;
using animtest::Red;
using animtest::White;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;

namespace
{
// The font "main" draws "ab" as one white block of 30 x 24 and "a" as 15 x 24.
// Flags 0x249: aligned left and top, no wrap, resized keeping the left and
// top edges.
const std::string kClips =
    "<Clip id=\"c\" w=\"96\" h=\"64\">"
    "<text id=\"grows\" ft=\"main\" tx_fl=\"585\" bnd=\"0 0 10 12\" p=\"20 10\" py=\"0 0 10 0 10 12 0 12\" "
    "tx=\"ab\" vis=\"true\">"
    "<kp t=\"0\" p=\"20 10\" py=\"0 0 10 0 10 12 0 12\" c=\"-1\" itpl=\"true\"/>"
    "<kp t=\"1000\" p=\"40 30\" py=\"0 0 10 0 10 12 0 12\" c=\"-1\"/></text>"
    "<text id=\"kept\" ft=\"main\" tx_fl=\"585\" bnd=\"5 5 60 30\" py=\"0 0 60 0 60 30 0 30\" tx=\"ab\"/>"
    "<text id=\"right\" ft=\"main\" tx_fl=\"777\" bnd=\"0 0 10 24\" p=\"50 0\" py=\"0 0 10 0 10 24 0 24\" "
    "tx=\"ab\"/>"
    "<text id=\"fixed\" ft=\"main\" tx_fl=\"521\" bnd=\"0 0 10 24\" py=\"0 0 10 0 10 24 0 24\" tx=\"ab\"/>"
    "<text id=\"wide\" ft=\"main\" tx_fl=\"585\" bnd=\"0 0 60 24\" p=\"10 20\" py=\"0 0 60 0 60 24 0 24\" "
    "tx=\"a\" vis=\"true\"/>"
    "<text id=\"boxed\" ft=\"main\" tx_fl=\"585\" bnd=\"0 0 30 24\" p=\"10 10\" py=\"0 0 30 0 30 24 0 24\" "
    "tx=\"ab\" bk=\"red\" ins=\"2 3 4 5\" vis=\"true\"/>"
    "<text id=\"fontless\" ft=\"none\" bnd=\"0 0 10 10\" tx=\"abc\"/>"
    "</Clip>";

class TextObjectTest : public animtest::ClipDrawTest
{
protected:
    void SetUp() override
    {
        Open(96, 64, 96, 64);
        animtest::LoadClips(kClips);
        ASSERT_TRUE(m_Clip.Load(ClipId("c")));
        m_Clip.SetPos(Vector<float>(48, 32)); // the view 1:1 on the window
    }
    CTextObject& Text(const char* id)
    {
        return *const_cast<CTextObject*>(static_cast<const CTextObject*>(m_Clip.FindObject(id)));
    }

    CClip m_Clip;
};

void ExpectPoly(const Poly4& poly, float left, float top, float right, float bottom, const char* what)
{
    EXPECT_NEAR(poly.Points[0].X, left, 1e-3) << what;
    EXPECT_NEAR(poly.Points[0].Y, top, 1e-3) << what;
    EXPECT_NEAR(poly.Points[2].X, right, 1e-3) << what;
    EXPECT_NEAR(poly.Points[2].Y, bottom, 1e-3) << what;
}
} // namespace

// A box smaller than its text grows to it, and the shape and every key
// point's shape stretch by the same factors; a larger box is kept.
TEST_F(TextObjectTest, TheBoxGrowsToTheTextAndTheShapesStretchWithIt)
{
    CTextObject& grows = Text("grows");
    EXPECT_EQ(grows.GetBound(), Rect<float>(0, 0, 30, 24));
    ExpectPoly(grows.GetPoly(), 0, 0, 30, 24, "shape");
    EXPECT_EQ(grows.GetPos(), Vector<float>(20, 10));
    ASSERT_TRUE(grows.OwnsKeyPoints());
    for (unsigned i = 0; i < 2; ++i)
        ExpectPoly(grows.GetKeyPoint(i).Poly, 0, 0, 30, 24, "key point");
    EXPECT_EQ(grows.GetKeyPoint(1).Pos, Vector<float>(40, 30));
    // The table keeps the record's own shapes.
    ExpectPoly(grows.GetRecord().GetKeyPoint(1).Poly, 0, 0, 10, 12, "record");

    const CTextObject& kept = Text("kept");
    EXPECT_EQ(kept.GetBound(), Rect<float>(0, 0, 60, 30));
    ExpectPoly(kept.GetPoly(), 0, 0, 60, 30, "kept shape");
    EXPECT_STREQ(kept.GetType(), "text");
    EXPECT_EQ(kept.GetType(), grows.GetType()); // one pointer for every text object
    EXPECT_EQ(kept.GetType(), CTextObject::TypeName);
}

// Drawn where the key points put it, the box scaled onto the shape.
TEST_F(TextObjectTest, TheTextIsDrawnWhereTheKeyPointsPutIt)
{
    struct Step
    {
        int ms, x, y;
    } steps[] = {{0, 20, 10}, {500, 30, 20}, {1000, 40, 30}};
    for (const Step& s : steps)
    {
        m_Clip.SetTime(s.ms);
        const bwtest::Frame frame = Draw(Text("grows"));
        EXPECT_EQ(frame.Count(White, s.x, s.y, 30, 24), 720u) << s.ms;
        EXPECT_EQ(frame.Count(White, 0, 0, 96, 64), 720u) << s.ms;
    }
    // Squeezed to half its width by the shape, the text follows.
    CTextObject& grows = Text("grows");
    grows.SetPoly(bw::misc::Poly4FromRect(Rect<float>(0, 0, 15, 24)));
    const bwtest::Frame squeezed = Draw(grows);
    EXPECT_EQ(squeezed.Count(White, 40, 30, 15, 24), 360u);
    EXPECT_EQ(squeezed.Count(White, 0, 0, 96, 64), 360u);
}

TEST_F(TextObjectTest, AShorterTextNeverShrinksTheBox)
{
    CTextObject& grows = Text("grows");
    grows.SetText("a");
    EXPECT_EQ(grows.GetBound(), Rect<float>(0, 0, 30, 24));
    EXPECT_EQ(grows.GetSourceText(), "a");
    EXPECT_EQ(grows.GetShownText(), L"a");
    grows.SetTextW(L"abc");
    EXPECT_EQ(grows.GetSourceText(), "");
    EXPECT_EQ(grows.GetShownText(), L"abc");
    EXPECT_EQ(grows.GetBound(), Rect<float>(0, 0, 45, 24));
    ExpectPoly(grows.GetPoly(), 0, 0, 45, 24, "grown again");
}

// 0x0100 keeps the right edge (the shape grows to the left); with no
// horizontal anchor the width does not change.
TEST_F(TextObjectTest, TheAnchorFlagsChooseTheEdgesThatStay)
{
    const CTextObject& right = Text("right");
    EXPECT_EQ(right.GetBound(), Rect<float>(0, 0, 30, 24));
    const Poly4 placed = right.GetLocation().GetPoly();
    EXPECT_NEAR(placed.Points[2].X, 60, 1e-3); // the right edge stays at 50 + 10
    EXPECT_NEAR(placed.Points[0].X, 30, 1e-3);
    const CTextObject& fixed = Text("fixed");
    EXPECT_EQ(fixed.GetBound(), Rect<float>(0, 0, 30, 24));
    ExpectPoly(fixed.GetPoly(), 0, 0, 10, 24, "no horizontal anchor");
}

TEST_F(TextObjectTest, ABoxOfNoSizeStretchesNothing)
{
    CTextObject text;
    text.SetPoly(bw::misc::Poly4FromRect(Rect<float>(0, 0, 8, 8)));
    text.SetBound(Rect<float>(0, 0, 0, 10), true);
    text.SetBound(Rect<float>(0, 0, 20, 20), true);
    EXPECT_EQ(text.GetBound(), Rect<float>(0, 0, 20, 20));
    ExpectPoly(text.GetPoly(), 0, 0, 8, 8, "unstretched");
    EXPECT_FALSE(text.OwnsKeyPoints());
    // Without a font nothing is measured: the box stays as the record gave it.
    EXPECT_EQ(Text("fontless").GetBound(), Rect<float>(0, 0, 10, 10));
    EXPECT_EQ(Text("fontless").GetFont(), nullptr);
    // Drawing a box of no size does nothing.
    text.SetBound(Rect<float>(0, 0, 0, 0), false);
    EXPECT_EQ(Draw(text).Count(Black, 0, 0, 96, 64), 96u * 64u);
}

// Mirrored inside the shape's width, not about the origin.
TEST_F(TextObjectTest, AFlippedTextIsMirroredInsideItsShape)
{
    CTextObject& wide = Text("wide");
    bwtest::Frame frame = Draw(wide);
    EXPECT_EQ(frame.Count(White, 10, 20, 15, 24), 360u);
    wide.SetFlipFlags(CClipObject::FlipHorizontal);
    frame = Draw(wide);
    EXPECT_EQ(frame.Count(White, 55, 20, 15, 24), 360u);
    EXPECT_EQ(frame.Count(White, 0, 0, 96, 64), 360u);
}

// The background's nine-patch covers the box and its margins (left 2, top 3,
// right 4, bottom 5) under the text.
TEST_F(TextObjectTest, TheBackgroundCoversTheBoxAndItsMargins)
{
    const bwtest::Frame frame = Draw(Text("boxed"));
    EXPECT_EQ(frame.Count(White, 10, 10, 30, 24), 720u);
    EXPECT_EQ(frame.Count(Red, 8, 7, 36, 32), 36u * 32u - 720u);
    EXPECT_EQ(frame.Count(Red, 0, 0, 96, 64), 36u * 32u - 720u);
}

TEST_F(TextObjectTest, AnAdditiveTextRestoresTheBlendMode)
{
    CTextObject& wide = Text("wide");
    wide.SetAdditiveBlend(true);
    ASSERT_TRUE(m_Renderer->BeginScene());
    const bw::graphics::BlendModes before = m_Renderer->GetBlendMode();
    wide.Draw(m_Renderer.get());
    EXPECT_EQ(m_Renderer->GetBlendMode(), before);
    const bwtest::Frame frame = Present();
    EXPECT_EQ(frame.Count(White, 10, 20, 15, 24), 360u);
}
