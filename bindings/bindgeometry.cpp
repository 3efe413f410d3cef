// Geometry for scripts in bw.misc: vectors, rectangles, Poly4, FloatMatrix,
// Location, BoolFloatPair and the free geometry and matrix functions.
//
// An integer vector divided by 0 (or INT_MIN by -1), a corner index above 3
// and a matrix element outside 3 x 3 are refused with a report.
#include "bindings/bindmisc.h"
#include "bindings/lifetimes.h"

#include "anim/location.h"
#include "core/geometry.h"
#include "script/integers.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace bw
{
namespace bindings
{
namespace misc
{
namespace
{
using namespace raderero;
using bw::misc::FloatMatrix;
using bw::misc::Location;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;
// Gives scripts the geometry types by wrapping their operations in functions with plain signatures
// that the binding layer can take. VectorOps and RectOps are templates whose Bind describes the
// class for one element type; AddGeometryClasses joins the results with Poly4, FloatMatrix and
// Location, and AddGeometryFunctions adds the pair type and the free functions. Float operands
// become integer fields through Coordinate, and integer division passes through CheckedQuotient,
// so a refused value surfaces as a C++ exception. Both Add functions just fill the declaration
// they are given; declaring it to Lua is left to the caller.
typedef Vector<int> IntVector;
typedef Vector<float> FloatVector;
// Carries a success flag in first and a value in second. AngleAt returns it, and
// AddGeometryFunctions registers it as a script class so that the result can be read.
typedef std::pair<bool, float> BoolFloatPair;

// The largest difference per coordinate at which PolyEqual still takes two corners as the same;
// the bound itself counts as equal.
const float Tolerance = 0.001f;

// Truncates toward zero as C++ does, so -7 / 2 gives -3. Both tests have to come before the
// division, because either case is undefined behaviour in C++ and can stop the whole process
// instead of just the script call.
int CheckedQuotient(int a, int b)
{
    if (b == 0)
        throw std::domain_error("integer division by zero");
    // The true quotient would be 2147483648, one more than INT_MAX.
    if (a == INT_MIN && b == -1)
        throw std::overflow_error("integer division overflows");
    return a / b;
}

// A number of a script's float vector or rectangle as a coordinate: a float
// as it is; an integer truncated toward zero and cut to its width, or the
// call refused when it has none (NaN, the infinities, beyond the range).
template <class T, class F> T Coordinate(F value)
{
    // The branch has to be chosen at compile time: the one not taken is discarded, so
    // ScriptIntegerOf is not instantiated for a floating T.
    if constexpr (std::is_floating_point<T>::value)
        return static_cast<T>(value);
    else
        return ScriptIntegerOf<T>(value);
}

// The operations of a script vector, written once for int and float elements. Those that take a
// second vector come in two forms, one for a FloatVector and one for an IntVector, and Bind
// registers both under the same operator or method name.
template <class T> struct VectorOps
{
    typedef Vector<T> V;
    typedef std::conditional_t<std::is_same<T, int>::value, FloatVector, IntVector> Other;

    // For an integer vector, Of(2.9, -2.9) gives (2, -2). Results computed in float come back
    // through here, so the range check applies to them too.
    static V Of(float x, float y) { return V(Coordinate<T>(x), Coordinate<T>(y)); }
    static V FromFloat(const FloatVector& v) { return Of(v.X, v.Y); }
    static V Negated(const V& v) { return -v; }
    // An integer vector's sum with a float one is computed in float, then truncated.
    static V Plus(const V& v, const FloatVector& o)
    {
        // For example (1, 1) + (0.5, -1.5) is (1.5, -0.5) in float and becomes (1, 0). Minus works
        // in the other order: (1, 1) - (0.5, -1.5) first cuts the operand to (0, -1) and gives (1,
        // 2).
        return Of(static_cast<float>(v.X) + o.X, static_cast<float>(v.Y) + o.Y);
    }
    static V PlusInt(const V& v, const IntVector& o) { return v + o; }
    // An integer vector truncates the float operand first.
    static V Minus(const V& v, const FloatVector& o) { return v - FromFloat(o); }
    // The conversion to V lets one line serve both element types; for an integer vector it is a
    // plain copy.
    static V MinusInt(const V& v, const IntVector& o) { return v - V(o); }
    static bool Equal(const V& v, const FloatVector& o) { return v == o; }
    static bool EqualInt(const V& v, const IntVector& o) { return v == o; }
    static V Transformed(const V& v, const FloatMatrix& m)
    {
        float x, y;
        // The matrix works in float and writes its result into x and y. An integer vector is
        // therefore truncated once, after the transformation, not at each step of it.
        m.TransformPoint(static_cast<float>(v.X), static_cast<float>(v.Y), x, y);
        return Of(x, y);
    }
    static V Scaled(const V& v, T k) { return v * k; }
    static V Divided(const V& v, T k)
    {
        // Dividing the integer vector (7, -7) by 2 gives (3, -3). Both coordinates go through the
        // check, since X may divide cleanly while Y is INT_MIN and k is -1.
        if constexpr (std::is_same<T, int>::value)
            return V(CheckedQuotient(v.X, k), CheckedQuotient(v.Y, k));
        else
            return v / k;
    }
    static T ModSqr(const V& v) { return v.ModSqr(); }
    static T Dot(const V& v, const FloatVector& o)
    {
        // The whole sum is formed in float before the conversion: the integer vector (1, 1) with
        // (0.5, 0.5) gives 1, where cutting the operand first would give 0.
        return Coordinate<T>(static_cast<float>(v.X) * o.X + static_cast<float>(v.Y) * o.Y);
    }
    static T DotInt(const V& v, const IntVector& o) { return v.Dot(o); }

    static ClassDecl<V> Bind(const char* name)
    {
        ClassDecl<V> cls(name);
        cls.template Constructor<T, T>();
        // An integer vector is made from a float one by the FromFloat factory rather than by a
        // constructor of Vector, so that NaN and numbers out of range are refused.
        if constexpr (std::is_same<T, int>::value)
            cls.template Creator<&FromFloat>().template ExplicitConstructor<const IntVector&>();
        else
            cls.template ExplicitConstructor<const FloatVector&>().template Constructor<const IntVector&>();
        return cls.Operator(Op::Unm, &Negated)
            .Operator(Op::Add, &Plus)
            .Operator(Op::Sub, &Minus)
            .Operator(Op::Add, &PlusInt)
            .Operator(Op::Sub, &MinusInt)
            .Operator(Op::Eq, &Equal)
            .Operator(Op::Eq, &EqualInt)
            .Operator(Op::Mul, &Transformed)
            .Operator(Op::Mul, &Scaled)
            .Operator(Op::Div, &Divided)
            .Member("X", &V::X)
            .Member("Y", &V::Y)
            .Method("ModSqr", &ModSqr)
            .Method("Dot", &DotInt)
            .Method("Dot", &Dot);
    }
};

// The operations of a script rectangle for float, int and short fields. The tests between two
// rectangles need both of the same element type; Bind decides which conversions each type offers.
template <class T> struct RectOps
{
    typedef Rect<T> R;
    // Each field truncated toward zero (a short keeps the low 16 bits).
    static R FromFloat(const Rect<float>& r)
    {
        return R(Coordinate<T>(r.X), Coordinate<T>(r.Y), Coordinate<T>(r.Width), Coordinate<T>(r.Height));
    }
    // An int is exact in a double.
    static R FromInt(const Rect<int>& r)
    {
        // Passing through float instead would lose large values: 16777217 would become 16777216.
        return R(Coordinate<T>(double(r.X)), Coordinate<T>(double(r.Y)), Coordinate<T>(double(r.Width)),
                 Coordinate<T>(double(r.Height)));
    }
    static R FromPoints(const Vector<T>& a, const Vector<T>& b) { return R::FromPoints(a, b); }
    static bool Intersects(const R& r, const R& o) { return r.IsIntersects(o); }
    static R Intersection(const R& r, const R& o) { return r.GetIntersection(o); }
    static R Union(const R& r, const R& o) { return r.GetUnion(o); }
    static bool Contains(const R& r, const R& o) { return r.IsContains(o); }
    static bool ContainsPoint(const R& r, T x, T y) { return r.IsContains(x, y); }
    static bool Equal(const R& r, const R& o) { return r == o; }

    static ClassDecl<R> Bind(const char* name)
    {
        ClassDecl<R> cls(name);
        cls.template Constructor<T, T, T, T>();
        // The ways to build a rectangle from another one differ by type. A float rectangle takes a
        // float or an int one, an int rectangle takes a float or an int one, and a short rectangle
        // takes a float or an int one, but through the checked factories in both cases.
        if constexpr (std::is_same<T, float>::value)
            cls.template ExplicitConstructor<const Rect<float>&>().template Creator<&FromInt>();
        else
            cls.template Creator<&FromFloat>();
        if constexpr (std::is_same<T, int>::value)
            cls.template ExplicitConstructor<const Rect<int>&>();
        // FromPoints is left out for short, as it would take two Vector<short>, a type not
        // registered here.
        if constexpr (std::is_same<T, short>::value)
            cls.template Creator<&FromInt>();
        else
            cls.template Creator<&FromPoints>();
        return cls.Method("IsIntersects", &Intersects)
            .Method("GetIntersection", &Intersection)
            .Method("GetUnion", &Union)
            .Method("IsContains", &Contains)
            .Method("IsContains", &ContainsPoint)
            .Member("X", &R::X)
            .Member("Y", &R::Y)
            .Member("Width", &R::Width)
            .Member("Height", &R::Height)
            .Operator(Op::Eq, &Equal);
    }
};

// Poly4.
void CheckCorner(unsigned i)
{
    // The index is unsigned, so one comparison covers the whole range of valid corners.
    if (i > 3)
        throw std::out_of_range("a Poly4 has the corners 0 to 3");
}
// Returns a reference into the polygon, not a copy, so writing to it moves that corner. It is
// valid just as long as the polygon is. ConstCorner is the read-only form; both are registered as
// Point.
FloatVector& Corner(Poly4& poly, unsigned i)
{
    CheckCorner(i);
    return poly.Points[i];
}
const FloatVector& ConstCorner(const Poly4& poly, unsigned i)
{
    CheckCorner(i);
    return poly.Points[i];
}
bool PolyContains(const Poly4& poly, float x, float y)
{
    return poly.IsContains(x, y);
}
// Shifts a copy, which leaves the operand of the script's + or - untouched. The other three move
// functions convert or negate their vector and end up here.
Poly4 Moved(const Poly4& poly, const FloatVector& v)
{
    Poly4 moved = poly;
    for (FloatVector& p : moved.Points)
        p = p + v;
    return moved;
}
Poly4 MovedInt(const Poly4& poly, const IntVector& v)
{
    // The vector is widened to float rather than the corners cut to int: a corner at (0.5, 0.5)
    // moved by (1, 2) lands on (1.5, 2.5).
    return Moved(poly, FloatVector(v));
}
Poly4 MovedBack(const Poly4& poly, const FloatVector& v)
{
    return Moved(poly, -v);
}
Poly4 MovedBackInt(const Poly4& poly, const IntVector& v)
{
    return Moved(poly, -FloatVector(v));
}
Poly4 PolyScaled(const Poly4& poly, float k)
{
    // Scale changes the polygon in place, hence the copy. Scripts reach the in-place form through
    // the Scale method and this one through the * operator.
    Poly4 scaled = poly;
    scaled.Scale(k, k);
    return scaled;
}
Poly4 PolyTransformed(const Poly4& poly, const FloatMatrix& m)
{
    Poly4 transformed = poly;
    transformed.Transform(m);
    return transformed;
}
// Compares corner by corner in index order, so the same shape listed from another starting corner
// is unequal. Being tolerant, it is not transitive: X values 0, 0.0008 and 0.0016 match their
// neighbours, but the first and last differ.
bool PolyEqual(const Poly4& a, const Poly4& b)
{
    // The negated <= matters for NaN: such a comparison is false, so a polygon with a NaN
    // coordinate is unequal, even to itself.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a.Points[i].X - b.Points[i].X) <= Tolerance &&
              std::fabs(a.Points[i].Y - b.Points[i].Y) <= Tolerance))
            return false;
    return true;
}

// FloatMatrix.
float Element(const FloatMatrix& m, unsigned row, unsigned column)
{
    // Row and column are tested separately, because a test of the final index would let row 0,
    // column 5 through and return the element of row 1, column 2.
    if (row > 2 || column > 2)
        throw std::out_of_range("a FloatMatrix has the rows and columns 0 to 2");
    // The nine elements are stored row by row: row 1, column 2 is index 5.
    return m[static_cast<int>(row * 3 + column)];
}
FloatMatrix MatrixNegated(const FloatMatrix& m)
{
    return -m;
}
FloatMatrix MatrixPlus(const FloatMatrix& a, const FloatMatrix& b)
{
    return a + b;
}
FloatMatrix MatrixMinus(const FloatMatrix& a, const FloatMatrix& b)
{
    return a - b;
}
// The operands keep the order the script wrote them in; matrix products do not commute.
FloatMatrix MatrixProduct(const FloatMatrix& a, const FloatMatrix& b)
{
    return a * b;
}
FloatMatrix MatrixScaled(const FloatMatrix& a, float k)
{
    return a * k;
}
FloatMatrix MatrixDivided(const FloatMatrix& a, float k)
{
    return a / k;
}
FloatMatrix Identity()
{
    // Relies on the default constructor of FloatMatrix yielding the identity.
    return FloatMatrix();
}

// Location.
Location MakeLocation(const FloatVector& pos, const Poly4& contour, float angle)
{
    // Position and angle are assigned after construction, so they replace whatever the contour
    // constructor set.
    Location location(contour);
    location.Pos = pos;
    location.Angle = angle;
    return location;
}
// Centred on the crossing of the diagonals ((0, 0) when they are parallel).
Location CentredLocation(const Poly4& poly)
{
    Location location;
    // The diagonals run from corner 0 to 2 and from 1 to 3. For a square (0, 0), (2, 0), (2, 2),
    // (0, 2) they cross at (1, 1), which becomes the position.
    bw::misc::GetLinesIntersect(poly.Points[0], poly.Points[2], poly.Points[1], poly.Points[3], location.Pos);
    // Needs the position to be set already: the contour is stored relative to it, so the square
    // above becomes (-1, -1), (1, -1), (1, 1), (-1, 1).
    for (int i = 0; i < 4; ++i)
        location.Contour.Points[i] = poly.Points[i] - location.Pos;
    return location;
}
bool LocationContains(const Location& location, const FloatVector& p)
{
    return location.IsContains(p);
}

// Free functions.
BoolFloatPair AngleAt(const FloatVector& a, const FloatVector& b, const FloatVector& c)
{
    // Turns the output parameter of GetAngle into a returned pair, which a script can read without
    // passing a variable in.
    BoolFloatPair result(false, 0.0f);
    result.first = bw::misc::GetAngle(a, b, c, result.second);
    // Clears whatever a failed call may have left in the angle, so a false flag comes with 0.
    if (!result.first)
        result.second = 0;
    return result;
}
} // namespace

// Several entries share a name and are told apart by their arguments: * on a Poly4 takes a number
// or a matrix, + and - take either kind of vector, and Point has a const and a writable form.
void AddGeometryClasses(NamespaceDeclaration& misc)
{
    misc.AddClass(VectorOps<float>::Bind("FloatVector"))
        .AddClass(VectorOps<int>::Bind("IntVector"))
        .AddClass(RectOps<float>::Bind("FloatRect"))
        .AddClass(RectOps<int>::Bind("IntRect"))
        .AddClass(RectOps<short>::Bind("ShortRect"))
        .AddClass(Class<Poly4>("Poly4")
                      .Constructor<>()
                      .ExplicitConstructor<const Poly4&>()
                      .Method("IsContains", &PolyContains)
                      .Method("Point", &ConstCorner)
                      .Method("Point", &Corner)
                      .Method("GetBoundingRect", &Poly4::GetBoundingRect)
                      .Method("IsIntersects", &Poly4::IsIntersects)
                      .Method("Scale", &Poly4::Scale)
                      .Operator(Op::Add, &MovedInt)
                      .Operator(Op::Add, &Moved)
                      .Operator(Op::Sub, &MovedBackInt)
                      .Operator(Op::Sub, &MovedBack)
                      .Operator(Op::Mul, &PolyScaled)
                      .Operator(Op::Mul, &PolyTransformed)
                      .Operator(Op::Eq, &PolyEqual))
        .AddClass(Class<FloatMatrix>("FloatMatrix")
                      .Constructor<>()
                      .Constructor<float, float, float, float, float, float, float, float, float>()
                      .ExplicitConstructor<const FloatMatrix&>()
                      .Method("Elem", &Element)
                      .Operator(Op::Unm, &MatrixNegated)
                      .Operator(Op::Add, &MatrixPlus)
                      .Operator(Op::Sub, &MatrixMinus)
                      .Operator(Op::Mul, &MatrixProduct)
                      .Operator(Op::Mul, &MatrixScaled)
                      .Operator(Op::Div, &MatrixDivided))
        .AddClass(Class<Location>("Location")
                      .Constructor<>()
                      .Creator<&MakeLocation>()
                      .ExplicitConstructor<const Location&>()
                      .Creator<&CentredLocation>()
                      .Member("Pos", &Location::Pos)
                      .Member("Contour", &Location::Contour)
                      .Member("Angle", &Location::Angle)
                      .Method("IsContains", &LocationContains)
                      .Method("Scale", &Location::Scale)
                      .Method("GetPolyPos", &bw::misc::anim::GetPolyPos)
                      .Method("GetAbsPos", &bw::misc::anim::GetAbsPos)
                      .Method("GetPoly", &Location::GetPoly));
}

void AddGeometryFunctions(NamespaceDeclaration& misc)
{
    using namespace bw::misc;
    // MatrixRotation and MatrixScale are overloaded, so their address is ambiguous until a cast to
    // one of these types picks the signature.
    typedef FloatMatrix (*Rotation1)(float);
    typedef FloatMatrix (*Rotation3)(float, float, float);
    typedef FloatMatrix (*Scale2)(float, float);
    typedef FloatMatrix (*Scale4)(float, float, float, float);
    // The pair class is registered along with GetAngle, which is bound to the AngleAt wrapper and
    // returns it.
    misc.AddClass(Class<BoolFloatPair>("BoolFloatPair")
                      .Constructor<>()
                      .Member("first", &BoolFloatPair::first)
                      .Member("second", &BoolFloatPair::second))
        .AddFunction(Function("Poly4ConvertToLocalPos", &Poly4ConvertToLocalPos))
        .AddFunction(Function("Poly4ConvertToAbsPos", &Poly4ConvertToAbsPos))
        .AddFunction(Function("CalculateFloatVectorModule", &CalculateFloatVectorModule))
        .AddFunction(Function("Poly4FromRect", &Poly4FromRect))
        .AddFunction(Function("Poly4FromPoints", &Poly4FromPoints))
        .AddFunction(Function("MatrixIdentity", &Identity))
        .AddFunction(Function("MatrixRotation", static_cast<Rotation1>(&MatrixRotation)))
        .AddFunction(Function("MatrixRotation", static_cast<Rotation3>(&MatrixRotation)))
        .AddFunction(Function("MatrixTranslation", &MatrixTranslation))
        .AddFunction(Function("MatrixScale", static_cast<Scale2>(&MatrixScale)))
        .AddFunction(Function("MatrixScale", static_cast<Scale4>(&MatrixScale)))
        .AddFunction(Function("MatrixInvert", &MatrixInvert))
        .AddFunction(Function("GetOrthogonalPos", &GetOrthogonalPos))
        .AddFunction(Function("GetLinesIntersect", &GetLinesIntersect))
        .AddFunction(Function("GetBezierPos", &GetBezierPos))
        .AddFunction(Function("GetAngle", &AngleAt));
}
} // namespace misc
} // namespace bindings
} // namespace bw
