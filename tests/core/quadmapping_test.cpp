/*
 * Checks the mapping between points of a quad and positions in its unit square, in both
 * directions. The first coordinate, u, runs from point 0 to point 1 and the second, v, from point
 * 0 to point 3. Known corners and centres come first, then round trips through quads of different
 * shapes, then points outside.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace bw::misc;
typedef Vector<float> V;

// Width and height differ, so swapped axes would show.
const Poly4 g_Rect(V(0, 0), V(10, 0), V(10, 20), V(0, 20));

TEST(QuadMapping, CornersAreExact)
{
    const V corners[] = {V(0, 0), V(1, 0), V(1, 1), V(0, 1)};
    for (int i = 0; i < 4; ++i)
    {
        // Compared without tolerance: a corner must give exactly 0 or 1.
        const V local = Poly4ConvertToLocalPos(g_Rect, g_Rect.Points[i]);
        EXPECT_EQ(local.X, corners[i].X) << i;
        EXPECT_EQ(local.Y, corners[i].Y) << i;
    }
}

TEST(QuadMapping, CentreOfARectangle)
{
    const V centre = Poly4ConvertToAbsPos(g_Rect, V(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(centre.X, 5);
    EXPECT_FLOAT_EQ(centre.Y, 10);
    const V local = Poly4ConvertToLocalPos(g_Rect, centre);
    EXPECT_FLOAT_EQ(local.X, 0.5f);
    EXPECT_FLOAT_EQ(local.Y, 0.5f);
}

TEST(QuadMapping, APointBeyondTheFirstEdgeOfATrapezoidHasANegativeU)
{
    // p0-p3 parallel to p1-p2.
    const Poly4 trapezoid(V(0, 0), V(10, 0), V(10, 10), V(0, 20));
    // In this quad x is 10u at any height, so x = -5 means u = -0.5. Positions outside must not be
    // held to the range 0 to 1.
    EXPECT_FLOAT_EQ(Poly4ConvertToLocalPos(trapezoid, V(-5, 5)).X, -0.5f);
    EXPECT_FLOAT_EQ(Poly4ConvertToLocalPos(trapezoid, V(5, 5)).X, 0.5f);
}

struct QuadCase
{
    const char* what;
    Poly4 quad;
};

TEST(QuadMapping, LocalPositionsInvertAbsolutePositions)
{
    const QuadCase quads[] = {
        {"rectangle", g_Rect},
        // Top and bottom parallel, sides not: the u equation is linear.
        {"trapezoid", Poly4(V(0, 0), V(10, 0), V(8, 10), V(2, 10))},
        {"general", Poly4(V(0, 0), V(10, 1), V(12, 9), V(-1, 8))},
        {"turned", Poly4(V(5, 0), V(10, 5), V(5, 10), V(0, 5))},
    };
    const float params[] = {0.1f, 0.25f, 0.5f, 0.8f};
    for (const QuadCase& c : quads)
        for (float u : params)
            for (float v : params)
            {
                // Goes out and back through both functions; the tolerance allows for the rounding
                // of float arithmetic.
                const V local = Poly4ConvertToLocalPos(c.quad, Poly4ConvertToAbsPos(c.quad, V(u, v)));
                EXPECT_NEAR(local.X, u, 1e-3) << c.what << " " << u << "," << v;
                EXPECT_NEAR(local.Y, v, 1e-3) << c.what << " " << u << "," << v;
            }
}

TEST(QuadMapping, APointOutsideAnyConsistentMappingStaysFinite)
{
    const Poly4 quad(V(0, 0), V(10, 1), V(12, 9), V(-1, 8));
    // Far outside the quad no particular position is expected, only that neither coordinate
    // becomes infinite or not-a-number.
    const V local = Poly4ConvertToLocalPos(quad, V(500, -300));
    EXPECT_TRUE(std::isfinite(local.X));
    EXPECT_TRUE(std::isfinite(local.Y));
}

TEST(QuadMapping, HelpersOfTheScripts)
{
    EXPECT_FLOAT_EQ(CalculateFloatVectorModule(V(3, 4)), 5);
    const Poly4 poly = Poly4FromPoints(V(1, 2), V(3, 4), V(5, 6), V(7, 8));
    EXPECT_EQ(poly.Points[0], V(1, 2));
    EXPECT_EQ(poly.Points[3], V(7, 8));
}
} // namespace
