// 2D geometry value types: vectors, rectangles, insets, the four-cornered
// polygon of every drawn and hit-tested quad, the 3x3 transform matrix and the
// placed shape of clip objects, plus the free functions of paths and scenes.
#pragma once

#include "core/numbers.h"

#include <limits>
#include <type_traits>

namespace bw
{
namespace misc
{
struct FloatMatrix;

namespace detail
{
// The arithmetic of a coordinate type: floats as they are; integers exact in
// a wider type and then saturated at their range (core/numbers.h), so that
// no sum, difference or product overflows.
template <typename T> struct Coordinate
{
    static constexpr bool Integral = std::is_integral<T>::value;
    // Wide enough to hold a sum, difference or product of two T exactly.
    typedef typename std::conditional<Integral, long long, T>::type Wide;

    static T Sum(Wide a, Wide b)
    {
        if constexpr (Integral)
            return SaturatedSum<T>(a, b);
        else
            return a + b;
    }
    static T Difference(Wide a, Wide b)
    {
        if constexpr (Integral)
            return SaturatedDifference<T>(a, b);
        else
            return a - b;
    }
    static T Negated(T a)
    {
        if constexpr (Integral)
            return SaturatedDifference<T>(0, a);
        else
            return -a;
    }
    static T Product(Wide a, Wide b)
    {
        if constexpr (Integral)
            return SaturatedProduct<T>(a, b);
        else
            return a * b;
    }
    // Any coordinate as a T: a float truncated toward zero, saturated (NaN
    // gives 0); an integer saturated.
    template <typename U> static T From(U value)
    {
        if constexpr (Integral && std::is_floating_point<U>::value)
            return SaturateTo<T>(static_cast<double>(value));
        else if constexpr (Integral)
            return ClampTo<T>(static_cast<long long>(value));
        else
            return static_cast<T>(value);
    }
};
} // namespace detail

// A point or a size. Mixed float/int operations compute in float; a result
// stored as int is truncated toward zero. Integer results saturate at the
// range of the type.
template <typename T> struct Vector
{
    typedef detail::Coordinate<T> C;
    typedef typename C::Wide Wide;

    T X;
    T Y;

    Vector() : X(0), Y(0) {}
    Vector(T x, T y) : X(x), Y(y) {}
    template <typename U> Vector(const Vector<U>& other) : X(C::From(other.X)), Y(C::From(other.Y)) {}

    Vector operator-() const { return Vector(C::Negated(X), C::Negated(Y)); }
    template <typename U> Vector operator+(const Vector<U>& o) const
    {
        typedef typename std::common_type<T, U>::type M;
        if constexpr (std::is_floating_point<M>::value)
            return Vector(C::From(M(X) + M(o.X)), C::From(M(Y) + M(o.Y)));
        else
            return Vector(C::Sum(X, o.X), C::Sum(Y, o.Y));
    }
    Vector operator-(const Vector& o) const { return Vector(C::Difference(X, o.X), C::Difference(Y, o.Y)); }
    Vector operator*(T s) const { return Vector(C::Product(X, s), C::Product(Y, s)); }
    // Integer coordinates divide toward zero; by 0 they give 0, and the one
    // quotient past the range (the lowest value by -1) saturates.
    Vector operator/(T s) const { return Vector(Quotient(X, s), Quotient(Y, s)); }
    // The point transformed as a row vector (computed in float).
    Vector operator*(const FloatMatrix& m) const;

    static T Quotient(T a, T s)
    {
        if constexpr (std::is_integral<T>::value)
        {
            if (s == 0)
                return 0;
            if (std::is_signed<T>::value && s == static_cast<T>(-1) && a == std::numeric_limits<T>::min())
                return std::numeric_limits<T>::max();
        }
        return static_cast<T>(a / s);
    }

    template <typename U> bool operator==(const Vector<U>& o) const
    {
        typedef typename std::common_type<T, U>::type M;
        return M(X) == M(o.X) && M(Y) == M(o.Y);
    }
    template <typename U> bool operator!=(const Vector<U>& o) const { return !(*this == o); }

    template <typename U> T Dot(const Vector<U>& o) const
    {
        typedef typename std::common_type<T, U>::type M;
        if constexpr (std::is_floating_point<M>::value)
            return C::From(M(X) * M(o.X) + M(Y) * M(o.Y));
        else
            return C::Sum(Wide(X) * o.X, Wide(Y) * o.Y);
    }
    T ModSqr() const
    {
        if constexpr (C::Integral)
            return C::Sum(Wide(X) * X, Wide(Y) * Y);
        else
            return X * X + Y * Y;
    }
};

// {X, Y, Width, Height}: the left-top corner and the extent. The edges of
// integer rectangles are compared exactly; a result's coordinates saturate
// at the range of the type.
template <typename T> struct Rect
{
    typedef detail::Coordinate<T> C;
    typedef typename C::Wide Wide;

    T X;
    T Y;
    T Width;
    T Height;

    Rect() : X(0), Y(0), Width(0), Height(0) {}
    Rect(T x, T y, T width, T height) : X(x), Y(y), Width(width), Height(height) {}
    template <typename U>
    Rect(const Rect<U>& o)
        : X(C::From(o.X)), Y(C::From(o.Y)), Width(C::From(o.Width)), Height(C::From(o.Height))
    {
    }

    Wide Right() const { return Wide(X) + Width; }
    Wide Bottom() const { return Wide(Y) + Height; }

    // Strict: rectangles that only touch do not intersect.
    bool IsIntersects(const Rect& r) const
    {
        return X < r.Right() && Y < r.Bottom() && r.X < Right() && r.Y < Bottom();
    }
    // Edges may coincide.
    bool IsContains(const Rect& r) const
    {
        return r.X >= X && r.Y >= Y && Right() >= r.Right() && Bottom() >= r.Bottom();
    }
    // Half-open on the right and bottom edges.
    bool IsContains(T x, T y) const { return x >= X && x < Right() && y >= Y && y < Bottom(); }
    // All zero when disjoint; touching rectangles give a zero-extent result.
    Rect GetIntersection(const Rect& r) const
    {
        const T left = X > r.X ? X : r.X;
        const T top = Y > r.Y ? Y : r.Y;
        const Wide right = Right() < r.Right() ? Right() : r.Right();
        const Wide bottom = Bottom() < r.Bottom() ? Bottom() : r.Bottom();
        if (right < left || bottom < top)
            return Rect();
        return Rect(left, top, C::Difference(right, left), C::Difference(bottom, top));
    }
    Rect GetUnion(const Rect& r) const
    {
        const T left = X < r.X ? X : r.X;
        const T top = Y < r.Y ? Y : r.Y;
        const Wide right = Right() > r.Right() ? Right() : r.Right();
        const Wide bottom = Bottom() > r.Bottom() ? Bottom() : r.Bottom();
        return Rect(left, top, C::Difference(right, left), C::Difference(bottom, top));
    }
    // The rectangle spanned by two corner points.
    static Rect FromPoints(const Vector<T>& a, const Vector<T>& b)
    {
        return Rect(a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y,
                    a.X < b.X ? C::Difference(b.X, a.X) : C::Difference(a.X, b.X),
                    a.Y < b.Y ? C::Difference(b.Y, a.Y) : C::Difference(a.Y, b.Y));
    }

    bool operator==(const Rect& o) const
    {
        return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// {Left, Right, Top, Bottom}, in that order.
template <typename T> struct Insets
{
    T Left;
    T Right;
    T Top;
    T Bottom;

    Insets() : Left(0), Right(0), Top(0), Bottom(0) {}
    Insets(T left, T right, T top, T bottom) : Left(left), Right(right), Top(top), Bottom(bottom) {}
};

// A 3x3 matrix m0..m8 in rows. Points are row vectors: (x, y) becomes
// (x*m0 + y*m3 + m6, x*m1 + y*m4 + m7), so the translation sits in m6, m7 and
// a product A * B applies A first.
struct FloatMatrix
{
    float m[9];

    // The identity.
    FloatMatrix() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    FloatMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
    {
    }

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    FloatMatrix operator+(const FloatMatrix& o) const;
    FloatMatrix operator-(const FloatMatrix& o) const;
    FloatMatrix operator-() const;
    FloatMatrix operator*(const FloatMatrix& o) const;
    FloatMatrix& operator*=(const FloatMatrix& o); // this = this * o
    FloatMatrix operator*(float f) const;
    FloatMatrix& operator*=(float f);
    FloatMatrix operator/(float f) const;
    FloatMatrix& operator/=(float f);

    bool operator==(const FloatMatrix& o) const;
    bool operator!=(const FloatMatrix& o) const { return !(*this == o); }

    // (x, y) transformed as a point.
    void TransformPoint(float x, float y, float& outX, float& outY) const
    {
        outX = x * m[0] + y * m[3] + m[6];
        outY = x * m[1] + y * m[4] + m[7];
    }
};

template <typename T> Vector<T> Vector<T>::operator*(const FloatMatrix& mat) const
{
    float x, y;
    mat.TransformPoint(static_cast<float>(X), static_cast<float>(Y), x, y);
    return Vector(C::From(x), C::From(y));
}

FloatMatrix MatrixTranslation(float tx, float ty);
FloatMatrix MatrixScale(float sx, float sy);
// Scaling about the point (x, y).
FloatMatrix MatrixScale(float sx, float sy, float x, float y);
// Rotation by angle radians about the origin: rows (cos, sin, 0), (-sin, cos,
// 0), (0, 0, 1), cosine and sine computed in double.
FloatMatrix MatrixRotation(float angle);
// Rotation about the point (x, y).
FloatMatrix MatrixRotation(float angle, float x, float y);
// Adjugate over the determinant; a singular matrix gives non-finite elements.
FloatMatrix MatrixInvert(const FloatMatrix& m);

template <int N> struct Poly;

// Four corners; edges join corner i to corner (i + 1) mod 4.
template <> struct Poly<4>
{
    Vector<float> Points[4];

    Poly() {}
    Poly(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c, const Vector<float>& d)
        : Points{a, b, c, d}
    {
    }

    // Corner i; the index is taken modulo 4.
    Vector<float>& Point(int i) { return Points[i & 3]; }
    const Vector<float>& Point(int i) const { return Points[i & 3]; }

    // Same-side test against the edges with a 0.001 margin: points on or very
    // near an edge line are outside. Both windings work.
    bool IsContains(float x, float y) const;
    bool IsContains(const Vector<float>& p) const { return IsContains(p.X, p.Y); }
    // One quad holds all corners of the other, or an edge pair crosses.
    bool IsIntersects(const Poly& other) const;
    Rect<float> GetBoundingRect() const;
    // About the origin.
    void Scale(float sx, float sy);
    // Every corner transformed as a point, in place.
    void Transform(const FloatMatrix& m);

    bool operator==(const Poly& o) const
    {
        return Points[0] == o.Points[0] && Points[1] == o.Points[1] && Points[2] == o.Points[2] &&
               Points[3] == o.Points[3];
    }
};

typedef Poly<4> Poly4;

// Corners (X, Y), (X + Width, Y), (X + Width, Y + Height), (X, Y + Height).
inline Poly<4> Poly4FromRect(const Rect<float>& r)
{
    return Poly<4>(Vector<float>(r.X, r.Y), Vector<float>(r.X + r.Width, r.Y),
                   Vector<float>(r.X + r.Width, r.Y + r.Height), Vector<float>(r.X, r.Y + r.Height));
}

// The placed shape of a clip object or transformable widget.
struct Location
{
    Vector<float> Pos;
    Poly<4> Contour; // relative to Pos
    float Angle;     // radians

    Location() : Angle(0) {}
    Location(const Poly<4>& contour) : Contour(contour), Angle(0) {}

    // The contour turned by Angle about the origin, then moved by Pos.
    Poly<4> GetPoly() const;
    bool IsContains(const Vector<float>& point) const;
    // Scales the contour's corners, not Pos.
    void Scale(float sx, float sy);
};

// Helpers of the scripts: a vector's length and the quad mappings.

// sqrt(x² + y²), computed in double.
float CalculateFloatVectorModule(const Vector<float>& v);
Poly4 Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                      const Vector<float>& d);
// The point at (u, v) of the quad: u runs along p0 -> p1 (and p3 -> p2), v
// along p0 -> p3 (and p1 -> p2).
Vector<float> Poly4ConvertToAbsPos(const Poly4& poly, const Vector<float>& uv);
// The (u, v) of a point of the quad; the inverse of Poly4ConvertToAbsPos.
Vector<float> Poly4ConvertToLocalPos(const Poly4& poly, const Vector<float>& point);
// The parameter along a -> b (and c -> d) of point in the quad whose opposite
// edges are a -> b and c -> d.
float SolveQuadParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                         const Vector<float>& d, const Vector<float>& point);

// Signed angle at a between the legs a->b and a->c; false (angle 0) when a
// leg is shorter than 0.001.
bool GetAngle(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c, float& angle);
// Cubic Bezier point; note the order: start, end, then the two control points.
Vector<float> GetBezierPos(const Vector<float>& p0, const Vector<float>& p3, const Vector<float>& p1,
                           const Vector<float>& p2, float t);
// Intersection of the infinite lines a1a2 and b1b2; false (out untouched)
// when they are parallel within 0.001.
bool GetLinesIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                       const Vector<float>& b2, Vector<float>& out);
// As GetLinesIntersect, true only when the point lies within both segments;
// out holds the line intersection even when false.
bool GetSegmentsIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                          const Vector<float>& b2, Vector<float>& out);
// Foot of the perpendicular from p on the line ab.
Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
// The foot when it lies within the segment ab, else the end nearer to it.
Vector<float> GetNearestSegmentPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
// |b - a|^2 > |a - p|^2 and |b - a|^2 > |b - p|^2.
bool IsPosBetween(const Vector<float>& p, const Vector<float>& a, const Vector<float>& b);
} // namespace misc
} // namespace bw
