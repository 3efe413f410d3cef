// The geometry classes and functions of bw.misc.
#include "tests/bindings/apitest.h"

using bwtest::ApiTest;

// Each typedef gives the shared fixture another name, so googletest lists the tests as a suite of
// their own while set-up and helpers stay those of ApiTest. The tests run Lua chunks, in which
// same compares exactly and near leaves room for float error.
typedef ApiTest Vectors;

// The left operand decides the kind of the result, but the operators cut fractions at different
// moments. IntVector minus FloatVector cuts the operand first: 0.6 becomes 0 and 1 - 0 is 1, where
// cutting the difference 0.4 would give 0. Dot must not cut first: 0.5 + 1 is 1.5 and ends as 1,
// where a cut operand would give 0.
TEST_F(Vectors, ArithmeticOfBothKinds)
{
    // Integer division cuts toward zero, so -7 / 2 is -3 and not the -4 of Lua's floor division. A
    // vector is a row that stands left of its matrix, which is why a rotation of (1, 0) yields
    // (cos, sin). A boolean assigned to a float member is stored as 1 or 0.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local function xy(v) return v.X .. ',' .. v.Y end
        same(m.IntVector(3, 4).ModSqr(), 25)
        same(m.CalculateFloatVectorModule(m.FloatVector(3, 4)), 5)
        same(xy(m.IntVector(1, 1) + m.FloatVector(0.6, 0.6)), '1,1')
        same(xy(m.IntVector(1, 1) - m.FloatVector(0.6, 0.6)), '1,1')
        same(xy(m.IntVector(7, -7) / 2), '3,-3')
        same(xy(m.IntVector(2, 3) * 4), '8,12')
        same(xy(-m.IntVector(2, -3)), '-2,3')
        same(xy(m.FloatVector(1, 0) * m.MatrixTranslation(5, 2)), '6,2')
        local r = m.FloatVector(1, 0) * m.MatrixRotation(0.5)
        near(r.X, math.cos(0.5)); near(r.Y, math.sin(0.5))
        same(xy(m.FloatVector(1, 2) + m.IntVector(1, 1)), '2,3')
        same(xy(m.FloatVector(1, 2) - m.IntVector(1, 1)), '0,1')
        same(xy(m.FloatVector(1, 2) / 4), '0.25,0.5')
        same(m.IntVector(1, 2).Dot(m.FloatVector(0.5, 0.5)), 1)
        same(m.FloatVector(1, 2).Dot(m.IntVector(3, 4)), 11)
        assert(m.IntVector(1, 2) == m.IntVector(1, 2))
        assert(m.IntVector(1, 2) ~= m.FloatVector(1, 2))   -- Lua calls __eq for one class only
        same(xy(m.FloatVector(m.IntVector(3, -4))), '3,-4')
        same(xy(m.IntVector(m.FloatVector(2.7, -2.7))), '2,-2')
        local v = m.FloatVector(1, 1)
        v.X = true
        v.Y = 2.5
        same(xy(v), '1,2.5')
    )"));
}

// Integer results at the ends of the range saturate; rectangle edges beyond
// it are compared exactly.
TEST_F(Vectors, IntegerGeometryAtTheEndsOfTheRange)
{
    // The intermediate values need more than 32 bits, and some more than 64: ModSqr of (-2^31,
    // -2^31) is 2^63, one beyond a signed 64-bit integer. Dot may saturate only its final sum:
    // (2^31 - 1)^2 - 2^31 * (2^31 - 1) is -2147483647, while saturating each product first would
    // give -1. Adding a float vector works in floats, where 2147483647 rounds to 2147483648, so
    // adding -128 gives 2147483520.
    const struct
    {
        // Lua source that may use m, xy and r4, which the loop below defines in front of it. In
        // the rectangle rows the right edge can pass the range: 2^31 - 5 + 10 is 2^31 + 5, and
        // less the left edge 2^31 - 2 that leaves the intersection the width 7. A union too wide
        // for its type gets the largest width, but ShortRect made from an IntRect keeps the low 16
        // bits, so 40000 becomes -25536.
        const char* expression;
        // Compared as text, so one table can hold numbers, booleans and the joined members of
        // vectors and rectangles.
        const char* expected;
    } cases[] = {
        {"xy(m.IntVector(2^31 - 1, 0) + m.IntVector(1, 0))", "2147483647,0"},
        {"xy(-m.IntVector(-2^31, 2^31 - 1))", "2147483647,-2147483647"},
        {"xy(m.IntVector(-2^31, 5) - m.IntVector(1, 6))", "-2147483648,-1"},
        {"xy(m.IntVector(2^31 - 1, -2^31) * 2)", "2147483647,-2147483648"},
        {"xy(m.IntVector(65536, 3) * 65536)", "2147483647,196608"},
        {"xy(m.IntVector(-2^31, 1) * -1)", "2147483647,-1"},
        {"m.IntVector(-2^31, -2^31).ModSqr()", "2147483647"},
        {"m.IntVector(-2^31, -2^31).Dot(m.IntVector(-2^31, -2^31))", "2147483647"},
        {"m.IntVector(2^31 - 1, -2^31).Dot(m.IntVector(2^31 - 1, 2^31 - 1))", "-2147483647"},
        {"xy(m.IntVector(2^31 - 1, 0) + m.FloatVector(-128, 0))", "2147483520,0"},
        {"xy(m.IntVector(m.FloatVector(-2^31, 2^31 - 128)))", "-2147483648,2147483520"},
        {"tostring(m.IntRect(2^31 - 5, 0, 10, 10).IsIntersects(m.IntRect(2^31 - 2, 0, 2^31 - 1, 10)))",
         "true"},
        {"tostring(m.IntRect(-2^31, -2^31, 2^31 - 1, 2^31 - 1).IsIntersects(m.IntRect(0, 0, 1, 1)))",
         "false"},
        {"r4(m.IntRect(2^31 - 5, 0, 10, 10).GetIntersection(m.IntRect(2^31 - 2, 0, 2^31 - 1, 10)))",
         "2147483646,0,7,10"},
        {"r4(m.IntRect(-2^31, 0, 1, 1).GetUnion(m.IntRect(2^31 - 2, 0, 1, 1)))",
         "-2147483648,0,2147483647,1"},
        {"r4(m.ShortRect(32767, 0, 1, 1).GetUnion(m.ShortRect(-32768, 0, 1, 1)))", "-32768,0,32767,1"},
        {"tostring(m.IntRect(2^31 - 2, 0, 10, 10).IsContains(2^31 - 1, 5))", "true"},
        {"r4(m.IntRect(m.IntVector(-2^31, 2^31 - 1), m.IntVector(2^31 - 1, -2^31)))",
         "-2147483648,-2147483648,2147483647,2147483647"},
        {"r4(m.ShortRect(m.IntRect(2^31 - 1, -2^31, 40000, -2)))", "-1,0,-25536,-2"},
    };
    // Each expression runs as a chunk of its own, so a failure names its expression and the
    // remaining cases still run.
    for (const auto& c : cases)
        EXPECT_TRUE(
            Run(std::string("local m = bw.misc\n"
                            "local function xy(v) return v.X .. ',' .. v.Y end\n"
                            "local function r4(r) return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. "
                            "r.Height end\n"
                            "same(tostring(") +
                c.expression + "), '" + c.expected + "')"))
            << c.expression;
    // Saturation has to be silent. Run also succeeds after a refused call, so its result alone
    // would not show a report.
    EXPECT_FALSE(Reported("error")) << log.Text();
}

// A script's number that has no integer (NaN, the infinities, a float beyond
// the range) is refused wherever it becomes one: as a parameter with the
// mismatch, inside a float vector or rectangle with a report that names it.
TEST_F(Vectors, NumbersWithoutAnIntegerAreRefusedAtAnyDepth)
{
    // The place of the bad number decides the report. Passed directly, it fits no overload and the
    // call is never made; inside a float vector, rectangle or matrix the call matches and the
    // conversion fails later. Subtraction names the operand itself, -1e+30, because it converts
    // before it subtracts, while the matrix row names the product.
    const struct
    {
        // Has to evaluate to nil, which is what a refused call leaves in the script.
        const char* expression;
        // Part of the expected report, including the number as it is printed and the width of the
        // integer it was meant for.
        const char* report;
    } cases[] = {
        {"m.IntVector(1, 0) * 1e30", "Can't match method to call 'bw.misc.IntVector.__mul'"},
        {"m.IntVector(1, 0) * (0/0)", "Can't match method to call 'bw.misc.IntVector.__mul'"},
        {"m.IntVector(1e30, 0)", "Can't match constructor to create bw.misc.IntVector"},
        {"m.IntVector(0, -1/0)", "Can't match constructor to create bw.misc.IntVector"},
        {"m.IntVector(m.FloatVector(1e30, 0))", "the number 1e+30 has no 32-bit integer value"},
        {"m.IntVector(m.FloatVector(0, 0/0))", "the number nan has no 32-bit integer value"},
        {"m.IntVector(1, 0) + m.FloatVector(1/0, 0)", "the number inf has no 32-bit integer value"},
        {"m.IntVector(1, 0) + m.FloatVector(2^32, 0)",
         "the number 4.2949673e+09 has no 32-bit integer value"},
        {"m.IntVector(1, 0) - m.FloatVector(-1e30, 0)", "the number -1e+30 has no 32-bit integer value"},
        {"m.IntVector(1, 1) * m.MatrixScale(1e30, 1)", "the number 1e+30 has no 32-bit integer value"},
        {"m.IntVector(1, 1).Dot(m.FloatVector(0, -1/0))", "the number -inf has no 32-bit integer value"},
        {"m.IntRect(m.FloatRect(0, 0/0, 1, 1))", "the number nan has no 32-bit integer value"},
        {"m.ShortRect(m.FloatRect(0, 0, 2^32, 1))", "the number 4.2949673e+09 has no 16-bit integer value"},
        // An IntVector argument made from a float vector.
        {"m.IntRect(m.FloatVector(1e30, 0), m.IntVector(0, 0))",
         "the number 1e+30 has no 32-bit integer value"},
        {"m.IntRect(1, 2, 3, 2^32)", "Can't match constructor to create bw.misc.IntRect"},
    };
    for (const auto& c : cases)
    {
        // Several cases expect the same text, so finding it in the log could be owed to an earlier
        // case. Only a count that grows shows that this expression was reported.
        const size_t before = Occurrences(c.report);
        EXPECT_TRUE(Run(std::string("local m = bw.misc\nresult = ") + c.expression + "\nsame(result, nil)"))
            << c.expression;
        EXPECT_GT(Occurrences(c.report), before) << c.expression << "\n" << log.Text();
    }
    // A member keeps its value.
    ExpectReport("v = bw.misc.IntVector(1, 2); v.X = 2^32; same(v.X, 1)",
                 "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.");
    // v is a global, so it is still the vector made by the chunk before, and Y still holds its 2.
    ExpectReport("v.Y = 0/0; same(v.Y, 2)",
                 "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.");
}

// Division reports where the other integer operators saturate, and one component that fails leaves
// no vector at all.
TEST_F(Vectors, IntegerDivisionByZeroIsReported)
{
    EXPECT_TRUE(Run("v = bw.misc.IntVector(1, 2) / 0\nsame(v, nil)"));
    EXPECT_TRUE(Reported("__div: C++ exception: integer division by zero"));
    // The quotient of X would be 2147483648, one more than the largest 32-bit integer. Y alone
    // would divide without trouble, yet the whole result is nil.
    EXPECT_TRUE(Run("v = bw.misc.IntVector(-2147483648, 2) / -1\nsame(v, nil)"));
    EXPECT_TRUE(Reported("__div: C++ exception: integer division overflows"));
    // Floats follow the IEEE rules, so 1 / 0 is infinity and no refusal.
    EXPECT_TRUE(Run("v = bw.misc.FloatVector(1, 0) / 0\nsame(v.X, math.huge)"));
}

TEST_F(Vectors, NoDefaultConstructor)
{
    // The chunk still succeeds: a constructor call that matches nothing is reported, and the
    // script goes on.
    EXPECT_TRUE(Run("v = bw.misc.FloatVector()"));
    // The signatures are matched as one run of text, so reordering the overloads or putting one
    // between them breaks this expectation.
    EXPECT_TRUE(Reported("Can't match constructor to create bw.misc.FloatVector, candidates are:\n"
                         "FloatVector(float, float)\nFloatVector(const bw.misc.FloatVector&)\n"
                         "FloatVector(const bw.misc.IntVector&)\n"));
}

typedef ApiTest Rects;

// A point on the right edge is outside, as x = 10 shows for a width of 10, and one on the left
// edge is inside. A contained rectangle may end on the edge: 2 + 8 is 10.
TEST_F(Rects, ContainmentIntersectionAndUnion)
{
    // Rectangles that only touch do not intersect, yet GetIntersection keeps their common edge as
    // a rectangle of width 0; rectangles apart give all zeros. Two corner points may come in any
    // order: (5, 5) and (1, 2) give the position (1, 2) and the size 4 by 3.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local function r4(r) return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height end
        local a = m.FloatRect(0, 0, 10, 10)
        assert(not a.IsContains(10, 5))
        assert(a.IsContains(0, 0))
        assert(a.IsContains(m.FloatRect(2, 2, 8, 8)))
        local b = m.FloatRect(10, 0, 10, 10)
        assert(not a.IsIntersects(b))
        same(r4(a.GetIntersection(b)), '10,0,0,10')
        same(r4(a.GetIntersection(m.FloatRect(50, 50, 1, 1))), '0,0,0,0')
        same(r4(a.GetUnion(b)), '0,0,20,10')
        same(r4(m.FloatRect(m.FloatVector(5, 5), m.FloatVector(1, 2))), '1,2,4,3')
        same(r4(m.IntRect(m.IntVector(5, 1), m.IntVector(2, 7))), '2,1,3,6')
        same(r4(m.ShortRect(m.FloatRect(1.9, -1.9, 3.5, 0))), '1,-1,3,0')
        same(r4(m.ShortRect(m.IntRect(65537, 2, 3, 4))), '1,2,3,4')
        same(r4(m.IntRect(m.FloatRect(1.5, 2.5, 3.5, 4.5))), '1,2,3,4')
        same(r4(m.FloatRect(m.IntRect(1, 2, 3, 4))), '1,2,3,4')
        assert(m.IntRect(1, 2, 3, 4) == m.IntRect(1, 2, 3, 4))
        assert(m.ShortRect(1, 2, 3, 4) ~= m.ShortRect(1, 2, 3, 5))
        assert(m.ShortRect(0, 0, 5, 5).IsContains(4, 4))
    )"));
}

typedef ApiTest Polys;

// A point on the edge x = 0 is outside, unlike with the rectangles. Corners run from (0, 0) along
// the top to (10, 0), then (10, 10) and (0, 10).
TEST_F(Polys, InsideTestCornersAndOperators)
{
    // Point gives a reference, so c.X = 20 moves the corner of p itself, and the bounding width
    // checked later is 20 for that reason. Equality allows a small difference per coordinate:
    // 0.0005 still counts as equal, 0.002 does not. Scale changes q in place, so the intersection
    // is tested before it.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local p = m.Poly4FromRect(m.FloatRect(0, 0, 10, 10))
        assert(p.IsContains(5, 5))
        assert(not p.IsContains(0, 5))
        local c = p.Point(2)
        same(c.X, 10)
        c.X = 20
        same(p.Point(2).X, 20)
        local moved = p + m.FloatVector(1, 1)
        same(moved.Point(0).X, 1)
        same((p - m.IntVector(1, 0)).Point(0).X, -1)
        same((p * 2).Point(1).X, 20)
        same((p * m.MatrixTranslation(0, 3)).Point(0).Y, 3)
        local V = m.FloatVector
        local q = m.Poly4FromPoints(V(0, 0), V(1, 0), V(1, 1), V(0, 1))
        local q2 = m.Poly4FromPoints(V(0.0005, 0), V(1, 0), V(1, 1), V(0, 1))
        local q3 = m.Poly4FromPoints(V(0.002, 0), V(1, 0), V(1, 1), V(0, 1))
        assert(q == q2)
        assert(q ~= q3)
        local b = p.GetBoundingRect()
        same(b.Width, 20)
        assert(q.IsIntersects(m.Poly4FromRect(m.FloatRect(0.5, 0.5, 3, 3))))
        q.Scale(2, 3)
        same(q.Point(2).Y, 3)
        local uv = m.Poly4ConvertToAbsPos(m.Poly4FromRect(m.FloatRect(0, 0, 1, 1)), m.FloatVector(0.25, 0.75))
        near(uv.X, 0.25); near(uv.Y, 0.75)
        local back = m.Poly4ConvertToLocalPos(m.Poly4FromRect(m.FloatRect(0, 0, 1, 1)), uv)
        near(back.X, 0.25); near(back.Y, 0.75)
    )"));
}

TEST_F(Polys, CornerIndexBeyondThreeIsReported)
{
    // Corners count from 0, unlike Lua tables, so 4 is the first index past the end.
    EXPECT_TRUE(Run("p = bw.misc.Poly4()\nc = p.Point(4)\nsame(c, nil)\nd = p.Point(-1)\nsame(d, nil)"));
    EXPECT_TRUE(Reported("Point: C++ exception: a Poly4 has the corners 0 to 3"));
}

// No variable holds the polygon, only its corner. Lua finalizes an object in one full collection
// and frees it in a later one, hence the two.
TEST_F(Polys, CornerOfACollectedPolygonStaysUsable)
{
    // The reference keeps its polygon alive.
    EXPECT_TRUE(Run("c = bw.misc.Poly4FromRect(bw.misc.FloatRect(0, 0, 3, 4)).Point(2)\ncollectgarbage()\n"
                    "collectgarbage()\nsame(c.X, 3)\nsame(c.Y, 4)"));
}

typedef ApiTest Matrices;

// Elem takes the row, then the column, both from 0: element (1, 2) of 1 to 9 is 6. The offsets of
// a translation stand in row 2, so its inverse has -3 at (2, 0).
TEST_F(Matrices, ElementsProductsAndInverse)
{
    // The last two arguments of the longer rotation and scale are the centre, which stays in
    // place. Scaling X = 4 by 2 about 2 gives 2 + (4 - 2) * 2 = 6, and Y = 3 lies on the centre.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local a = m.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9)
        same(a.Elem(1, 2), 6)
        same(m.FloatMatrix().Elem(1, 1), 1)               -- the default matrix is the identity
        same(m.FloatMatrix().Elem(0, 1), 0)
        same((-a).Elem(0, 0), -1)
        same((a + a).Elem(2, 2), 18)
        same((a - a).Elem(2, 2), 0)
        same((a * 2).Elem(0, 1), 4)
        same((a / 2).Elem(0, 1), 1)
        same((a * m.MatrixIdentity()).Elem(2, 1), 8)
        local t = m.MatrixTranslation(3, 4)
        local i = m.MatrixInvert(t)
        same(i.Elem(2, 0), -3)
        local p = m.FloatVector(2, 3) * m.MatrixRotation(1.2, 2, 3)
        near(p.X, 2); near(p.Y, 3)
        local s = m.FloatVector(4, 3) * m.MatrixScale(2, 2, 2, 3)
        near(s.X, 6); near(s.Y, 3)
        same((m.FloatVector(1, 1) * m.MatrixScale(3, 4)).Y, 4)
    )"));
}

TEST_F(Matrices, ElementOutsideTheMatrixIsReported)
{
    EXPECT_TRUE(Run(
        "x = bw.misc.MatrixIdentity().Elem(3, 0)\nsame(x, nil)\ny = bw.misc.MatrixIdentity().Elem(0, -1)"));
    EXPECT_TRUE(Reported("Elem: C++ exception: a FloatMatrix has the rows and columns 0 to 2"));
}

typedef ApiTest Locations;

// Pos is where the diagonals cross, and Contour holds the corners relative to it, so corner 0 of
// the square lands at -5.
TEST_F(Locations, FromAPolygonCentresOnTheDiagonals)
{
    // The corners of flat lie on one line, so its diagonals have no single crossing; Pos.X is then
    // 0 and the contour keeps its coordinates. GetAbsPos takes a position as fractions of the
    // polygon, with (1, 1) the far corner, and GetPolyPos goes the other way.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local l = m.Location(m.Poly4FromRect(m.FloatRect(0, 0, 10, 10)))
        same(l.Pos.X, 5); same(l.Pos.Y, 5)
        same(l.Contour.Point(0).X, -5); same(l.Contour.Point(2).Y, 5)
        same(l.Angle, 0)
        local V = m.FloatVector
        local flat = m.Poly4FromPoints(V(0, 0), V(1, 0), V(2, 0), V(3, 0))
        local f = m.Location(flat)
        same(f.Pos.X, 0)
        same(f.Contour.Point(3).X, 3)
        assert(l.IsContains(m.FloatVector(5, 5)))
        same(l.GetPoly().Point(2).X, 10)
        local abs = l.GetAbsPos(m.FloatVector(1, 1))
        near(abs.X, 10); near(abs.Y, 10)
        local uv = l.GetPolyPos(m.FloatVector(5, 5))
        near(uv.X, 0.5)
        local made = m.Location(m.FloatVector(1, 2), m.Poly4(), 0.5)
        same(made.Pos.Y, 2); near(made.Angle, 0.5)
        made.Scale(2, 2)
        same(m.Location().Pos.X, 0)
        same(m.Location(made).Pos.X, 1)
    )"));
}

TEST_F(Locations, MembersAreReferencesThatKeepTheirOwner)
{
    // Reading l.Pos gives a reference and no copy, so l.Pos.X = 7 reaches the location. The
    // location made for pos has no variable of its own and must outlive the collections through
    // that reference.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local l = m.Location()
        l.Pos.X = 7
        same(l.Pos.X, 7)
        l.Pos = m.FloatVector(1, 2)
        same(l.Pos.Y, 2)
        l.Contour = m.Poly4FromRect(m.FloatRect(0, 0, 2, 2))
        same(l.Contour.Point(2).X, 2)
        l.Angle = true
        same(l.Angle, 1)
        pos = m.Location(m.FloatVector(3, 4), m.Poly4(), 0).Pos
        collectgarbage(); collectgarbage()
        same(pos.Y, 4)
    )"));
    // A string that is no number leaves the member at its old value, here the 0 of a new location.
    EXPECT_TRUE(Run("l = bw.misc.Location()\nl.Angle = 'x'\nsame(l.Angle, 0)"));
    EXPECT_TRUE(Reported("MemberClass::PerformNewIndexOperator: can't convert a variable to assign."));
}

typedef ApiTest GeometryFunctions;

// The first member of GetAngle's result tells whether there is an angle: a side of length 0 has
// none. A quarter turn from +X to +Y counts as negative.
TEST_F(GeometryFunctions, AnglesLinesAndCurves)
{
    // Lines are endless, so (0, 0)-(1, 0) meets x = 5 outside its two points; parallel lines
    // return false and leave out untouched. GetBezierPos takes both end points before the two
    // control points: X at 1 is 9, where the order start, control, control, end would give 5.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        local V = m.FloatVector
        local r = m.GetAngle(V(0, 0), V(0, 0), V(1, 1))
        same(r.first, false); same(r.second, 0)
        r = m.GetAngle(V(0, 0), V(1, 0), V(0, 1))
        same(r.first, true); near(r.second, -math.pi / 2)
        near(m.GetAngle(V(0, 0), V(1, 0), V(0, -1)).second, math.pi / 2)
        local out = V(9, 9)
        same(m.GetLinesIntersect(V(0, 0), V(1, 0), V(0, 1), V(1, 1), out), false)
        same(out.X, 9)
        same(m.GetLinesIntersect(V(0, 0), V(1, 0), V(5, -1), V(5, 1), out), true)
        same(out.X, 5); same(out.Y, 0)
        local o = m.GetOrthogonalPos(V(0, 0), V(0, 10), V(3, 4))
        same(o.X, 0); same(o.Y, 4)
        same(m.GetBezierPos(V(0, 0), V(9, 9), V(1, 5), V(5, 1), 0).X, 0)
        same(m.GetBezierPos(V(0, 0), V(9, 9), V(1, 5), V(5, 1), 1).X, 9)
        local pair = m.BoolFloatPair()
        same(pair.first, false); same(pair.second, 0)
    )"));
}

TEST_F(GeometryFunctions, AnOutParameterTakesNoTemporary)
{
    // A table would become a lost temporary: the call is refused instead.
    EXPECT_TRUE(
        Run("local V = bw.misc.FloatVector\n"
            "r = bw.misc.GetLinesIntersect(V(0, 0), V(1, 0), V(5, -1), V(5, 1), bw.misc.IntVector(0, 0))\n"
            "same(r, nil)"));
    // The last parameter is the one without const, so it needs a real FloatVector, although an
    // IntVector converts for the others.
    EXPECT_TRUE(Reported("Can't match function to call bw.misc.GetLinesIntersect, candidates are:\n"
                         "bw.misc.GetLinesIntersect(const bw.misc.FloatVector&, const bw.misc.FloatVector&, "
                         "const bw.misc.FloatVector&, const bw.misc.FloatVector&, bw.misc.FloatVector&)\n"));
}
