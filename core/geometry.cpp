/*
 * Implements the plane geometry behind transforms, hit tests and quad coordinates. Matrices act on
 * row vectors, so composed transforms read left to right in order of application, and a placed
 * shape turns its contour before moving it. Containment rests on the side of a point relative to
 * each edge, while intersection and nearest-point queries build on the line crossing and the
 * perpendicular foot. The quad mappings use these same helpers in both directions: forward by
 * crossing two lines, backward by solving an equation for each parameter. The functions keep no
 * state between calls.
 */
#include "core/geometry.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace misc
{
namespace
{
// This one tolerance is compared with lengths, coordinate differences and cross products alike, so
// what it means in units depends on the place of use.
const float Epsilon = 0.001f;

typedef Vector<float> Vec;

float DistSqr(const Vec& a, const Vec& b)
{
    return (a - b).ModSqr();
}

// The operation also receives the element index, which lets the two-matrix operators read the
// matching element of their other operand.
template <typename Op> FloatMatrix ElementWise(const FloatMatrix& a, Op op)
{
    FloatMatrix r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = op(a.m[i], i);
    return r;
}

// Side of the point relative to the edge from r to q (cross product sign).
float Side(float x, float y, const Vec& r, const Vec& q)
{
    return (x - r.X) * (q.Y - r.Y) - (y - r.Y) * (q.X - r.X);
}

Vec Rotated(const Vec& v, float c, float s)
{
    return Vec(v.X * c - v.Y * s, v.X * s + v.Y * c);
}
} // namespace

FloatMatrix FloatMatrix::operator+(const FloatMatrix& o) const
{
    return ElementWise(*this, [&](float v, int i) { return v + o.m[i]; });
}

FloatMatrix FloatMatrix::operator-(const FloatMatrix& o) const
{
    return ElementWise(*this, [&](float v, int i) { return v - o.m[i]; });
}

FloatMatrix FloatMatrix::operator-() const
{
    return ElementWise(*this, [](float v, int) { return -v; });
}

FloatMatrix FloatMatrix::operator*(const FloatMatrix& o) const
{
    // The product is built apart from both operands, so a matrix can be multiplied by itself or
    // assigned its own product.
    FloatMatrix r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[row * 3 + col] =
                m[row * 3] * o.m[col] + m[row * 3 + 1] * o.m[3 + col] + m[row * 3 + 2] * o.m[6 + col];
    return r;
}

FloatMatrix& FloatMatrix::operator*=(const FloatMatrix& o)
{
    *this = *this * o;
    return *this;
}

FloatMatrix FloatMatrix::operator*(float f) const
{
    return ElementWise(*this, [f](float v, int) { return v * f; });
}

FloatMatrix& FloatMatrix::operator*=(float f)
{
    return *this = *this * f;
}

FloatMatrix FloatMatrix::operator/(float f) const
{
    return ElementWise(*this, [f](float v, int) { return v / f; });
}

FloatMatrix& FloatMatrix::operator/=(float f)
{
    return *this = *this / f;
}

// Exact comparison without tolerance: matrices that differ only by rounding are unequal, and a NaN
// element makes a matrix unequal even to itself.
bool FloatMatrix::operator==(const FloatMatrix& o) const
{
    for (int i = 0; i < 9; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

FloatMatrix MatrixTranslation(float tx, float ty)
{
    return FloatMatrix(1, 0, 0, 0, 1, 0, tx, ty, 1);
}

FloatMatrix MatrixScale(float sx, float sy)
{
    return FloatMatrix(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

// The leftmost factor applies first: the fixed point moves to the origin, the scale acts, and the
// point moves back. Doubling about x = 10 takes 12 to 2, then 4, then 14.
FloatMatrix MatrixScale(float sx, float sy, float x, float y)
{
    return MatrixTranslation(-x, -y) * MatrixScale(sx, sy) * MatrixTranslation(x, y);
}

// A positive angle turns +x toward +y: a quarter turn takes (1, 0) to (0, 1).
FloatMatrix MatrixRotation(float angle)
{
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return FloatMatrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

FloatMatrix MatrixRotation(float angle, float x, float y)
{
    return MatrixTranslation(-x, -y) * MatrixRotation(angle) * MatrixTranslation(x, y);
}

FloatMatrix MatrixInvert(const FloatMatrix& a)
{
    const float* m = a.m;
    float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                m[2] * (m[3] * m[7] - m[4] * m[6]);
    // The cofactors are already transposed here, so element order matters. For a scale of (2, 4)
    // the determinant is 8 and the diagonal 4, 2, 8, which divides to 0.5, 0.25, 1.
    FloatMatrix adj(m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                    m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                    m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]);
    return adj / det;
}

bool Poly<4>::IsContains(float x, float y) const
{
    // The last edge's side serves as the reference, and a product with another side is positive
    // only when both signs agree. The margin applies to that product, not to a distance. In a unit
    // square the centre gives sides of -0.5 and products of 0.25, so it is inside.
    float reference = Side(x, y, Points[2], Points[3]);
    static const int edges[3][2] = {{3, 0}, {0, 1}, {1, 2}};
    for (const auto& e : edges)
        if (Side(x, y, Points[e[0]], Points[e[1]]) * reference < Epsilon)
            return false;
    return true;
}

bool Poly<4>::IsIntersects(const Poly& other) const
{
    auto allInside = [](const Poly& outer, const Poly& inner)
    {
        for (const Vec& p : inner.Points)
            if (!outer.IsContains(p))
                return false;
        return true;
    };
    // A quad nested wholly inside the other has no crossing edges, so containment must be tested
    // in both directions besides the edge pairs.
    if (allInside(*this, other) || allInside(other, *this))
        return true;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            Vec hit;
            if (GetSegmentsIntersect(Points[i], Points[(i + 1) & 3], other.Points[j],
                                     other.Points[(j + 1) & 3], hit))
                return true;
        }
    return false;
}

Rect<float> Poly<4>::GetBoundingRect() const
{
    float minX = Points[0].X, maxX = Points[0].X, minY = Points[0].Y, maxY = Points[0].Y;
    for (const Vec& p : Points)
    {
        minX = std::fmin(minX, p.X);
        maxX = std::fmax(maxX, p.X);
        minY = std::fmin(minY, p.Y);
        maxY = std::fmax(maxY, p.Y);
    }
    return Rect<float>(minX, minY, maxX - minX, maxY - minY);
}

void Poly<4>::Scale(float sx, float sy)
{
    for (Vec& p : Points)
    {
        p.X *= sx;
        p.Y *= sy;
    }
}

void Poly<4>::Transform(const FloatMatrix& m)
{
    for (Vec& p : Points)
        p = p * m;
}

Poly<4> Location::GetPoly() const
{
    Poly<4> poly = Contour;
    // Rotation has to come first; in the other order Pos itself would swing about the origin.
    poly.Transform(MatrixRotation(Angle) * MatrixTranslation(Pos.X, Pos.Y));
    return poly;
}

bool Location::IsContains(const Vector<float>& point) const
{
    return GetPoly().IsContains(point);
}

void Location::Scale(float sx, float sy)
{
    Contour.Scale(sx, sy);
}

bool GetAngle(const Vec& a, const Vec& b, const Vec& c, float& angle)
{
    angle = 0;
    Vec u = b - a, v = c - a;
    float g = std::sqrt(u.ModSqr()), h = std::sqrt(v.ModSqr()), l = std::sqrt(DistSqr(c, b));
    if (g < Epsilon || h < Epsilon)
        return false;
    float cosine = (g * g + h * h - l * l) / (2 * g * h);
    // Rounding can push the cosine slightly past 1 for nearly collinear legs, and acos would then
    // return NaN.
    cosine = std::fmax(-1.0f, std::fmin(1.0f, cosine));
    float theta = std::acos(cosine);
    float c1 = std::cos(theta), s1 = std::sin(theta);
    // acos gives no direction, so the first leg is turned both ways and the turn landing nearer to
    // the second decides. The result is negative when the positive turn fits: a = (0, 0), b = (1,
    // 0), c = (0, 1) gives -π/2. A tie keeps the positive angle.
    float plus = DistSqr(Rotated(u, c1, s1), v);
    float minus = DistSqr(Rotated(u, c1, -s1), v);
    angle = plus < minus ? -theta : theta;
    return true;
}

Vec GetBezierPos(const Vec& p0, const Vec& p3, const Vec& p1, const Vec& p2, float t)
{
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

bool GetLinesIntersect(const Vec& a1, const Vec& a2, const Vec& b1, const Vec& b2, Vec& out)
{
    float d = (a2.X - a1.X) * (b2.Y - b1.Y) - (a2.Y - a1.Y) * (b2.X - b1.X);
    if (std::fabs(d) < Epsilon)
        return false;
    // t is the fraction of the way from a1 to a2 and may lie outside 0..1. For (0, 0)-(4, 0) and
    // (1, -1)-(1, 1), d is 8 and t is 2 / 8, giving (1, 0).
    float t = ((a1.Y - b1.Y) * (b2.X - b1.X) - (a1.X - b1.X) * (b2.Y - b1.Y)) / d;
    out = a1 + (a2 - a1) * t;
    return true;
}

bool GetSegmentsIntersect(const Vec& a1, const Vec& a2, const Vec& b1, const Vec& b2, Vec& out)
{
    if (!GetLinesIntersect(a1, a2, b1, b2, out))
        return false;
    // Both tests are strict, so a crossing exactly at an end of either segment does not count.
    return IsPosBetween(out, a1, a2) && IsPosBetween(out, b1, b2);
}

Vec GetOrthogonalPos(const Vec& a, const Vec& b, const Vec& p)
{
    // Axis-parallel lines are handled apart because the general formula divides by the run and by
    // the slope k. For the line (0, 0)-(2, 2) and p = (2, 0), k is 1 and x is 2 / 2, giving (1,
    // 1).
    if (std::fabs(b.X - a.X) < Epsilon)
        return Vec(a.X, p.Y);
    if (std::fabs(b.Y - a.Y) < Epsilon)
        return Vec(p.X, a.Y);
    float k = (b.Y - a.Y) / (b.X - a.X);
    float c = a.Y - a.X * k;
    float x = (p.X / k + p.Y - c) / (1 / k + k);
    return Vec(x, c + x * k);
}

Vec GetNearestSegmentPos(const Vec& a, const Vec& b, const Vec& p)
{
    Vec foot = GetOrthogonalPos(a, b, p);
    float length = DistSqr(b, a), da = DistSqr(a, foot), db = DistSqr(b, foot);
    // The foot is on the line, so it lies inside the segment exactly when it is closer to each end
    // than the ends are to each other. A zero-length segment fails this and yields an end.
    if (length > da && length > db)
        return foot;
    return da < db ? a : b;
}

bool IsPosBetween(const Vec& p, const Vec& a, const Vec& b)
{
    // Nothing here checks that p is on the line; GetSegmentsIntersect passes a point already
    // computed as the crossing.
    float length = DistSqr(b, a);
    return length > DistSqr(a, p) && length > DistSqr(b, p);
}

namespace
{
// Squared, so the corner radius is 0.1 units.
const float CornerDistanceSqr = 0.01f;
const float FlatQuadratic = 0.001f;

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return CalculateFloatVectorModule(a - b);
}

// a-c parallel to b-d: the parameter is the distance from a along the
// perpendicular onto b-d, signed by the side of a.
float SolveTrapezoidParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& d,
                              const Vector<float>& point)
{
    const Vector<float> foot = GetOrthogonalPos(b, d, a);
    const Vector<float> q = GetOrthogonalPos(a, foot, point);
    float t = Distance(a, q) / Distance(a, foot);
    const float beyond = DistSqr(foot, q);
    // Distances carry no sign, so q is recognised as behind a when foot-q is the longest of the
    // three spans. With a at 0, foot at 4 and q at -2, the spans are 4, 2 and 6, and t becomes
    // -0.5.
    if (DistSqr(a, foot) < beyond && DistSqr(a, q) < beyond)
        t = -t;
    return t;
}

// Measures how well a candidate t fits: it joins the points at t on a-b and c-d and takes the
// squared distance to that segment. Using the segment rather than its line lets the caller tell
// two roots apart.
float DistanceToParameterSegment(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                                 const Vector<float>& d, const Vector<float>& point, float t)
{
    const Vector<float> from = a + (b - a) * t;
    const Vector<float> to = c + (d - c) * t;
    return DistSqr(point, GetNearestSegmentPos(from, to, point));
}
} // namespace

float CalculateFloatVectorModule(const Vector<float>& v)
{
    // Squaring in double keeps large coordinates finite: 1e20 squared exceeds the float range.
    const double x = v.X, y = v.Y;
    return static_cast<float>(std::sqrt(x * x + y * y));
}

Poly4 Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                      const Vector<float>& d)
{
    return Poly4(a, b, c, d);
}

Vector<float> Poly4ConvertToAbsPos(const Poly4& poly, const Vector<float>& uv)
{
    const Vector<float>* p = poly.Points;
    const Vector<float> a = p[0] + (p[1] - p[0]) * uv.X;
    const Vector<float> b = p[3] + (p[2] - p[3]) * uv.X;
    const Vector<float> c = p[0] + (p[3] - p[0]) * uv.Y;
    const Vector<float> d = p[1] + (p[2] - p[1]) * uv.Y;
    // GetLinesIntersect leaves its output alone when the lines count as parallel, so this start
    // value is then the result: the point at u on the first edge.
    Vector<float> result = a;
    GetLinesIntersect(a, b, c, d, result);
    return result;
}

Vector<float> Poly4ConvertToLocalPos(const Poly4& poly, const Vector<float>& point)
{
    const Vector<float>* p = poly.Points;
    // Swapping the middle two corners swaps the roles of the edge pairs, so the same solver yields
    // u first and then v.
    return Vector<float>(SolveQuadParameter(p[0], p[1], p[3], p[2], point),
                         SolveQuadParameter(p[0], p[3], p[1], p[2], point));
}

float SolveQuadParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                         const Vector<float>& d, const Vector<float>& point)
{
    // Near a corner the parameter snaps to exactly 0 on the a-c side or 1 on the b-d side.
    // Elsewhere it is not clamped, so outside points can give values beyond 0..1.
    if (DistSqr(point, a) < CornerDistanceSqr || DistSqr(point, c) < CornerDistanceSqr)
        return 0;
    if (DistSqr(point, b) < CornerDistanceSqr || DistSqr(point, d) < CornerDistanceSqr)
        return 1;
    Vector<float> crossing;
    if (!GetLinesIntersect(a, c, b, d, crossing))
        return SolveTrapezoidParameter(a, b, d, point);

    // The bilinear map a + (b-a)t + e s + g t s = point gives k t² + m t + n = 0.
    const Vector<float> ab = b - a;
    const Vector<float> e = c - a;
    const Vector<float> g = d - c - b + a;
    const Vector<float> w = point - a;
    // These coefficients come from eliminating s: w - ab t must be parallel to e + g t, so their
    // cross product is zero.
    const float k = ab.Y * g.X - ab.X * g.Y;
    const float m = w.X * g.Y - ab.X * e.Y + ab.Y * e.X - w.Y * g.X;
    const float n = w.X * e.Y - w.Y * e.X;
    // Dividing by 2k is ruled out for tiny k. For a = (0, 0), b = (4, 0), c = (0, 4), d = (2, 4)
    // and point (1.5, 2), k is 0, m is -12 and n is 6, so t is 0.5. When m vanishes too, t is
    // undetermined and the middle is returned.
    if (std::fabs(k) < FlatQuadratic)
    {
        // a-b parallel to c-d: the equation is linear.
        return std::fabs(m) < FlatQuadratic ? 0.5f : -n / m;
    }
    // A point outside every consistent mapping has no real root: take the
    // nearest (the parabola's vertex).
    const float s = std::sqrt(std::max(0.0f, m * m - 4 * k * n));
    const float t1 = (s - m) / (2 * k);
    const float t2 = (-m - s) / (2 * k);
    // Both roots can solve the equation, so the one whose segment passes nearer to the point wins;
    // a tie takes t2.
    const float d1 = DistanceToParameterSegment(a, b, c, d, point, t1);
    const float d2 = DistanceToParameterSegment(a, b, c, d, point, t2);
    return d1 < d2 ? t1 : t2;
}
} // namespace misc
} // namespace bw
