/*
 * Checks the vectors, rectangles, four-point polygons, 3x3 matrices and free functions of the
 * geometry code against worked values. Integer forms are held to exact rules: fractions are cut
 * off and results beyond the range stop at its nearest end. Float forms that involve rotation or
 * division are mostly compared with a small tolerance. Points multiply matrices from the left, and
 * the polygon and location tests build on that same convention.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using namespace bw::misc;
typedef Vector<float> Vf;
typedef Vector<int> Vi;

// Rotations by float multiples of pi do not land exactly on whole numbers, so exact equality would
// fail.
void ExpectNear(const Vf& v, float x, float y)
{
    EXPECT_NEAR(v.X, x, 1e-4f);
    EXPECT_NEAR(v.Y, y, 1e-4f);
}

TEST(Vector, MixedOperationsTruncateIntResults)
{
    EXPECT_EQ(Vi(1, 2) + Vf(0.9f, -0.9f), Vi(1, 1));
    EXPECT_EQ(Vf(0.5f, 1) + Vi(1, 1), Vf(1.5f, 2));
    EXPECT_EQ(Vi(3, 4).Dot(Vf(0.5f, 0.5f)), 3);
    EXPECT_FLOAT_EQ(Vf(3, 4).Dot(Vi(2, 1)), 10);
    EXPECT_EQ(Vi(3, 4).ModSqr(), 25);
    EXPECT_TRUE(Vi(2, 3) == Vf(2, 3));
    EXPECT_FALSE(Vi(2, 3) == Vf(2.5f, 3));
    EXPECT_EQ(-Vi(2, -3), Vi(-2, 3));
    EXPECT_EQ(Vf(4, 2) / 2.0f, Vf(2, 1));
    EXPECT_EQ(Vi(1, 1) * MatrixScale(1.5f, 2.9f), Vi(1, 2));
}

// Two integer divisions that are undefined in C++ have fixed results here: dividing by 0 gives 0,
// and INT_MIN / -1 gives INT_MAX, as 2^31 does not fit. Other quotients round toward zero, so -7 /
// 2 is -3. Float division keeps its usual infinity.
TEST(Vector, IntegerDivisionNeverTraps)
{
    const struct
    {
        Vi v;
        int divisor;
        Vi quotient;
    } cases[] = {
        {Vi(7, -7), 2, Vi(3, -3)},
        {Vi(7, -7), -2, Vi(-3, 3)},
        {Vi(7, -7), 0, Vi(0, 0)},
        {Vi(INT_MIN, 5), -1, Vi(INT_MAX, -5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v / c.divisor, c.quotient) << c.v.X << "," << c.v.Y << " / " << c.divisor;
    EXPECT_TRUE(std::isinf((Vf(1, 1) / 0.0f).X));
}

// The integer forms at the ends of their range: every result saturates, a
// float beyond the range (or NaN) becomes the nearest integer (or 0).
TEST(Vector, IntegerResultsSaturate)
{
    const float huge = 1e30f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        Vi result;
        Vi expected;
    } cases[] = {
        {"max + 1", Vi(INT_MAX, 0) + Vi(1, 0), Vi(INT_MAX, 0)},
        {"min + -1", Vi(INT_MIN, 7) + Vi(-1, -5), Vi(INT_MIN, 2)},
        {"-min", -Vi(INT_MIN, INT_MAX), Vi(INT_MAX, -INT_MAX)},
        {"min - 1", Vi(INT_MIN, 0) - Vi(1, 0), Vi(INT_MIN, 0)},
        {"0 - min", Vi(0, 0) - Vi(INT_MIN, INT_MAX), Vi(INT_MAX, -INT_MAX)},
        {"max * 2", Vi(INT_MAX, -2) * 2, Vi(INT_MAX, -4)},
        {"min * -1", Vi(INT_MIN, 3) * -1, Vi(INT_MAX, -3)},
        {"2^16 * 2^16", Vi(65536, -65536) * 65536, Vi(INT_MAX, INT_MIN)},
        {"max * max", Vi(INT_MAX, INT_MIN) * INT_MAX, Vi(INT_MAX, INT_MIN)},
        {"from 1e30", Vi(Vf(huge, -huge)), Vi(INT_MAX, INT_MIN)},
        {"from nan and inf", Vi(Vf(nan, inf)), Vi(0, INT_MAX)},
        {"from -inf", Vi(Vf(-inf, 2.9f)), Vi(INT_MIN, 2)},
        {"+ float 1e30", Vi(1, 0) + Vf(huge, nan), Vi(INT_MAX, 0)},
        {"+ float -inf", Vi(INT_MIN, 0) + Vf(-inf, -huge), Vi(INT_MIN, INT_MIN)},
        {"* matrix by 1e30", Vi(2, 2) * MatrixScale(huge, -huge), Vi(INT_MAX, INT_MIN)},
        {"* matrix by nan", Vi(2, 2) * MatrixScale(nan, 1), Vi(0, 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what << ": " << c.result.X << "," << c.result.Y;

    // 46340 squared is 2147395600 and fits, while 46341 squared is 2147488281 and does not. Dot
    // must limit only the final sum: INT_MAX * INT_MAX + INT_MIN * INT_MAX is exactly -INT_MAX,
    // though each product is far out of range. With INT_MIN throughout, the sum is 2^63, one more
    // than a signed 64-bit integer can hold.
    const struct
    {
        const char* what;
        int result;
        int expected;
    } scalars[] = {
        {"ModSqr of min", Vi(INT_MIN, INT_MIN).ModSqr(), INT_MAX},
        {"ModSqr of 46341", Vi(46341, 0).ModSqr(), INT_MAX},
        {"ModSqr of 46340", Vi(46340, 0).ModSqr(), 2147395600},
        {"Dot of min by min", Vi(INT_MIN, INT_MIN).Dot(Vi(INT_MIN, INT_MIN)), INT_MAX},
        {"Dot, products beyond, sum within", Vi(INT_MAX, INT_MIN).Dot(Vi(INT_MAX, INT_MAX)), -INT_MAX},
        {"Dot by float 1e30", Vi(1, 1).Dot(Vf(huge, 0)), INT_MAX},
        {"Dot by float nan", Vi(1, 1).Dot(Vf(nan, 0)), 0},
    };
    for (const auto& c : scalars)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // Limits follow the element type, not int: 300 * 300 = 90000 fits an int but stops at 32767 in
    // a short.
    typedef Vector<short> Vs;
    EXPECT_EQ(Vs(32767, -32768) + Vs(1, -1), Vs(32767, -32768));
    EXPECT_EQ(-Vs(-32768, 0), Vs(32767, 0));
    EXPECT_EQ(Vs(Vi(INT_MAX, INT_MIN)), Vs(32767, -32768));
    EXPECT_EQ(Vs(300, 0) * 300, Vs(32767, 0));
}

// Edges are position plus size and may lie outside int, so they have to be worked out in something
// wider. In the first case the right edges are M + 5 and 2M - 2: the overlap runs from M - 2 to M
// + 5, which is 7, and the union would be M + 3 wide and is cut to M.
TEST(Rect, IntegerEdgesBeyondTheRangeAreExact)
{
    typedef Rect<int> Ri;
    const int M = INT_MAX;
    const struct
    {
        Ri a, b;
        bool intersects;
        Ri intersection, united;
    } cases[] = {
        // The right edges lie beyond the range; the overlap is still 7 wide.
        {Ri(M - 5, 0, 10, 10), Ri(M - 2, 0, M, 10), true, Ri(M - 2, 0, 7, 10), Ri(M - 5, 0, M, 10)},
        {Ri(0, 0, M, M), Ri(M - 1, M - 1, M, M), true, Ri(M - 1, M - 1, 1, 1), Ri(0, 0, M, M)},
        // From the lowest to the highest value: the union is wider than the range.
        {Ri(INT_MIN, 0, 1, 1), Ri(M - 1, 0, 1, 1), false, Ri(), Ri(INT_MIN, 0, M, 1)},
        // Ends at -1: does not reach (0, 0).
        {Ri(INT_MIN, INT_MIN, M, M), Ri(0, 0, 1, 1), false, Ri(), Ri(INT_MIN, INT_MIN, M, M)},
        {Ri(INT_MIN, INT_MIN, -1, -1), Ri(INT_MIN, INT_MIN, -1, -1), false, Ri(),
         Ri(INT_MIN, INT_MIN, -1, -1)},
    };
    for (const auto& c : cases)
    {
        // Asked both ways round, as the answer must not depend on which rectangle comes first.
        EXPECT_EQ(c.a.IsIntersects(c.b), c.intersects) << c.a.X << " " << c.b.X;
        EXPECT_EQ(c.b.IsIntersects(c.a), c.intersects) << c.a.X << " " << c.b.X;
        const Ri i = c.a.GetIntersection(c.b), u = c.a.GetUnion(c.b);
        EXPECT_EQ(i, c.intersection) << i.X << "," << i.Y << "," << i.Width << "," << i.Height;
        EXPECT_EQ(u, c.united) << u.X << "," << u.Y << "," << u.Width << "," << u.Height;
    }
    EXPECT_TRUE(Ri(M - 1, 0, 10, 10).IsContains(M, 5));
    EXPECT_TRUE(Ri(M - 1, 0, 10, 10).IsContains(Ri(M, 0, 5, 5)));
    // A negative width puts the right edge below the left one, so nothing is inside. If INT_MIN -
    // 1 wrapped round to INT_MAX, this point would wrongly count as contained.
    EXPECT_FALSE(Ri(INT_MIN, 0, -1, 10).IsContains(INT_MIN, 0));
    // The corners may come in any order; the true extent of 2^32 - 1 is cut to M.
    EXPECT_EQ(Ri::FromPoints(Vi(INT_MIN, M), Vi(M, INT_MIN)), Ri(INT_MIN, INT_MIN, M, M));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Ri(Rect<float>(1e30f, nan, -1e30f, 2.9f)), Ri(M, 0, INT_MIN, 2));
    EXPECT_EQ(Rect<short>(Ri(M, INT_MIN, 40000, -2)), Rect<short>(32767, -32768, 32767, -2));
}

TEST(Rect, EdgeCases)
{
    typedef Rect<int> Ri;
    // Left and top edges belong to a rectangle, right and bottom edges do not, so rectangles that
    // merely touch do not intersect. GetIntersection still returns their shared edge as a
    // zero-width rectangle at x = 10, while rectangles that are fully apart give all zeros.
    EXPECT_FALSE(Ri(0, 0, 10, 10).IsIntersects(Ri(10, 0, 5, 5)));
    EXPECT_EQ(Ri(0, 0, 10, 10).GetIntersection(Ri(10, 0, 5, 5)), Ri(10, 0, 0, 5));
    EXPECT_EQ(Ri(0, 0, 10, 10).GetIntersection(Ri(20, 20, 5, 5)), Ri(0, 0, 0, 0));
    EXPECT_EQ(Ri(0, 0, 10, 10).GetIntersection(Ri(5, -5, 10, 10)), Ri(5, 0, 5, 5));
    EXPECT_TRUE(Ri(0, 0, 10, 10).IsIntersects(Ri(9, 9, 5, 5)));
    EXPECT_FALSE(Ri(0, 0, 10, 10).IsContains(10, 5));
    EXPECT_TRUE(Ri(0, 0, 10, 10).IsContains(0, 0));
    Ri r(3, 4, 5, 6);
    // Containing a rectangle compares edges, so equal edges are allowed, although a point on the
    // right edge would be outside.
    EXPECT_TRUE(r.IsContains(r));
    EXPECT_FALSE(r.IsContains(Ri(3, 4, 6, 6)));
    EXPECT_EQ(Ri(0, 0, 1, 1).GetUnion(Ri(5, 6, 2, 2)), Ri(0, 0, 7, 8));
    EXPECT_EQ(Rect<short>::FromPoints(Vector<short>(5, 1), Vector<short>(2, 7)), Rect<short>(2, 1, 3, 6));
    EXPECT_EQ(Rect<float>(Ri(1, 2, 3, 4)), Rect<float>(1, 2, 3, 4));
}

TEST(Poly, ContainsInBothWindingsAndNotOnEdges)
{
    Poly4 square = Poly4FromRect(Rect<float>(0, 0, 1, 1));
    Poly4 reversed(square.Point(3), square.Point(2), square.Point(1), square.Point(0));
    EXPECT_TRUE(square.IsContains(0.5f, 0.5f));
    EXPECT_TRUE(reversed.IsContains(0.5f, 0.5f));
    EXPECT_FALSE(square.IsContains(0, 0));
    EXPECT_FALSE(square.IsContains(0.5f, 1.0f)); // on the reference edge
    EXPECT_FALSE(square.IsContains(1.5f, 0.5f));
    // Point numbers wrap round the four corners in both directions. Since -1 % 4 is -1 in C++, a
    // plain remainder would not turn -1 into 3.
    EXPECT_EQ(square.Point(5), square.Point(1));
    EXPECT_EQ(square.Point(-1), square.Point(3));
}

TEST(Poly, IntersectionCases)
{
    Poly4 big = Poly4FromRect(Rect<float>(0, 0, 10, 10));
    Poly4 inner = Poly4FromRect(Rect<float>(2, 2, 2, 2));
    Poly4 crossing = Poly4FromRect(Rect<float>(8, 4, 5, 1));
    Poly4 apart = Poly4FromRect(Rect<float>(20, 20, 1, 1));
    // The inner square crosses no edge of the big one, so comparing edges alone would miss it; it
    // has to be found whichever polygon is asked.
    EXPECT_TRUE(big.IsIntersects(inner));
    EXPECT_TRUE(inner.IsIntersects(big));
    EXPECT_TRUE(big.IsIntersects(crossing));
    EXPECT_FALSE(big.IsIntersects(apart));
}

TEST(Poly, BoundsScaleAndTransform)
{
    Poly4 p(Vf(1, 5), Vf(-2, 3), Vf(4, 0), Vf(0, 7));
    // x runs from -2 to 4 and y from 0 to 7, hence the size of 6 by 7.
    EXPECT_EQ(p.GetBoundingRect(), Rect<float>(-2, 0, 6, 7));
    p.Scale(2, 3);
    EXPECT_EQ(p.Point(0), Vf(2, 15));
    p.Transform(MatrixTranslation(1, 1));
    EXPECT_EQ(p.Point(0), Vf(3, 16));
}

// In a product the left matrix acts first: (1, 1) is moved to (6, 8) and then doubled to (12, 16),
// while the other order would give (7, 9). The *= operator adds its matrix as the later step. The
// extra arguments of scale and rotation name the point that stays fixed, so with (10, 10) fixed, x
// = 11 doubles its distance and becomes 12.
TEST(Matrix, TransformsApplyLeftFactorFirst)
{
    ExpectNear(Vf(1, 0) * MatrixRotation(float(M_PI / 2), 0, 0), 0, 1);
    ExpectNear(Vf(10, 10) * MatrixScale(2, 2, 10, 10), 10, 10);
    ExpectNear(Vf(11, 10) * MatrixScale(2, 2, 10, 10), 12, 10);
    ExpectNear(Vf(1, 1) * (MatrixTranslation(5, 7) * MatrixScale(2, 2)), 12, 16);
    FloatMatrix m = MatrixTranslation(5, 7);
    m *= MatrixScale(2, 2);
    ExpectNear(Vf(1, 1) * m, 12, 16);
    ExpectNear(Vf(2, 1) * MatrixRotation(float(M_PI), 1, 1), 0, 1);
}

TEST(Matrix, InvertUndoesATransform)
{
    FloatMatrix m = MatrixRotation(0.3f, 2, 5) * MatrixScale(2, 3) * MatrixTranslation(-4, 1);
    ExpectNear(Vf(7, -3) * m * MatrixInvert(m), 7, -3);
    FloatMatrix singular = MatrixScale(0, 1);
    // Inverting a matrix that flattens x gives no error, just non-finite elements, so a caller
    // that may meet one has to test the result.
    EXPECT_FALSE(std::isfinite(MatrixInvert(singular).m[0]));
}

TEST(Matrix, ElementWiseOperations)
{
    FloatMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(a + a, a * 2.0f);
    EXPECT_EQ(a - a, a * 0.0f);
    EXPECT_EQ(-a, a * -1.0f);
    EXPECT_EQ((a * 4.0f) / 2.0f, a + a);
    // A default matrix is the identity. Unlike the scalar forms above, this is a true matrix
    // product.
    EXPECT_EQ(a * FloatMatrix(), a);
}

// The quarter turn is about the contour's own origin and comes before the move: corner 1 at (2, 0)
// turns to (0, 2) and then moves to (10, 12). The turned box covers x from 9 to 10 and y from 10
// to 12, hence the two containment results.
TEST(Location, PolyIsTurnedThenMoved)
{
    Location loc(Poly4FromRect(Rect<float>(0, 0, 2, 1)));
    loc.Pos = Vf(10, 10);
    loc.Angle = float(M_PI / 2);
    Poly4 p = loc.GetPoly();
    ExpectNear(p.Point(1), 10, 12);
    EXPECT_TRUE(loc.IsContains(Vf(9.5f, 11)));
    EXPECT_FALSE(loc.IsContains(Vf(10.5f, 11)));
    loc.Scale(2, 2);
    EXPECT_EQ(loc.Contour.Point(2), Vf(4, 2));
    // Scale changes the contour around its own origin and leaves the position alone.
    EXPECT_EQ(loc.Pos, Vf(10, 10));
}

TEST(GeometryFunctions, LinesAndSegments)
{
    Vf out(-7, -7);
    EXPECT_FALSE(GetLinesIntersect(Vf(0, 0), Vf(1, 0), Vf(0, 1), Vf(1, 1), out));
    // For parallel lines the output keeps its old value.
    EXPECT_EQ(out, Vf(-7, -7));
    EXPECT_TRUE(GetLinesIntersect(Vf(0, 0), Vf(1, 0), Vf(5, -1), Vf(5, 1), out));
    ExpectNear(out, 5, 0);
    // The lines meet at x = 5, but the first segment ends at x = 1.
    EXPECT_FALSE(GetSegmentsIntersect(Vf(0, 0), Vf(1, 0), Vf(5, -1), Vf(5, 1), out));
    ExpectNear(out, 5, 0);
    EXPECT_TRUE(GetSegmentsIntersect(Vf(0, 0), Vf(10, 0), Vf(5, -1), Vf(5, 1), out));
    EXPECT_TRUE(IsPosBetween(Vf(1, 0), Vf(0, 0), Vf(2, 0)));
    EXPECT_FALSE(IsPosBetween(Vf(3, 0), Vf(0, 0), Vf(2, 0)));
}

TEST(GeometryFunctions, FeetAndNearestPoints)
{
    // Vertical and horizontal lines come first, as a formula built on the slope would divide by
    // zero for one of them or for its perpendicular.
    ExpectNear(GetOrthogonalPos(Vf(0, 0), Vf(0, 5), Vf(3, 2)), 0, 2);
    ExpectNear(GetOrthogonalPos(Vf(0, 1), Vf(5, 1), Vf(3, 7)), 3, 1);
    ExpectNear(GetOrthogonalPos(Vf(0, 0), Vf(1, 1), Vf(2, 0)), 1, 1);
    ExpectNear(GetNearestSegmentPos(Vf(0, 0), Vf(1, 1), Vf(2, 0)), 1, 1);
    // The foot on the endless line would be (3, 3), beyond the end, so the nearer end point is
    // returned. In the next case the foot is (-2, -2) and the start point is returned.
    ExpectNear(GetNearestSegmentPos(Vf(0, 0), Vf(1, 1), Vf(6, 0)), 1, 1);
    ExpectNear(GetNearestSegmentPos(Vf(0, 0), Vf(1, 1), Vf(-3, -1)), 0, 0);
    ExpectNear(GetNearestSegmentPos(Vf(0, 0), Vf(4, 4), Vf(3, 1)), 2, 2);
}

TEST(GeometryFunctions, AnglesAndBezier)
{
    float angle = 5;
    // The first point is the centre. When another point coincides with it there is no direction,
    // so the call fails and sets the angle to 0.
    EXPECT_FALSE(GetAngle(Vf(1, 1), Vf(1, 1), Vf(2, 2), angle));
    EXPECT_EQ(angle, 0);
    ASSERT_TRUE(GetAngle(Vf(0, 0), Vf(1, 0), Vf(0, 1), angle));
    // The sign is opposite to MatrixRotation, where a turn by +pi/2 takes (1, 0) to (0, 1).
    EXPECT_NEAR(angle, -M_PI / 2, 1e-4);
    ASSERT_TRUE(GetAngle(Vf(0, 0), Vf(1, 0), Vf(0, -1), angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-4);
    // The two end points come first and the control points after them. At 0.5 the weights are 1/8,
    // 3/8, 3/8, 1/8, so x = 3/8 + 6/8 + 3/8 = 1.5 and y = 9/8 + 9/8 = 2.25.
    ExpectNear(GetBezierPos(Vf(0, 0), Vf(3, 0), Vf(1, 3), Vf(2, 3), 0.5f), 1.5f, 2.25f);
    ExpectNear(GetBezierPos(Vf(0, 0), Vf(3, 0), Vf(1, 3), Vf(2, 3), 1.0f), 3, 0);
}
} // namespace
