// Transform and clipping of the render state stack, on vertices alone.
#include "graphics/renderstatestack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using bw::graphics::ClipPolygon;
using bw::graphics::CRenderStateStack;
using bw::graphics::RenderVertex;
using bw::misc::FloatMatrix;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;

RenderVertex V(float x, float y, float u = 0, float v = 0, uint32_t colour = 0xFFFFFFFF)
{
    return RenderVertex{x, y, 0, 1, colour, 0, u, v};
}

// Six vertices of an axis-parallel quad with UVs 0..1.
std::vector<RenderVertex> Quad(float x, float y, float w, float h)
{
    return {V(x, y, 0, 0),     V(x + w, y, 1, 0), V(x, y + h, 0, 1),
            V(x, y + h, 0, 1), V(x + w, y, 1, 0), V(x + w, y + h, 1, 1)};
}

Poly4 RectPoly(float x, float y, float w, float h)
{
    return bw::misc::Poly4FromRect(Rect<float>(x, y, w, h));
}

Poly4 Reversed(const Poly4& p)
{
    return Poly4(p.Points[3], p.Points[2], p.Points[1], p.Points[0]);
}

// Clips a copy of the vertices in a buffer of the usual size.
std::vector<RenderVertex> Clip(CRenderStateStack& stack, const std::vector<RenderVertex>& input,
                               unsigned capacity = CRenderStateStack::VertexBufferSize)
{
    std::vector<RenderVertex> buffer(std::max<size_t>(input.size(), capacity));
    std::copy(input.begin(), input.end(), buffer.begin());
    unsigned count = static_cast<unsigned>(input.size());
    stack.ClipVertices(buffer.data(), count, capacity);
    buffer.resize(count);
    return buffer;
}

float Cross(const Vector<float>& o, const Vector<float>& a, const Vector<float>& b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// The point lies in the convex quad (either winding), within a tolerance.
bool InsideQuad(const Poly4& quad, const Vector<float>& p, float tolerance = 0.05f)
{
    bool positive = false, negative = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector<float>& a = quad.Points[i];
        const Vector<float>& b = quad.Points[(i + 1) % 4];
        const float length = std::hypot(b.X - a.X, b.Y - a.Y);
        const float side = Cross(a, b, p) / length;
        positive = positive || side > tolerance;
        negative = negative || side < -tolerance;
    }
    return !(positive && negative);
}

class StateStackTest : public ::testing::Test
{
protected:
    CRenderStateStack m_Stack;
};
} // namespace

TEST_F(StateStackTest, AClipSetAfterAPushOnNoClipIsDroppedByThePop)
{
    m_Stack.Push();
    m_Stack.IntersectClipPoly(RectPoly(0, 0, 10, 10));
    ASSERT_NE(m_Stack.GetClip(), nullptr);
    m_Stack.Pop();
    EXPECT_EQ(m_Stack.GetClip(), nullptr);
}

TEST_F(StateStackTest, TheSameRectangleReplacesTheClipInsteadOfIntersecting)
{
    m_Stack.IntersectClipPoly(RectPoly(0, 0, 10, 10));
    m_Stack.IntersectClipPoly(RectPoly(0.4f, 0.3f, 10, 10));
    const ClipPolygon* clip = m_Stack.GetClip();
    ASSERT_EQ(clip->Count(), 4);
    EXPECT_FLOAT_EQ(clip->points[0].X, 0.4f);
    EXPECT_FLOAT_EQ(clip->points[2].Y, 10.3f);
    EXPECT_EQ(m_Stack.GetClipDepth(), 1);
}

TEST_F(StateStackTest, DisjointNestedClipsHideEverythingUntilThePop)
{
    m_Stack.IntersectClipPoly(RectPoly(0, 0, 10, 10));
    m_Stack.Push();
    m_Stack.IntersectClipPoly(RectPoly(20, 20, 10, 10));
    EXPECT_EQ(m_Stack.GetClip()->Count(), 0);
    EXPECT_TRUE(Clip(m_Stack, Quad(0, 0, 30, 30)).empty());
    m_Stack.Pop();
    EXPECT_EQ(Clip(m_Stack, Quad(2, 2, 5, 5)).size(), 6u);
}

TEST_F(StateStackTest, EitherWindingOfAClipClipsTheSame)
{
    const Poly4 clip = bw::misc::Poly4FromRect(Rect<float>(0, 0, 10, 10));
    std::vector<RenderVertex> results[2];
    const Poly4 windings[2] = {clip, Reversed(clip)};
    const FloatMatrix rotation = bw::misc::MatrixRotation(0.3f, 5, 5);
    for (int i = 0; i < 2; ++i)
    {
        CRenderStateStack stack;
        Poly4 turned = windings[i];
        turned.Transform(rotation);
        stack.IntersectClipPoly(turned);
        results[i] = Clip(stack, Quad(-5, -5, 20, 20));
        ASSERT_FALSE(results[i].empty());
    }
    // Same area covered: the sum of the triangle areas.
    float areas[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (size_t t = 0; t + 3 <= results[i].size(); t += 3)
        {
            const RenderVertex* p = &results[i][t];
            areas[i] += std::fabs(Cross(Vector<float>(p[0].x, p[0].y), Vector<float>(p[1].x, p[1].y),
                                        Vector<float>(p[2].x, p[2].y))) /
                        2;
        }
    EXPECT_NEAR(areas[0], 100.0f, 0.5f);
    EXPECT_NEAR(areas[1], areas[0], 0.01f);
}

TEST_F(StateStackTest, ARectangularClipKeepsQuadsInsideAndDropsThoseOutside)
{
    m_Stack.IntersectClipPoly(RectPoly(10, 10, 50, 50));
    EXPECT_EQ(Clip(m_Stack, Quad(20, 20, 10, 10)).size(), 6u);
    EXPECT_TRUE(Clip(m_Stack, Quad(0, 20, 10, 10)).empty()); // touching the left edge
    EXPECT_TRUE(Clip(m_Stack, Quad(70, 0, 5, 100)).empty());
}

TEST_F(StateStackTest, AHalfInsideQuadIsCutWithItsUVsFromThePosition)
{
    m_Stack.IntersectClipPoly(RectPoly(0, 0, 50, 100));
    const std::vector<RenderVertex> cut = Clip(m_Stack, Quad(40, 0, 20, 20));
    ASSERT_FALSE(cut.empty());
    for (const RenderVertex& v : cut)
    {
        EXPECT_LE(v.x, 50.0f + 1e-3f);
        EXPECT_GE(v.x, 40.0f - 1e-3f);
        EXPECT_NEAR(v.u, (v.x - 40) / 20, 1e-4f);
        EXPECT_NEAR(v.v, v.y / 20, 1e-4f);
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
    }
}

TEST_F(StateStackTest, TransformShiftsEveryVertexByHalfAPixel)
{
    m_Stack.SetAspectTransform(Vector<float>(2, 3), Vector<float>(10, 20));
    m_Stack.ApplyMatrix(bw::misc::MatrixTranslation(1, 1));
    std::vector<RenderVertex> vertices = Quad(0, 0, 4, 4);
    unsigned count = 6;
    m_Stack.TransformVertices(vertices.data(), count, false, true);
    ASSERT_EQ(count, 6u);
    EXPECT_FLOAT_EQ(vertices[0].x, (0 + 1) * 2 + 10 - 0.5f);
    EXPECT_FLOAT_EQ(vertices[0].y, (0 + 1) * 3 + 20 - 0.5f);
    EXPECT_FLOAT_EQ(vertices[5].x, (4 + 1) * 2 + 10 - 0.5f);
    EXPECT_FLOAT_EQ(vertices[5].y, (4 + 1) * 3 + 20 - 0.5f);
}

// The combined transform is kept between draws: every change of the matrix
// stack or of the source-to-window mapping must reach the next vertex.
TEST_F(StateStackTest, EveryMatrixChangeReachesTheNextDraw)
{
    struct Step
    {
        const char* what;
        void (*apply)(CRenderStateStack&);
        float x, y; // where source (1, 1) lands, before the half-pixel shift
    };
    const Step steps[] = {
        {"identity", [](CRenderStateStack&) {}, 1, 1},
        {"aspect",
         [](CRenderStateStack& s) { s.SetAspectTransform(Vector<float>(2, 2), Vector<float>(5, 0)); }, 7, 2},
        {"push and translate",
         [](CRenderStateStack& s)
         {
             s.PushMatrix();
             s.ApplyMatrix(bw::misc::MatrixTranslation(1, 2));
         },
         9, 6},
        {"pop", [](CRenderStateStack& s) { s.PopMatrix(); }, 7, 2},
        {"state push and scale",
         [](CRenderStateStack& s)
         {
             s.Push();
             s.ApplyMatrix(bw::misc::MatrixScale(3, 3));
         },
         11, 6},
        {"state pop", [](CRenderStateStack& s) { s.Pop(); }, 7, 2},
        {"reset keeps the aspect", [](CRenderStateStack& s) { s.Reset(); }, 7, 2},
        {"aspect back to one",
         [](CRenderStateStack& s) { s.SetAspectTransform(Vector<float>(1, 1), Vector<float>()); }, 1, 1},
    };
    for (const Step& step : steps)
    {
        step.apply(m_Stack);
        RenderVertex vertex = V(1, 1);
        unsigned count = 1;
        m_Stack.TransformVertices(&vertex, count, true, true);
        EXPECT_FLOAT_EQ(vertex.x, step.x - 0.5f) << step.what;
        EXPECT_FLOAT_EQ(vertex.y, step.y - 0.5f) << step.what;
    }
}

// Offsets applied one after another (a widget tree's draw) land every vertex
// on exactly the bits of the full matrix products, under any parent transform
// and source-to-window mapping.
TEST_F(StateStackTest, NestedOffsetsGiveTheBitsOfTheFullProducts)
{
    struct Case
    {
        const char* what;
        FloatMatrix parent;
        Vector<float> aspect, aspectOffset;
    };
    const Case cases[] = {
        {"plain", FloatMatrix(), Vector<float>(1, 1), Vector<float>()},
        {"aspect", FloatMatrix(), Vector<float>(1.37f, 0.81f), Vector<float>(12.5f, -3.25f)},
        {"rotated parent", bw::misc::MatrixRotation(0.7f, 3.3f, 1.9f), Vector<float>(1, 1), Vector<float>()},
        {"scaled parent and aspect", bw::misc::MatrixScale(0.3f, 2.9f), Vector<float>(0.6f, 0.6f),
         Vector<float>(80, 0)},
    };
    const Vector<float> offsets[] = {Vector<float>(20.1f, 40.7f), Vector<float>(-3.3f, 0.9f),
                                     Vector<float>(0.1f, 1e-3f), Vector<float>(1e4f, -7.77f)};
    for (const Case& c : cases)
    {
        m_Stack.Reset();
        m_Stack.SetAspectTransform(c.aspect, c.aspectOffset);
        const FloatMatrix toWindow = m_Stack.GetSourceToWindow();
        m_Stack.ApplyMatrix(c.parent);
        FloatMatrix expected = c.parent;
        for (const Vector<float>& offset : offsets)
        {
            m_Stack.Push();
            m_Stack.ApplyMatrix(bw::misc::MatrixTranslation(offset.X, offset.Y));
            expected = bw::misc::MatrixTranslation(offset.X, offset.Y) * expected;
            RenderVertex vertex = V(1.3f, -2.6f);
            unsigned count = 1;
            m_Stack.TransformVertices(&vertex, count, true, true);
            float x, y;
            (expected * toWindow).TransformPoint(1.3f, -2.6f, x, y);
            EXPECT_EQ(vertex.x, x - 0.5f) << c.what;
            EXPECT_EQ(vertex.y, y - 0.5f) << c.what;
        }
        for (size_t i = 0; i < std::size(offsets); ++i)
            m_Stack.Pop();
        EXPECT_TRUE(m_Stack.GetMatrix() == c.parent) << c.what;
    }
}

TEST_F(StateStackTest, ALineIsReducedToWhereItEntersAndLeavesTheClip)
{
    m_Stack.IntersectClipPoly(RectPoly(10, 10, 20, 20));
    const std::vector<RenderVertex> line = Clip(m_Stack, {V(0, 20, 0, 0, 0xFF112233), V(40, 20)});
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, 10.0f, 0.11f);
    EXPECT_NEAR(line[1].x, 30.0f, 0.11f);
    EXPECT_FLOAT_EQ(line[0].y, 20.0f);
    EXPECT_EQ(line[1].diffuse, 0xFF112233u);
    EXPECT_TRUE(Clip(m_Stack, {V(0, 5), V(40, 5)}).empty());
}

TEST_F(StateStackTest, PushesBeyondTheLimitAndExtraPopsLeaveTheStackUsable)
{
    const bw::graphics::Color red(255, 0, 0, 255);
    for (int i = 0; i < 40; ++i)
    {
        m_Stack.Push();
        if (i == 30)
            m_Stack.SetColor(red);
    }
    EXPECT_EQ(m_Stack.GetColor(), red);
    for (int i = 0; i < 9; ++i) // the pushes past the limit
        m_Stack.Pop();
    EXPECT_EQ(m_Stack.GetColor(), red);
    for (int i = 0; i < 100; ++i)
        m_Stack.Pop();
    EXPECT_EQ(m_Stack.GetColor(), bw::graphics::Color(255, 255, 255, 255));
    EXPECT_EQ(m_Stack.GetMatrix(), FloatMatrix());
}

TEST_F(StateStackTest, NestedRotatedClipsStayWithinTwelvePointsAndInsideEveryQuad)
{
    std::vector<Poly4> quads;
    for (int i = 0; i < 20; ++i)
    {
        Poly4 quad = RectPoly(0, 0, 100, 100);
        quad.Transform(bw::misc::MatrixRotation(0.07f * static_cast<float>(i + 1), 50, 50));
        quads.push_back(quad);
        m_Stack.Push();
        m_Stack.IntersectClipPoly(quad);
        const ClipPolygon* clip = m_Stack.GetClip();
        ASSERT_LE(clip->Count(), ClipPolygon::MaxPoints);
        ASSERT_GE(clip->Count(), 3);
        for (int p = 0; p < clip->Count(); ++p)
            for (const Poly4& q : quads)
                EXPECT_TRUE(InsideQuad(q, clip->points[p])) << i << " point " << p;
    }
    // Four triangles, each over the whole 12-point clip, make 4 fans of 30
    // vertices: a 64-vertex buffer gets whole fans only, a large one all.
    std::vector<RenderVertex> triangles;
    for (int t = 0; t < 4; ++t)
        triangles.insert(triangles.end(), {V(-200, -200), V(400, -200), V(-200, 400)});
    const std::vector<RenderVertex> small = Clip(m_Stack, triangles, 64);
    EXPECT_EQ(small.size(), 60u);
    const std::vector<RenderVertex> all = Clip(m_Stack, triangles, CRenderStateStack::MaxClippedVertices(12));
    EXPECT_EQ(all.size(), 120u);
    for (const RenderVertex& v : all)
        EXPECT_TRUE(InsideQuad(quads.back(), Vector<float>(v.x, v.y)));
}

TEST(ClipPolygonReduction, DropsTheCornerCuttingTheLeastArea)
{
    // A regular 12-gon with a nearly flat extra corner on its first edge.
    Vector<float> points[13];
    for (int i = 0, j = 0; i < 12; ++i)
    {
        points[j++] = Vector<float>(std::cos(i * 0.5235988f) * 10, std::sin(i * 0.5235988f) * 10);
        if (i == 0)
            points[j++] =
                Vector<float>((10 + std::cos(0.5235988f) * 10) / 2 + 0.01f, std::sin(0.5235988f) * 5);
    }
    ASSERT_EQ(bw::graphics::ReducePolygon(points, 13), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(std::hypot(points[i].X, points[i].Y), 10.0f, 1e-4f) << i;
}

namespace
{
// Runs one step of a script on a stack; with `offsets` false, 'o' and 'p' are
// the plain push with a translation and the plain pop that PushOffset and
// PopOffset stand for.
//   o/p offset push/pop   P/Q Push/Pop         m/M matrix push/pop
//   c/C colour push/pop   b/B blend push/pop   r/t rotation/translation applied
//   s the top matrix applied to itself
//   k colour set          l blend mode set     x clip      R Reset
//   a source-to-window scale set
void Step(CRenderStateStack& stack, char op, int step, bool offsets)
{
    const float x = static_cast<float>(step % 7) + 0.25f, y = static_cast<float>(step % 5) * 2;
    switch (op)
    {
    case 'o':
        if (!offsets || !stack.PushOffset(x, y))
        {
            stack.Push();
            stack.ApplyMatrix(bw::misc::MatrixTranslation(x, y));
        }
        break;
    case 'p':
        if (offsets)
            stack.PopOffset();
        else
            stack.Pop();
        break;
    case 'P':
        stack.Push();
        break;
    case 'Q':
        stack.Pop();
        break;
    case 'm':
        stack.PushMatrix();
        break;
    case 'M':
        stack.PopMatrix();
        break;
    case 'c':
        stack.PushColor();
        break;
    case 'C':
        stack.PopColor();
        break;
    case 'b':
        stack.PushBlendMode();
        break;
    case 'B':
        stack.PopBlendMode();
        break;
    case 'r':
        stack.ApplyMatrix(bw::misc::MatrixRotation(0.2f, 3, 4));
        break;
    case 't':
        stack.ApplyMatrix(bw::misc::MatrixTranslation(-x, y));
        break;
    case 's':
        stack.ApplyMatrix(stack.GetMatrix());
        break;
    case 'k':
        stack.SetColor(bw::graphics::Color(200, 100 + step, 50, 255));
        break;
    case 'l':
        stack.SetBlendMode(bw::graphics::BlendAdditive);
        break;
    case 'x':
        stack.IntersectClipPoly(RectPoly(x - 20, y - 10, 60 + x, 50));
        break;
    case 'R':
        stack.Reset();
        break;
    case 'a':
        stack.SetAspectTransform(Vector<float>(1.5f, 2), Vector<float>(3, 4));
        break;
    default:
        FAIL() << "unknown step " << op;
    }
}

// What a draw sees of the state: the matrix, colour, blend mode and clip, and
// where a quad lands.
std::vector<float> Seen(CRenderStateStack& stack)
{
    std::vector<float> seen(stack.GetMatrix().m, stack.GetMatrix().m + 9);
    const bw::graphics::Color& c = stack.GetColor();
    seen.insert(seen.end(),
                {static_cast<float>(c.Red), static_cast<float>(c.Green), static_cast<float>(c.Blue),
                 static_cast<float>(c.Alpha), static_cast<float>(stack.GetBlendMode()),
                 static_cast<float>(stack.GetClipDepth())});
    if (const ClipPolygon* clip = stack.GetClip())
        for (int i = 0; i < clip->Count(); ++i)
            seen.insert(seen.end(), {clip->points[i].X, clip->points[i].Y});
    std::vector<RenderVertex> quad = Quad(-15, -5, 70, 40);
    quad.resize(CRenderStateStack::VertexBufferSize);
    unsigned count = 6;
    stack.TransformVertices(quad.data(), count, false, true);
    seen.push_back(static_cast<float>(count));
    for (unsigned i = 0; i < count; ++i)
        seen.insert(seen.end(), {quad[i].x, quad[i].y, quad[i].u, quad[i].v});
    seen.push_back(stack.GetAxisAlignedTransform() ? 1.0f : 0.0f);
    return seen;
}
} // namespace

// The offset level stands for a push and a translation whatever comes inside
// it: after every step a stack driven with it shows what a stack driven with
// plain pushes shows, bit for bit.
TEST(StateStackOffsetTest, AnOffsetLevelShowsWhatAPushAndATranslationShow)
{
    const std::string scripts[] = {
        "oooppp",                                    // nested offsets
        "okopkpp",                                   // a colour set inside, before and after a nested offset
        "oxooppp",                                   // a clip set inside
        "xoxoxpxpp",                                 // clips meeting clips
        "oPoQpp",                                    // a push of the drawing's own inside
        "ooQpp",                                     // a pop too many inside
        "oPpQ",                                      // a push left open, popped later
        "omrMpotpp",                                 // matrix levels and transforms
        "ocbklCBp",                                  // colour and blend levels
        "oRopp",                                     // a reset inside
        "oaoppoop",                                  // the source-to-window scale set inside
        "aoxoopppo",                                 // under a source-to-window scale
        "roorpp",                                    // under a rotation
        "oospp",                                     // the top matrix applied to itself
        std::string(40, 'o') + std::string(40, 'p'), // past the depth
        std::string(29, 'P') + "oooxooppppp" + "QQQQQQ",    // offsets reaching the depth
        std::string(30, 'o') + "xk" + std::string(30, 'p'), // a change deep down
        // offsets made real halfway, then more of them than fit above
        std::string(10, 'o') + "k" + std::string(25, 'o') + "x" + std::string(35, 'p'),
        "oooppp" + std::string(20, 'P') + std::string(15, 'o') + "k" + std::string(15, 'p'), // deeper later
    };
    for (const std::string& script : scripts)
    {
        CRenderStateStack offsets, plain;
        offsets.SetScreenSize(200, 150);
        plain.SetScreenSize(200, 150);
        for (size_t i = 0; i < script.size(); ++i)
        {
            Step(offsets, script[i], static_cast<int>(i), true);
            Step(plain, script[i], static_cast<int>(i), false);
            const std::vector<float> a = Seen(offsets), b = Seen(plain);
            ASSERT_EQ(a.size(), b.size()) << script << " step " << i;
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)))
                << script << " step " << i;
        }
    }
}
