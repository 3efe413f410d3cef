/*
 * Checks a polygon area: which points lie inside, which vertex, edge or border point is nearest,
 * where a segment crosses it, and how it is edited, copied and drawn. Shapes are built point by
 * point in contour order, and most tests share one 100 x 100 square whose vertex 0 is at the
 * origin. Returned vertices are compared by their index in the area's list. The expected values
 * also fix the borderline answers, such as points lying exactly on an edge.
 */
#include "quest/area.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/graphics/rendertestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;

namespace
{
// Each point is inserted after the previous one, so the order of the list becomes the order of the
// contour. The first has no predecessor and passes null.
boost::intrusive_ptr<CArea> Polygon(std::initializer_list<FloatVector> points)
{
    boost::intrusive_ptr<CArea> area(new CArea());
    const CAreaPoint* previous = nullptr;
    for (const FloatVector& p : points)
    {
        AreaPointPtrT point(new CAreaPoint(p));
        area->InsertPoint(point, previous);
        // The raw pointer stays valid after point goes out of scope because the area's list holds
        // its own reference.
        previous = point.get();
    }
    return area;
}

boost::intrusive_ptr<CArea> Square()
{
    return Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
}

// Compares addresses, not coordinates. A null pointer is not found and gives -1, which the table
// of nearest points uses for "no vertex".
int IndexOf(const CArea& area, const CAreaPoint* point)
{
    for (size_t i = 0; i < area.GetPoints().size(); ++i)
        if (area.GetPoints()[i].get() == point)
            return int(i);
    return -1;
}
} // namespace

TEST(Area, InsideTestOnATableOfPolygons)
{
    const auto square = Square();
    // A diamond: its left and right vertices lie level with y = 50.
    const auto diamond = Polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}});
    // A concave "U": the notch [40, 60] x [0, 60] is outside.
    const auto u = Polygon({{0, 0}, {40, 0}, {40, 60}, {60, 60}, {60, 0}, {100, 0}, {100, 100}, {0, 100}});
    const struct
    {
        // Borrowed from the three polygons above, which must outlive the table.
        const CArea* area;
        FloatVector point;
        bool inside;
    } cases[] = {
        {square.get(), {50, 50}, true},
        {square.get(), {150, 50}, false},
        {square.get(), {0, 50}, true},  // on a vertical edge
        {square.get(), {50, 0}, false}, // on a horizontal edge
        {square.get(), {-1, 50}, false},
        {square.get(), {99.5f, 99.5f}, true},
        {diamond.get(), {50, 50}, true}, // level with two vertices, counted once each
        {diamond.get(), {10, 50}, true},
        {diamond.get(), {-10, 50}, false},
        {diamond.get(), {90, 10}, false},
        {diamond.get(), {50, 99}, true},
        {u.get(), {50, 30}, false},
        {u.get(), {20, 30}, true},
        {u.get(), {50, 80}, true},
        {u.get(), {80, 30}, true},
        // On the notch's floor: its ends lie on the line and count on
        // neither side, the outer edges once each.
        {u.get(), {50, 60}, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(const_cast<CArea*>(cases[i].area)->IsContains(cases[i].point), cases[i].inside)
            << "case " << i;
    // Two points enclose nothing, so even (50, 50), which lies on the line between them, is
    // outside.
    EXPECT_FALSE(Polygon({{0, 0}, {100, 100}})->IsContains(FloatVector(50, 50)));
}

TEST(Area, NearestVertexOrEdge)
{
    const auto square = Square();
    // When edge is true, point is the vertex where that edge starts: (4, 50) is near the closing
    // edge from vertex 3 back to vertex 0. A vertex in reach wins over a closer edge: (99, 99) is
    // 1 away from two edges and about 1.41 from vertex 2, yet vertex 2 is the answer.
    const struct
    {
        FloatVector pos;
        bool edge;
        int point;
    } cases[] = {
        {{2, 2}, false, 0},   {{50, 3}, true, 0},   {{50, 50}, false, -1},  {{4, 50}, true, 3},
        {{103, 50}, true, 1}, {{99, 99}, false, 2}, {{50, -5.9f}, true, 0},
    };
    for (const auto& c : cases)
    {
        const std::pair<bool, CAreaPoint*> answer = square->GetNearestPoint(c.pos);
        EXPECT_EQ(answer.first, c.edge) << c.pos.X << "," << c.pos.Y;
        EXPECT_EQ(IndexOf(*square, answer.second), c.point) << c.pos.X << "," << c.pos.Y;
    }
    // Lying on an edge does not count here: (50, 0) is 50 away from both its ends. (103, 103) is
    // about 4.2 from vertex 2 and does count.
    EXPECT_FALSE(square->PointIsNearToContour(FloatVector(50, 0)));
    EXPECT_TRUE(square->PointIsNearToContour(FloatVector(103, 103)));
}

TEST(Area, NearestPointOnTheBorderThatIsInside)
{
    const auto square = Square();
    FloatVector out;
    ASSERT_TRUE(square->GetNearestPointOnBorder(FloatVector(50, -10), out));
    // The foot (50, 0) is on a horizontal edge, which the inside test calls outside. The answer is
    // moved by 3 on both axes to a point that is inside.
    EXPECT_EQ(out, FloatVector(47, 3));
    ASSERT_TRUE(square->GetNearestPointOnBorder(FloatVector(-10, 50), out));
    EXPECT_EQ(out, FloatVector(0, 50)); // the foot on a vertical edge is inside
    ASSERT_TRUE(square->GetNearestPointOnBorder(FloatVector(-5, -5), out));
    // Beyond a corner the answer is the corner itself.
    EXPECT_EQ(out, FloatVector(0, 0));
    // An area without points has no border to offer, so the call reports failure.
    EXPECT_FALSE(CArea().GetNearestPointOnBorder(FloatVector(0, 0), out));
}

TEST(Area, NearestCrossingWithASegment)
{
    const auto square = Square();
    FloatVector out;
    // The segment crosses the square at (50, 0) and (50, 100). The third argument decides which
    // one is returned: from (50, -10) they are 10 and 110 away, so the first wins.
    ASSERT_TRUE(
        square->GetNearestIntersect(FloatVector(50, -10), FloatVector(50, 110), FloatVector(50, -10), out));
    EXPECT_EQ(out, FloatVector(50, 0));
    ASSERT_TRUE(
        square->GetNearestIntersect(FloatVector(50, -10), FloatVector(50, 110), FloatVector(50, 120), out));
    // Seen from (50, 120) the distances are 120 and 20, so the other crossing wins.
    EXPECT_EQ(out, FloatVector(50, 100));
    EXPECT_FALSE(square->GetNearestIntersect(FloatVector(200, 0), FloatVector(200, 100), FloatVector(), out));
}

TEST(Area, PointsPositionAndCopies)
{
    auto square = Square();
    // The position is worked out from the points, and falls back to (0, 0) when there are none.
    EXPECT_EQ(square->GetPos(), FloatVector(50, 50));
    EXPECT_EQ(CArea().GetPos(), FloatVector(0, 0));
    CAreaPoint stranger;
    // Removing a point that is not in the list must leave the list unchanged.
    square->RemovePoint(&stranger);
    EXPECT_EQ(square->EnumPoints(), 4u);
    // Shape is the points alone.
    square->SetPos(FloatVector(500, 500));
    square->SetSize(FloatVector(10, 10));
    EXPECT_EQ(square->GetPos(), FloatVector(50, 50));
    boost::intrusive_ptr<CBaseSceneObject> copy(square->Clone());
    const CArea& area = static_cast<const CArea&>(*copy);
    ASSERT_EQ(area.EnumPoints(), 4u);
    // The copy owns new point objects, so moving a vertex of the original below must not move the
    // copy's.
    EXPECT_NE(area.GetPoints()[0].get(), square->GetPoints()[0].get());
    square->GetPoints()[0]->SetPos(FloatVector(-50, -50));
    EXPECT_EQ(area.GetPoints()[0]->GetPos(), FloatVector(0, 0));
    square->RemovePoint(square->GetPoints()[0].get());
    EXPECT_EQ(square->EnumPoints(), 3u);
}

typedef questtest::DrawTest AreaDrawTest;

TEST_F(AreaDrawTest, OutlineInYellowWithWhiteVertices)
{
    const auto area = Polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    ASSERT_TRUE(m_Renderer->BeginScene());
    area->Draw(m_Renderer.get());
    const bwtest::Frame frame = Present();
    const uint32_t yellow = 0xFFFFFF00u, white = 0xFFFFFFFFu;
    // Each edge between the vertex squares, one pixel wide.
    EXPECT_EQ(frame.Count(yellow, 14, 8, 32, 4), 32u);
    // The window begins 4 pixels past the corner at y = 10 and ends before the one at y = 50,
    // which keeps the white squares out of the count. One yellow pixel in each of 32 rows makes
    // 32.
    EXPECT_EQ(frame.Count(yellow, 48, 14, 4, 32), 32u);
    EXPECT_EQ(frame.At(10, 10), white);
    EXPECT_EQ(frame.At(50, 50), white);
    // 20 x 20 = 400 black pixels: the inside is not filled.
    EXPECT_EQ(frame.Count(questtest::Black, 20, 20, 20, 20), 400u);
}
