/*
 * Checks how a spline turns a parameter from 0 to 1 into a point at that fraction of its length,
 * how it finds the nearest parameter, and how a location places and stretches the result. Anchors
 * are given in the unit square and the location maps that square onto its contour, moved by Pos,
 * so an expected position is the anchor times 100 plus Pos. The curves are built from straight
 * segments, which lets lengths and positions be worked out by hand.
 */
#include "anim/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anim/location.h"
#include "anim/pathobject.h"

using namespace bw::misc::anim;
using bw::misc::Location;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;

namespace
{
typedef Vector<float> V;

// A point whose handles lie on its anchor: segments between such points are
// straight lines.
PathPoint Corner(float u, float v)
{
    return PathPoint{V(u, v), V(u, v), V(u, v)};
}

// The unit square drawn as 100 x 100 at (x, y).
Location Square(float x, float y)
{
    // Corners run from the top left through top right and bottom right to bottom left, so
    // Points[0] and Points[2] are opposite corners.
    Location l(Poly4(V(0, 0), V(100, 0), V(100, 100), V(0, 100)));
    l.Pos = V(x, y);
    return l;
}

CSpline OpenSpline(std::initializer_list<PathPoint> points)
{
    CSpline s;
    // A new spline is closed. It is opened while still empty because opening one that has points
    // refits its location and anchors.
    s.SetClosed(false);
    // The location comes before the points: lengths are measured under the location of that
    // moment, and a later SetLocation does not measure them again.
    s.SetLocation(Square(0, 0));
    for (const PathPoint& p : points)
        s.AddPoint(p);
    return s;
}

void ExpectNear(const V& actual, const V& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
}
} // namespace

TEST(SplineTest, AnchorsOutsideTheUnitSquareAreNotAdded)
{
    CSpline s;
    EXPECT_FALSE(s.AddPoint(Corner(1.2f, 0.5f)));
    EXPECT_FALSE(s.AddPoint(Corner(0.5f, -0.01f)));
    // NaN compares false with both limits, so a check that only looks for values below 0 or above
    // 1 would let it in.
    EXPECT_FALSE(s.AddPoint(Corner(std::numeric_limits<float>::quiet_NaN(), 0.5f)));
    // The borders of the square belong to it.
    EXPECT_TRUE(s.AddPoint(Corner(1, 0)));
    EXPECT_EQ(s.GetPointCount(), 1u);
    EXPECT_EQ(s.GetSegmentCount(), 0u);
    // One point makes no segment, and (-1, -1) is the answer for a path without segments.
    EXPECT_EQ(s.GetPointAt(0.5f), V(-1, -1));
}

TEST(SplineTest, TheEndsOfTheParameterAreTheEndAnchors)
{
    CSpline open = OpenSpline({Corner(0, 0), Corner(1, 0), Corner(1, 1)});
    EXPECT_NEAR(open.GetLength(), 200, 1e-3);
    ExpectNear(open.GetPointAt(0), V(0, 0), 1e-3f, "open start");
    ExpectNear(open.GetPointAt(1), V(100, 100), 1e-3f, "open end");
    // 0.75 of 200 is 150: the whole top side and 50 down the right one.
    ExpectNear(open.GetPointAt(0.75f), V(100, 50), 0.5f, "open three quarters");
    ExpectNear(open.GetPointAt(7), V(100, 100), 1e-3f, "clamped");

    CSpline closed;
    closed.SetLocation(Square(0, 0));
    for (const PathPoint& p : {Corner(0, 0), Corner(1, 0), Corner(1, 1)})
        closed.AddPoint(p);
    EXPECT_EQ(closed.GetSegmentCount(), 3u);
    // The closing segment is the diagonal from (100, 100) back to (0, 0).
    EXPECT_NEAR(closed.GetLength(), 200 + 100 * std::sqrt(2.0f), 1e-2);
    ExpectNear(closed.GetPointAt(1), V(0, 0), 1e-3f, "closed end");
}

// Opening removes the closing segment and fits the points to the curve's
// bounding rectangle, which does not move the curve.
TEST(SplineTest, OpeningAClosedPathDropsTheClosingSegment)
{
    CSpline s;
    s.SetLocation(Square(10, 20));
    for (const PathPoint& p : {Corner(0.5f, 0.5f), Corner(1, 0.5f), Corner(1, 1)})
        s.AddPoint(p);
    ASSERT_EQ(s.GetSegmentCount(), 3u);
    s.SetClosed(false);
    EXPECT_EQ(s.GetSegmentCount(), 2u);
    // The curve runs (60, 70), (110, 70), (110, 120): two sides of 50 remain once the diagonal is
    // gone.
    EXPECT_NEAR(s.GetLength(), 100, 1e-2);
    ExpectNear(s.GetPoint(0).A, V(0, 0), 1e-5f, "first anchor");
    ExpectNear(s.GetPoint(2).A, V(1, 1), 1e-5f, "last anchor");
    // Pos becomes the middle of the 50 x 50 bounding rectangle: (60 + 110) / 2 and (70 + 120) / 2.
    ExpectNear(s.GetLocation().Pos, V(85, 95), 1e-4f, "centre");
    ExpectNear(s.GetPointAt(0), V(60, 70), 1e-3f, "start stays");
    ExpectNear(s.GetPointAt(1), V(110, 120), 1e-3f, "end stays");
    s.SetClosed(true);
    EXPECT_EQ(s.GetSegmentCount(), 3u);
}

TEST(SplineTest, NearestParameterIsTheArcLengthFraction)
{
    const CSpline s = OpenSpline({Corner(0, 0), Corner(1, 0), Corner(1, 1)});
    V offset(7, 7);
    // The nearest point is (50, 0), 50 of 200 along the path. The offset leads from the given
    // point to the curve, hence (0, 10).
    EXPECT_NEAR(s.GetNearestParameter(V(50, -10), offset), 0.25f, 1e-3);
    ExpectNear(offset, V(0, 10), 1e-3f, "offset to the curve");
    EXPECT_NEAR(s.GetNearestParameter(V(130, 150), offset), 1.0f, 1e-3);
    EXPECT_NEAR(s.GetNearestParameter(V(-5, -5), offset), 0.0f, 1e-3);
    CSpline none;
    offset = V(7, 7);
    EXPECT_EQ(none.GetNearestParameter(V(1, 1), offset), 0.0f);
    // Without segments the offset is left as the caller set it.
    EXPECT_EQ(offset, V(7, 7));
}

TEST(SplineTest, APathContainsWhatLiesWithinThreeUnitsOfIt)
{
    CPathObject path;
    path.SetPoly(Square(0, 0).Contour);
    path.GetSpline().SetClosed(false);
    path.GetSpline().AddPoint(Corner(0, 0));
    path.GetSpline().AddPoint(Corner(1, 0));
    EXPECT_TRUE(path.IsContains(V(50, 2.999f)));
    EXPECT_TRUE(path.IsContains(V(50, -2.999f)));
    EXPECT_FALSE(path.IsContains(V(50, 3.01f)));
    EXPECT_FALSE(CPathObject().IsContains(V(0, 0))); // no segments, nothing near
}

// All anchors in one point: a length of 0, no division by it.
TEST(SplineTest, APathOfNoLengthAnswersWithItsOnePoint)
{
    CSpline s;
    s.SetLocation(Square(5, 5));
    s.AddPoint(Corner(0.5f, 0.5f));
    s.AddPoint(Corner(0.5f, 0.5f));
    s.AddPoint(Corner(0.5f, 0.5f));
    EXPECT_EQ(s.GetLength(), 0.0f);
    for (float k : {0.0f, 0.5f, 1.0f})
    {
        const V p = s.GetPointAt(k);
        EXPECT_EQ(p, V(55, 55)) << k;
    }
    V offset;
    const float k = s.GetNearestParameter(V(0, 0), offset);
    EXPECT_EQ(k, 0.0f);
    EXPECT_TRUE(std::isfinite(offset.X));
    // Squashed to nothing by its location: the same.
    CSpline flat = OpenSpline({Corner(0, 0), Corner(1, 1)});
    Location l = flat.GetLocation();
    l.Contour = Poly4();
    flat.SetLocation(l);
    // SetLocation alone would leave the length measured before, so another point is added to
    // measure under the flattened location.
    flat.AddPoint(Corner(0, 1));
    EXPECT_TRUE(std::isfinite(flat.GetLength()));
    EXPECT_TRUE(std::isfinite(flat.GetPointAt(0.5f).X));
}

TEST(SplineTest, MovingAPathMovesTheCurveButKeepsItsLengths)
{
    CSpline s = OpenSpline({Corner(0, 0), Corner(1, 0)});
    s.SetLocation(Square(30, 40));
    ExpectNear(s.GetPointAt(0.5f), V(80, 40), 1e-3f, "moved");
    // Lengths measured at the old place: still 100 although now scaled.
    Location big = s.GetLocation();
    big.Contour.Scale(2, 2);
    s.SetLocation(big);
    EXPECT_NEAR(s.GetLength(), 100, 1e-3);
    // A copy samples again under the location it copies.
    const CSpline copy(s);
    EXPECT_NEAR(copy.GetLength(), 200, 1e-3);
    // Half of the doubled line is 100, added to the Pos of 30.
    ExpectNear(copy.GetPointAt(0.5f), V(130, 40), 1e-3f, "copy");
}

TEST(SplineTest, BoundingRectangleOfTheSampledCurve)
{
    EXPECT_EQ(CSpline().GetBoundingRect(), Rect<float>());
    // Handles on their anchors keep the curve within the anchors' extent: x from 25 to 75, y from
    // 0 to 100.
    const CSpline s = OpenSpline({Corner(0.25f, 0.5f), Corner(0.75f, 0), Corner(0.5f, 1)});
    const Rect<float> r = s.GetBoundingRect();
    EXPECT_NEAR(r.X, 25, 1e-3);
    EXPECT_NEAR(r.Y, 0, 1e-3);
    EXPECT_NEAR(r.Width, 50, 1e-3);
    EXPECT_NEAR(r.Height, 100, 1e-3);
}

// Stretching a location keeps its anchor edges (text-object flags).
TEST(SplineTest, ScaleLocationKeepsTheNamedEdges)
{
    // Edges are offsets from (100, 100) after a 10 x 10 box is stretched by 2 and 3. Keeping the
    // centre at 5 gives 5 - 10 to 5 + 10 across and 5 - 15 to 5 + 15 down; an axis without a flag
    // is not stretched.
    struct Case
    {
        uint32_t flags;
        float left, right, top, bottom;
    } cases[] = {
        {ScaleKeepLeft | ScaleKeepTop, 0, 20, 0, 30},
        {ScaleKeepRight | ScaleKeepBottom, -10, 10, -20, 10},
        {ScaleKeepHorizontalCentre | ScaleKeepVerticalCentre, -5, 15, -10, 20},
        {0, 0, 10, 0, 10},
    };
    for (const Case& c : cases)
    {
        Location l(Poly4(V(0, 0), V(10, 0), V(10, 10), V(0, 10)));
        l.Pos = V(100, 100);
        ScaleLocation(l, 2, 3, c.flags);
        const Poly4 placed = l.GetPoly();
        EXPECT_NEAR(placed.Points[0].X, 100 + c.left, 1e-3) << c.flags;
        EXPECT_NEAR(placed.Points[2].X, 100 + c.right, 1e-3) << c.flags;
        EXPECT_NEAR(placed.Points[0].Y, 100 + c.top, 1e-3) << c.flags;
        EXPECT_NEAR(placed.Points[2].Y, 100 + c.bottom, 1e-3) << c.flags;
        // The position keeps its place: the top-left corner.
        const V rel = GetPolyPos(l, l.Pos);
        // Pos moves along with the corner: with right and bottom kept, the corner and Pos both end
        // at (90, 80).
        EXPECT_NEAR(rel.X, 0, 1e-3) << c.flags;
        EXPECT_NEAR(rel.Y, 0, 1e-3) << c.flags;
    }
}
