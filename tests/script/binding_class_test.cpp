// Bound classes: constructors, methods, members, properties, constants,
// operators, bases, const objects and the built-in casts and queries.
#include "tests/script/scripttest.h"

#include "script/entryslots.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
// Kind is virtual, so its answer names the real class even through a Shape reference. The overload
// pairs separate the cases the tests need: Access differs only in const, Pair in the number of
// arguments, and Pair(3, 4) gives 34, which also shows their order.
struct Shape
{
    int id = 0;
    explicit Shape(int i = 0) : id(i) {}
    virtual ~Shape() = default;
    virtual const char* Kind() const { return "shape"; }
    int GetId() const { return id; }
    void SetId(int i) { id = i; }
    const char* Access() { return "mutable"; }
    const char* Access() const { return "const"; }
    int Pair(int a, int b) const { return a * 10 + b; }
    int Pair(int a) const { return a; }
};

// The constructor argument goes to the inherited id while side starts at 1, so the two cannot be
// mixed up: t.Square(7) has an id of 7 and a side of 1.
struct Square : Shape
{
    int side = 1;
    explicit Square(int i) : Shape(i) {}
    const char* Kind() const override { return "square"; }
};

// Polymorphic like Shape but unrelated to it, so it serves as a cast target that must be refused.
struct Other
{
    virtual ~Other() = default;
};

// A holder whose object may be missing.
struct ShapeHolder
{
    // The bindings below give scripts no way to set this, so a holder made by a script stays empty
    // and get() returns null.
    Shape* held = nullptr;
    Shape* get() const { return held; }
};

const char* Describe(const Shape& s)
{
    return s.Kind();
}
// Bound as the getter of the property Double, as a free function that takes the object as its
// first parameter. No setter goes with it, so writing the property is an error.
int ReadOnly(const Shape& s)
{
    return s.id * 2;
}
// The same calculation bound as a method. The script writes s.Twice() without arguments, and the
// object itself fills the first parameter.
int Twice(const Shape& s)
{
    return s.id * 2;
}

// The comparison with < looks at x alone, and == compares the floats exactly, which suits the
// small whole numbers used here. The call operator multiplies the sum: a(3) on (1, 2) gives (1 +
// 2) * 3 = 9.
struct Vec
{
    float x = 0, y = 0;
    Vec() = default;
    Vec(float a, float b) : x(a), y(b) {}
    Vec operator+(const Vec& o) const { return Vec(x + o.x, y + o.y); }
    Vec operator-() const { return Vec(-x, -y); }
    bool operator==(const Vec& o) const { return x == o.x && y == o.y; }
    bool operator<(const Vec& o) const { return x < o.x; }
    float operator()(float k) const { return (x + y) * k; }
};
Vec Scaled(const Vec& v, float k)
{
    return Vec(v.x * k, v.y * k);
}
// Lua passes the operands in written order, so 3 * a arrives with the number first and needs this
// overload beside Scaled.
Vec ScaledLeft(float k, const Vec& v)
{
    return Vec(v.x * k, v.y * k);
}
std::string Text(const Vec& v)
{
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ")";
    return out.str();
}
std::string ConcatLeft(const char* a, const Vec& v)
{
    return a + Text(v);
}
// Not a geometric length but the sum of the coordinates. SetLength puts the whole value into x and
// clears y, so after writing 5 the property reads 5 + 0 = 5.
float GetLength(const Vec& v)
{
    return v.x + v.y;
}
void SetLength(Vec& v, float length)
{
    v.x = length, v.y = 0;
}

struct NoConstructor
{
};

// Nine parameters of mixed kinds, in the order they arrive.
struct Nine
{
    // Record returns a pointer into this string, so the text has to be a member. The pointer is
    // valid until the next Record call or the end of the object.
    std::string seen;
    Nine(int a, float b, double c, const char* d, bool e, short f, long g, unsigned h, const std::string& i)
    {
        Record(a, b, c, d, e, f, g, h, i);
    }
    const char* Record(int a, float b, double c, const char* d, bool e, short f, long g, unsigned h,
                       const std::string& i)
    {
        std::ostringstream out;
        out << a << " " << b << " " << c << " " << d << " " << e << " " << f << " " << g << " " << h << " "
            << i;
        seen = out.str();
        return seen.c_str();
    }
};
// The digits are written without separators, so an exchange of two int parameters, which no type
// check would notice, changes the expected "12345678z".
std::string JoinNine(int a, int b, int c, int d, int e, int f, int g, int h, const char* i)
{
    std::ostringstream out;
    out << a << b << c << d << e << f << g << h << i;
    return out.str();
}

class ClassTest : public ::testing::Test
{
protected:
    // Overload<...> names the wanted signature where a member function is overloaded, because a
    // bare &Shape::Access or &Shape::Pair would not say which one is meant. Repeating a method
    // name adds an overload, and the order of the calls is the order in the mismatch listings.
    void SetUp() override
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddClass(Class<Shape>("Shape")
                        .Constructor<int>()
                        .Method("Kind", &Shape::Kind)
                        .Method("GetId", &Shape::GetId)
                        .Method("SetId", &Shape::SetId)
                        .Method("Access", Overload<const char*()>(&Shape::Access))
                        .Method("Access", Overload<const char*() const>(&Shape::Access))
                        .Method("Pair", Overload<int(int, int) const>(&Shape::Pair))
                        .Method("Pair", Overload<int(int) const>(&Shape::Pair))
                        .Method("Twice", &Twice)
                        .Member("id", &Shape::id)
                        .Property("Id", &Shape::GetId, &Shape::SetId)
                        .Property("Double", &ReadOnly)
                        .Constant("Sides", 0));
        ns.AddClass(Class<Square>("Square")
                        .Base<Shape>()
                        .Constructor<int>()
                        .Member("side", &Square::side)
                        .Member("GetId", &Square::side) // a base method wins over this member
                        .Constant("Corners", 4));
        ns.AddClass(Class<Other>("Other"));
        // Holds<Shape> lets a script use Shape's names on a holder. The object behind them is what
        // get() returns, which may be null.
        ns.AddClass(Class<ShapeHolder>("ShapeHolder").Constructor<>().Holds<Shape>());
        // Op::Mul is given twice, once for each operand order. Members and free functions can both
        // serve as operators: for a member the object is the left operand, while a free function
        // names all its operands.
        ns.AddClass(Class<Vec>("Vec")
                        .Constructor<float, float>()
                        .Member("x", &Vec::x)
                        .Member("y", &Vec::y)
                        .Property("Length", &GetLength, &SetLength)
                        .Operator(Op::Add, &Vec::operator+)
                        .Operator(Op::Mul, &Scaled)
                        .Operator(Op::Mul, &ScaledLeft)
                        .Operator(Op::Unm, &Vec::operator-)
                        .Operator(Op::Eq, &Vec::operator==)
                        .Operator(Op::Lt, &Vec::operator<)
                        .Operator(Op::ToString, &Text)
                        .Operator(Op::Concat, &ConcatLeft)
                        .Operator(Op::Call, &Vec::operator()));
        ns.AddClass(Class<NoConstructor>("NoConstructor").Constant("Value", 3));
        ns.AddClass(Class<Nine>("Nine")
                        .Constructor<int, float, double, const char*, bool, short, long, unsigned,
                                     const std::string&>()
                        .Method("Record", &Nine::Record));
        ns.AddFunction(Function("Describe", &Describe));
        ns.AddFunction(Function("JoinNine", &JoinNine));
        host.Declare(ns);
    }

    RecordingHost host;
};
} // namespace

// The id goes from 4 to 4 + 1 = 5 by method, to 5 * 2 = 10 by member and to 10 + 1 = 11 by
// property, so all three must reach the same object. Methods are called with a dot, because a
// method read from an object is already bound to it.
TEST_F(ClassTest, ConstructorsMethodsMembersAndProperties)
{
    EXPECT_EQ("", host.Run("s = t.Shape(4); s.SetId(s.GetId() + 1); s.id = s.id * 2; s.Id = s.Id + 1"));
    EXPECT_EQ("11", host.Eval("s.GetId()"));
    EXPECT_EQ("22", host.Eval("s.Double"));
    EXPECT_EQ("22", host.Eval("s.Twice()"));
    EXPECT_EQ("0", host.Eval("t.Shape.Sides"));
    EXPECT_EQ("0", host.Eval("s.Sides"));
    EXPECT_EQ("34", host.Eval("s.Pair(3, 4)"));
    EXPECT_EQ("3", host.Eval("s.Pair(3)"));
    EXPECT_TRUE(host.errors.empty());
}

// The stream prints true as 1. The last call leaves out the text: a nil there would be taken as an
// empty text, but a missing argument is a mismatch of the count.
TEST_F(ClassTest, NineParametersArriveInOrder)
{
    EXPECT_EQ("", host.Run("n = t.Nine(1, 2.5, 3.25, 'd', true, -6, 7, 8, 'nine')"));
    EXPECT_EQ("1 2.5 3.25 d 1 -6 7 8 nine", host.Eval("n.Record(1, 2.5, 3.25, 'd', true, -6, 7, 8, 'nine')"));
    EXPECT_EQ("12345678z", host.Eval("t.JoinNine(1, 2, 3, 4, 5, 6, 7, 8, 'z')"));
    EXPECT_TRUE(host.errors.empty());
    host.Run("t.JoinNine(1, 2, 3, 4, 5, 6, 7, 8)");
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("JoinNine"));
}

// Kind runs Square's override although it was bound on Shape, since the call goes through the
// virtual function. Sides is declared on Shape alone and is found through t.Square as well.
TEST_F(ClassTest, DerivedObjectsUseTheirBases)
{
    EXPECT_EQ("", host.Run("q = t.Square(7)"));
    EXPECT_EQ("square", host.Eval("q.Kind()"));
    EXPECT_EQ("square", host.Eval("t.Describe(q)"));
    EXPECT_EQ("7", host.Eval("q.GetId()")); // the base's method, not the member of that name
    EXPECT_EQ("4", host.Eval("t.Square.Corners"));
    EXPECT_EQ("0", host.Eval("t.Square.Sides")); // inherited into the class table
    EXPECT_TRUE(host.errors.empty());
}

// f() gives 1 and g() gives 2, so r is 1 * 10 + 2 = 12. The variables are cleared and garbage is
// collected before those calls, so the method values themselves must keep their objects alive. The
// last line uses method values of two objects in one expression.
TEST_F(ClassTest, MethodValuesStayBoundToTheirOwnObject)
{
    // Through a base class too, and after the object's variable is gone.
    EXPECT_EQ("", host.Run("local a, b = t.Square(1), t.Square(2)\n"
                           "f, g = a.GetId, b.GetId\n"
                           "a, b = nil, nil\n"
                           "collectgarbage()\n"
                           "r = f() * 10 + g()\n"
                           "local c, d = t.Square(3), t.Square(4)\n"
                           "c.SetId(d.GetId())"));
    EXPECT_EQ("12", host.Eval("r"));
    EXPECT_TRUE(host.errors.empty());
}

// An object keeps the methods read from it; every other name is still its
// class's (and its bases'), and an unknown one is reported as before.
TEST_F(ClassTest, AnObjectThatKeptAMethodFindsEveryOtherName)
{
    EXPECT_EQ("", host.Run("q = t.Square(3); f = q.GetId; q.side = 5"));
    EXPECT_EQ("true", host.Eval("rawequal(f, q.GetId)"));
    // GetId has been kept by now, and the names read here cover the rest: a member of the class
    // and one of its base, a constant of each, a method and a property.
    EXPECT_EQ("5 3 4 0 square 6", host.Eval("q.side .. ' ' .. q.id .. ' ' .. q.Corners .. ' ' .. q.Sides .. "
                                            "' ' .. q.Kind() .. ' ' .. q.Double"));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ("nil", host.Eval("q.Nope"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol Nope.\n", host.errors[0]);
}

namespace
{
// Occupies a slot when the tests below use up the pool. It hands no results to Lua.
int NoEntry(lua_State*, const void*)
{
    return 0;
}
// Takes a mutable Shape, so it is no candidate for a const object. As a free function it covers
// that refusal next to the member function SetId.
void Rename(Shape& s, int id)
{
    s.id = id;
}
// The engine takes shapes over from scripts.
std::vector<std::unique_ptr<Shape>> g_Taken;
// Registered with Adopt(1), which marks the first argument as taken over. The unique_ptr becomes
// the owner, and the script's value no longer has a shape behind it, which is what the "is null"
// errors show.
void Take(Shape* s)
{
    g_Taken.emplace_back(s);
}
} // namespace

// A method's values reach the method through an entry slot of its class's
// own, one per method, taken when the first value is made, while the shared
// pool lasts. Beyond the pool the values are called the same, and either
// way a const object is refused and a gone one reported. A host gives its
// classes' slots back when it goes.
TEST(MethodSlotTest, ValuesBeyondThePoolAreCalledAndCheckedAndAHostGivesItsSlotsBack)
{
    const size_t before = i::EntrySlotsInUse();
    std::vector<int> taken;
    {
        RecordingHost host;
        {
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
            ns.AddClass(Class<Shape>("Shape")
                            .Constructor<int>()
                            .Method("Kind", &Shape::Kind)
                            .Method("GetId", &Shape::GetId)
                            .Method("SetId", &Shape::SetId)
                            .Method("Rename", &Rename));
            ns.AddFunction(Function("Take", &Take, Adopt(1)));
            host.Declare(ns);
        }
        EXPECT_EQ(before + 2, i::EntrySlotsInUse()); // t.Take's and t.Shape's constructors'
        EXPECT_EQ("", host.Run("a, b = t.Shape(3), t.Shape(4); a.SetId(a.GetId() + b.GetId())"));
        // The script has read SetId and GetId for the first time: two methods take two slots,
        // although two objects use GetId. Kind and Rename have taken none yet.
        EXPECT_EQ(before + 4, i::EntrySlotsInUse());
        EXPECT_EQ("7 4", host.Eval("a.GetId() .. ' ' .. b.GetId()"));
        // Two failures for methods that have slots: SetId on a const object, and a kept GetId
        // whose object has gone over to Take. The function in f still exists but finds no shape.
        EXPECT_EQ("", host.Run("c = __const(b); c.SetId(1)\n"
                               "local d = t.Shape(9); local f = d.GetId; t.Take(d); f()"));

        // Takes the slots that are left, until AcquireEntrySlot returns a negative number. Kind
        // and Rename are read for the first time after this and have to work without one.
        for (int slot; (slot = i::AcquireEntrySlot(&NoEntry, nullptr)) >= 0;)
            taken.push_back(slot);
        EXPECT_EQ("shape 4", host.Eval("a.Kind() .. ' ' .. c.GetId()"));
        // The same two failures again, now for Rename and Kind, whose values have no slot.
        EXPECT_EQ("", host.Run("c.Rename(2)\n"
                               "local e = t.Shape(8); local g = e.Kind; t.Take(e); g()"));
        // The test took these slots itself, so the host will not give them back. Without this loop
        // the final count would not match.
        for (int slot : taken)
            i::ReleaseEntrySlot(slot);
        // b still has 4, since both changes through c were refused. Rename returns nothing, so the
        // "or" goes on to a.GetId(), which reads the 5 just stored.
        EXPECT_EQ("shape 4 5",
                  host.Eval("b.Kind() .. ' ' .. b.GetId() .. ' ' .. (a.Rename(5) or a.GetId())"));

        auto refused = [](const char* name)
        {
            return "Can't match method to call 't.Shape." + std::string(name) + " const', candidates are:\n" +
                   name + "(int)\nParameters are:\n* number\nCaused by: no one can be used.\n";
        };
        auto gone = [](const char* name)
        {
            return "GenericClass::LuaMethodCallProxieFunction: error - the object of " + std::string(name) +
                   " is null.\n";
        };
        // The errors come in the order of the script calls, two made with slots and then two
        // without, and the wording is the same for both.
        EXPECT_EQ(
            (std::vector<std::string>{refused("SetId"), gone("GetId"), refused("Rename"), gone("Kind")}),
            host.errors);
    }
    EXPECT_EQ(before, i::EntrySlotsInUse());
    EXPECT_FALSE(taken.empty());
    // These are the shapes from d and e. They outlive the host, so they must not be deleted with
    // it; clear() frees them.
    EXPECT_EQ(2u, g_Taken.size());
    g_Taken.clear();
}

// A class table's constructors are reached through an entry slot of the
// class's own while the pool lasts; a table made beyond the pool constructs
// and reports the same. A host gives the slot back when it goes.
TEST(MethodSlotTest, ClassTablesBeyondThePoolConstructAndReportTheSame)
{
    const size_t before = i::EntrySlotsInUse();
    std::vector<int> taken;
    {
        RecordingHost host;
        // The pool is used up before the class is declared, so t.Shape's table is made without a
        // slot. Releasing the slots afterwards does not change that, which the unchanged count
        // below shows.
        for (int slot; (slot = i::AcquireEntrySlot(&NoEntry, nullptr)) >= 0;)
            taken.push_back(slot);
        {
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
            ns.AddClass(Class<Shape>("Shape").Constructor<int>().Method("GetId", &Shape::GetId));
            host.Declare(ns);
        }
        for (int slot : taken)
            i::ReleaseEntrySlot(slot);
        EXPECT_EQ(before, i::EntrySlotsInUse());
        {
            // Binds the same C++ class again under another namespace, now with free slots, so that
            // both kinds of table can be compared in one host.
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("u");
            ns.AddClass(Class<Shape>("Shape").Constructor<int>().Method("GetId", &Shape::GetId));
            host.Declare(ns);
        }
        EXPECT_EQ(before + 1, i::EntrySlotsInUse()); // u.Shape's constructors'
        for (const char* table : {"t", "u"})
        {
            SCOPED_TRACE(table);
            host.errors.clear();
            const std::string shape = std::string(table) + ".Shape";
            // For "t" the expected text is "6 t.Shape owned". The type name follows the table that
            // made the object, although both tables bind the same C++ class.
            EXPECT_EQ("6 " + shape + " owned",
                      host.Eval(shape + "(6).GetId() .. ' ' .. __get_typeex(" + shape + "(1))"));
            EXPECT_EQ("nil", host.Eval(shape + "('x')"));
            ASSERT_EQ(1u, host.errors.size());
            // Unlike the listings for functions and methods, this one ends without a line break.
            EXPECT_EQ(
                "Can't match constructor to create " + shape +
                    ", candidates are:\nShape(int)\nParameters are:\n* string\nCaused by: no one can be "
                    "used.",
                host.errors[0]);
        }
    }
    EXPECT_EQ(before, i::EntrySlotsInUse());
    EXPECT_FALSE(taken.empty());
}

// Both overloads of Access could serve a mutable object, and the one that is not const wins; a
// const object can use only the const one. The id stays 1 because neither the method call nor the
// member write goes through.
TEST_F(ClassTest, ConstObjectsOnlyReadAndPreferTheirOverload)
{
    EXPECT_EQ("mutable", host.Eval("t.Shape(1).Access()"));
    EXPECT_EQ("const", host.Eval("__const(t.Shape(1)).Access()"));
    EXPECT_EQ("", host.Run("c = __const(t.Shape(1)); c.SetId(5); c.id = 3"));
    EXPECT_EQ("1", host.Eval("c.GetId()"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("Can't match method to call 't.Shape.SetId const', candidates are:\n"
              "SetId(int)\n"
              "Parameters are:\n"
              "* number\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
    EXPECT_EQ("MetaOperatorNewIndex: can't assign a value to a member 'id' of a const object.\n",
              host.errors[1]);
}

// Four failures in one chunk, none of which stops it: reading an unknown name, writing to a
// method, writing to a property without a setter, and giving a table to an int member. Each
// records one error, in this order.
TEST_F(ClassTest, NamesAndWritesThatDoNotExist)
{
    EXPECT_EQ("", host.Run("s = t.Shape(1); x = s.Nope; s.GetId = 3; s.Double = 1; s.id = {}"));
    EXPECT_EQ("nil", host.Eval("x"));
    ASSERT_EQ(4u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol Nope.\n", host.errors[0]);
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol GetId.\n", host.errors[1]);
    EXPECT_EQ("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n",
              host.errors[2]);
    EXPECT_EQ("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n", host.errors[3]);
}

// A failed lookup must end at the class and its bases. If it went on to the globals, x would be
// 'global' and a misspelt name could pass unnoticed.
TEST_F(ClassTest, GlobalsNeverStandForAnObjectsNames)
{
    // Before and after a method of the object was read.
    EXPECT_EQ("", host.Run("Nope = 'global'; s = t.Shape(3); x = s.Nope; y = s.GetId(); z = s.Nope"));
    EXPECT_EQ("nil", host.Eval("x"));
    EXPECT_EQ("3", host.Eval("y"));
    EXPECT_EQ("nil", host.Eval("z"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol Nope.\n", host.errors[0]);
    EXPECT_EQ(host.errors[0], host.errors[1]);
}

// In Lua s:Pair(3) means s.Pair(s, 3). The method value already carries its object, so two
// arguments arrive, and a Shape does not fit the int that Pair(int, int) wants first.
TEST_F(ClassTest, ColonCallsPassTheObjectAgain)
{
    EXPECT_EQ("", host.Run("s = t.Shape(1); r = s:Pair(3)"));
    EXPECT_EQ("nil", host.Eval("r"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match method to call 't.Shape.Pair', candidates are:\n"
              "Pair(int, int) const\n"
              "Pair(int) const\n"
              "Parameters are:\n"
              "* custom class: t.Shape\n"
              "* number\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
}

// The metatable gets no __call, so the attempt to call the class fails in Lua itself and pcall
// returns false. The constant and the stored class name can still be read.
TEST_F(ClassTest, ClassWithoutConstructorsIsNotCallable)
{
    EXPECT_EQ("false", host.Eval("pcall(t.NoConstructor)"));
    EXPECT_EQ("3", host.Eval("t.NoConstructor.Value"));
    EXPECT_EQ("nil", host.Eval("getmetatable(t.NoConstructor).__call"));
    EXPECT_EQ("t.NoConstructor", host.Eval("t.NoConstructor.__RADERERO_LUANAMESPACEDESCRIPTIONTAG"));
}

// The products a * 2 and 3 * a go to the two overloads of Op::Mul, one for each order. a < b holds
// because 1 < 3 in x, and the concatenation reaches ConcatLeft with the text on the left.
TEST_F(ClassTest, OperatorsMatchEveryOperand)
{
    EXPECT_EQ("", host.Run("a, b = t.Vec(1, 2), t.Vec(3, 4)"));
    EXPECT_EQ("(4, 6)", host.Eval("tostring(a + b)"));
    EXPECT_EQ("(2, 4)", host.Eval("tostring(a * 2)"));
    EXPECT_EQ("(3, 6)", host.Eval("tostring(3 * a)"));
    EXPECT_EQ("(-1, -2)", host.Eval("tostring(-a)"));
    EXPECT_EQ("true", host.Eval("a == t.Vec(1, 2)"));
    EXPECT_EQ("false", host.Eval("a == b"));
    EXPECT_EQ("true", host.Eval("a < b"));
    EXPECT_EQ("v=(1, 2)", host.Eval("'v=' .. a"));
    EXPECT_EQ("9", host.Eval("a(3)"));
    EXPECT_EQ("3", host.Eval("a.Length"));
    EXPECT_EQ("", host.Run("a.Length = 5"));
    EXPECT_EQ("(5, 0)", host.Eval("tostring(a)"));
    // GoogleTest evaluates what follows << only when the check fails, which means there is at
    // least one error, so errors[0] exists at that point.
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

// A table fits neither a float nor a Vec. Both operands appear as parameters, unlike in a method's
// listing, where the object itself is left out.
TEST_F(ClassTest, OperatorMismatchListsItsOverloads)
{
    EXPECT_EQ("", host.Run("a = t.Vec(1, 2); r = a * {}"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match method to call 't.Vec.__mul', candidates are:\n"
              "__mul(const t.Vec&, float)\n"
              "__mul(float, const t.Vec&)\n"
              "Parameters are:\n"
              "* custom class: t.Vec\n"
              "* table\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
}

// These comparisons are by identity: they show one shared table, stored under the class's full
// name, and not equal copies.
TEST_F(ClassTest, ObjectsOfAClassShareOneVisibleMetatable)
{
    EXPECT_EQ("true", host.Eval("getmetatable(t.Vec(1, 1)) == getmetatable(t.Vec(2, 2))"));
    EXPECT_EQ("true",
              host.Eval("getmetatable(t.Vec(1, 1)) == __RADERERO_LUAOPERATORCLOSURESSTORAGE['t.Vec']"));
}

TEST_F(ClassTest, TypeQueries)
{
    // With several arguments the last one decides: (1, shape) gives t.Shape and (shape, 1) gives
    // number. A false as the second argument of __const takes the const away again, and a value
    // that is no bound object comes back unchanged.
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"__get_type()", "nil"},
        {"__get_type(1, t.Shape(1))", "t.Shape"},
        {"__get_type(t.Shape(1), 1)", "number"},
        {"__get_type({})", "table"},
        {"__get_typeex(t.Shape(1))", "t.Shape owned"},
        {"__get_typeex(__const(t.Shape(1)))", "t.Shape const owned"},
        {"__get_typeex(__const(__const(t.Shape(1)), false))", "t.Shape owned"},
        {"__const(5)", "5"},
        {"__const()", "nil"},
        {"__get_rtti_type(t.Shape(1))", "raderero::i::CCl<(anonymous namespace)::Shape>"},
        {"__get_rtti_type('x')", "string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, host.Eval(c.expression)) << c.expression;
}

// base refers to the object of q, whose real class is Square, so the cast back succeeds, while s
// is a plain Shape and gives nil. A refused cast is no error: the three errors come from a target
// that names no class, a missing target and an unknown name.
TEST_F(ClassTest, CastsGoUpAlwaysAndDownOnlyToTheRealClass)
{
    EXPECT_EQ("", host.Run("q = t.Square(5); base = __cast(q, t.Shape); back = __cast(base, 't.Square')\n"
                           "s = t.Shape(1); wrong = __cast(s, 't.Square')"));
    EXPECT_EQ("t.Shape", host.Eval("__get_typeex(base)")); // not owned
    EXPECT_EQ("5", host.Eval("base.GetId()"));
    EXPECT_EQ("t.Square", host.Eval("__get_type(back)"));
    EXPECT_EQ("1", host.Eval("back.side"));
    EXPECT_EQ("nil", host.Eval("wrong"));
    EXPECT_EQ("nil", host.Eval("__cast(q, t.Other)"));
    EXPECT_EQ("", host.Run("x = __cast(q, {}); y = __cast(q); z = __cast(q, 'no.Such')"));
    ASSERT_EQ(3u, host.errors.size());
    EXPECT_EQ("LuaCast: can't retreive target type name", host.errors[0]);
    EXPECT_EQ("LuaCast: missings parameters", host.errors[1]);
    EXPECT_EQ("LuaCast: can't target generic class for no.Such", host.errors[2]);
}

TEST_F(ClassTest, UnsafeCastOfARawPointer)
{
    lua_State* L = host.GetState();
    Shape shape(9);
    // A light userdata is a bare address without a type, so the cast takes the caller's word for
    // the class. The result is not owned, and it must not be, because shape lives on the C++
    // stack.
    lua_pushlightuserdata(L, &shape);
    lua_setglobal(L, "raw");
    EXPECT_EQ("t.Shape", host.Eval("__get_typeex(__cast_unsafe(raw, 't.Shape'))"));
    EXPECT_EQ("9", host.Eval("__cast_unsafe(raw, t.Shape).GetId()"));
    EXPECT_EQ("nil", host.Eval("__cast_unsafe(raw, 'no.Such')"));
    EXPECT_TRUE(host.errors.empty());
}

// A bound object knows its class, so even the unsafe cast checks that one class derives from the
// other. The cast down works along that line, while Vec to Square and Shape to Other have no such
// relation and give nil with an error.
TEST_F(ClassTest, UnsafeCastOfAnObjectGoesOnlyAlongItsBases)
{
    EXPECT_EQ("",
              host.Run("q = t.Square(5); base = __cast(q, t.Shape); down = __cast_unsafe(base, 't.Square')\n"
                       "up = __cast_unsafe(q, t.Shape); o = t.Vec(1, 2); x = __cast_unsafe(o, t.Square)\n"
                       "y = __cast_unsafe(t.Shape(1), t.Other)"));
    EXPECT_EQ("t.Square", host.Eval("__get_type(down)"));
    EXPECT_EQ("1", host.Eval("down.side"));
    EXPECT_EQ("5", host.Eval("up.GetId()"));
    EXPECT_EQ("nil", host.Eval("x"));
    EXPECT_EQ("nil", host.Eval("y"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("LuaCastUnsafe: can't cast a t.Vec to t.Square: it derives not from it.\n", host.errors[0]);
    EXPECT_EQ("LuaCastUnsafe: can't cast a t.Shape to t.Other: it derives not from it.\n", host.errors[1]);
}

// io.stdout is a userdata of Lua's own library, so the listing can only call it unknown. The new
// ShapeHolder has no shape, and the call reports that instead of running the method on null.
TEST_F(ClassTest, ForeignValuesAndEmptyHoldersAreRefused)
{
    EXPECT_EQ("", host.Run("r = t.Describe(io.stdout); h = t.ShapeHolder(); k = h.GetId()"));
    EXPECT_EQ("nil", host.Eval("k"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("* unknown\n"));
    EXPECT_EQ("GenericClass::LuaMethodCallProxieFunction: error - the object of GetId is null.\n",
              host.errors[1]);
}

namespace
{
// Built only through creators: no C++ constructor takes these arguments.
struct Writer
{
    bool pretty = false;
    bool header = false;
};
// Returns a new object by pointer. The script value that receives it becomes the owner, as
// "c.Writer owned" shows.
Writer* NewWriter()
{
    return new Writer;
}
Writer* NewWriterWith(bool pretty, bool header)
{
    Writer* w = new Writer;
    w->pretty = pretty;
    w->header = header;
    return w;
}
struct Spot
{
    float x = 0;
    explicit Spot(float at) : x(at) {}
};
// Returns the object by value, so a creator need not allocate it. For 2 and 4 it gives (2 + 4) / 2
// = 3.
Spot Between(float a, float b)
{
    return Spot((a + b) / 2);
}
// Accepts a text but gives no object, to reach the error for a creator that returns null.
Spot* NoSpot(const char*)
{
    return nullptr;
}
} // namespace

TEST(Creators, StandForConstructorsWithTheirScoring)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("c");
        ns.AddClass(Class<Writer>("Writer")
                        .Creator<&NewWriter>()
                        .Creator<&NewWriterWith>()
                        .Member("pretty", &Writer::pretty)
                        .Member("header", &Writer::header));
        // The constructor and the two creators are candidates in one choice: one number goes to
        // Spot(int), two numbers go to Between and a text goes to NoSpot.
        ns.AddClass(Class<Spot>("Spot").Constructor<int>().Creator<&Between>().Creator<&NoSpot>().Member(
            "x", &Spot::x));
        ns.AddClass(Class<NoConstructor>("Bare"));
        host.Declare(ns);
    }
    EXPECT_EQ("false false", host.Eval("tostring(c.Writer().pretty) .. ' ' .. tostring(c.Writer().header)"));
    EXPECT_EQ("true false", host.Eval("tostring(c.Writer(true, false).pretty) .. ' ' .. "
                                      "tostring(c.Writer(true, false).header)"));
    EXPECT_EQ("c.Writer owned", host.Eval("__get_typeex(c.Writer(1, 0))"));
    EXPECT_EQ("3", host.Eval("c.Spot(2, 4).x"));
    EXPECT_EQ("7", host.Eval("c.Spot(7).x"));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    // Here a candidate matches and returns null, while in the next call no candidate takes three
    // arguments. Both give nil, but with different errors.
    EXPECT_EQ("nil", host.Eval("c.Spot('x')"));
    EXPECT_EQ("nil", host.Eval("c.Spot(true, 1, 2)"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("GenericClass::ConstructorCallDispatcher: error - the creator of c.Spot gave no object.\n",
              host.errors[0]);
    EXPECT_EQ("Can't match constructor to create c.Spot, candidates are:\n"
              "Spot(int)\nSpot(float, float)\nSpot(const char*)\n"
              "Parameters are:\n* boolean\n* number\n* number\n"
              "Caused by: no one can be used.",
              host.errors[1]);

    // A class without constructors has no __call; the dispatcher called all
    // the same says so.
    lua_State* L = host.GetState();
    i::GenericClass* bare = host.FindGenericClassByName(CompactString("c.Bare"));
    ASSERT_NE(nullptr, bare);
    // Builds the stack that a call through __call would leave: the class table alone at index 1,
    // with no arguments after it.
    lua_settop(L, 0);
    lua_getglobal(L, "c");
    lua_getfield(L, -1, "Bare");
    lua_remove(L, 1);
    EXPECT_EQ(0, bare->ConstructorCallDispatcher(host, L));
    ASSERT_EQ(3u, host.errors.size());
    EXPECT_EQ("GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for c.Bare!\n",
              host.errors[2]);
}

namespace
{
struct Limits
{
    const int most = 3;
    int now = 1;
};
} // namespace

TEST(Members, ConstMembersAndConstObjectsRefuseAssignment)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("m");
        ns.AddClass(Class<Limits>("Limits")
                        .Constructor<>()
                        .Member("most", &Limits::most)
                        .Member("now", &Limits::now));
        host.Declare(ns);
    }
    // There are two separate reasons to refuse: most is const in C++ itself, while now is refused
    // because c is a const object. On l the same member can be written, so l ends with 3 and 2,
    // and c.now keeps its 1.
    EXPECT_EQ("", host.Run("l = m.Limits(); l.most = 9; l.now = 2; c = __const(m.Limits()); c.now = 5"));
    EXPECT_EQ("3 2 1", host.Eval("l.most .. ' ' .. l.now .. ' ' .. c.now"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n", host.errors[0]);
    EXPECT_EQ("MetaOperatorNewIndex: can't assign a value to a member 'now' of a const object.\n",
              host.errors[1]);
}

// A script may call one class's metamethods with another class's object:
// the names of one class are never applied to the other's memory, and an
// object reads its own class's names.
TEST_F(ClassTest, AClassesMetamethodsRefuseAnotherClassesObject)
{
    // h is a ShapeHolder, so both reads and the write through Square's metatable fail, and a and b
    // are nil. The last line passes a Shape to the same metatable and gets 5, because id is a name
    // of Shape.
    EXPECT_EQ("", host.Run("local h, m = t.ShapeHolder(), getmetatable(t.Square(4))\n"
                           "a = m.__index(h, 'side') b = m.__index(h, 'Kind') m.__newindex(h, 'side', 7)\n"
                           "c = m.__index(t.Shape(5), 'id')"));
    EXPECT_EQ("nil nil 5", host.Eval("tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c)"));
    std::vector<std::string> expected = {
        "MetaOperatorIndex: error - side is a name of t.Square, not of t.ShapeHolder.\n",
        "MetaOperatorIndex: error - Kind is a name of t.Square, not of t.ShapeHolder.\n",
        "MetaOperatorNewIndex: error - side is a name of t.Square, not of t.ShapeHolder.\n"};
    EXPECT_EQ(expected, host.errors);
}

// The names an object reads, before and after a method read from it is kept
// with the object, and through its base.
TEST_F(ClassTest, MembersReadTheSameBeforeAndAfterAMethodIsKept)
{
    // The concatenations put the digits side by side: side 1, id 3 and Corners 4 give "134". Then
    // s.Kind is read and kept, side becomes 5, and the same names give "534" in front of the two
    // results of Kind.
    EXPECT_EQ("", host.Run("s = t.Square(3) a = s.side .. s.id .. s.Corners\n"
                           "local k = s.Kind s.side = 5 b = s.side .. s.id .. s.Corners .. k() .. s.Kind()\n"
                           "c = rawequal(k, s.Kind)"));
    EXPECT_EQ("134", host.Eval("a"));
    EXPECT_EQ("534squaresquare", host.Eval("b"));
    EXPECT_EQ("true", host.Eval("c"));
    EXPECT_TRUE(host.errors.empty());
}

namespace
{
enum Tone
{
    Low = 1,
    High = 2
};
// Text prints the tone and the bool as numbers, since an unscoped enumeration converts to an
// integer and a bool is streamed as 1 or 0.
struct Reading
{
    int count;
    float level;
    Tone tone;
    bool on;
    Reading(int c, float l, Tone t, bool o) : count(c), level(l), tone(t), on(o) {}
    std::string Text() const
    {
        std::ostringstream out;
        out << count << ' ' << level << ' ' << tone << ' ' << on;
        return out.str();
    }
};
} // namespace

// Low and High are the values that a Tone parameter accepts. Below, a 3 is refused, while 1.5 is
// truncated to 1 and taken as Low.
template <> struct raderero::EnumValues<Tone> : raderero::EnumList<Low, High>
{
};

// A constructor that is the only one taking its count of arguments reads
// numbers, enumerations and booleans as it matches them: what fits is
// converted as any call converts it, and what does not is reported with the
// whole argument list.
TEST(Constructors, TheOnlyOneOfItsArityMatchesAndReadsAtOnce)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("r");
        ns.AddClass(
            Class<Reading>("Reading").Constructor<int, float, Tone, bool>().Method("Text", &Reading::Text));
        host.Declare(ns);
    }
    // The second case converts all four arguments: -2.9 to -2, 1e40 to infinity, 1.5 to Low and 0
    // to false. The refused cases put one unfit argument at each of the four positions in turn,
    // and the last case is one argument short.
    struct Case
    {
        const char* arguments;
        const char* text; // null: refused
        const char* described;
    } cases[] = {
        {"3, 0.5, 2, true", "3 0.5 2 1", nullptr},
        {"-2.9, 1e40, 1.5, 0", "-2 inf 1 0", nullptr},
        {"true, false, true, 1", "1 0 1 1", nullptr},
        {"0/0, 1, 1, true", nullptr, "* number\n* number\n* number\n* boolean\n"},
        {"'3', 1, 1, true", nullptr, "* string\n* number\n* number\n* boolean\n"},
        {"1, 1, 3, true", nullptr, "* number\n* number\n* number\n* boolean\n"},
        {"1, 'x', 1, true", nullptr, "* number\n* string\n* number\n* boolean\n"},
        {"1, 1, 1, 'yes'", nullptr, "* number\n* number\n* number\n* string\n"},
        {"1, 1, 1", nullptr, "* number\n* number\n* number\n"},
    };
    for (const Case& c : cases)
    {
        host.errors.clear();
        const std::string make = std::string("r.Reading(") + c.arguments + ")";
        if (c.text)
        {
            EXPECT_EQ(c.text, host.Eval(make + ".Text()")) << make;
            EXPECT_EQ("r.Reading owned", host.Eval("__get_typeex(" + make + ")")) << make;
            EXPECT_TRUE(host.errors.empty()) << make << ": " << host.errors[0];
            continue;
        }
        EXPECT_EQ("nil", host.Eval(make)) << make;
        ASSERT_EQ(1u, host.errors.size()) << make;
        // The listing shows all the arguments passed, including those that fit, so it does not
        // point at the one that failed.
        EXPECT_EQ(std::string("Can't match constructor to create r.Reading, candidates are:\n"
                              "Reading(int, float, enum (anonymous namespace)::Tone, bool)\n"
                              "Parameters are:\n") +
                      c.described + "Caused by: no one can be used.",
                  host.errors[0])
            << make;
    }
}

// Objects made through a class table that a script took away and the
// declaration brought back read their names as any object of the class does.
TEST(Constructors, ObjectsOfANewClassTableAreLikeTheFirst)
{
    RecordingHost host;
    // Runs twice on the same host. In between, the script sets s.Shape to nil, so the second run
    // has to make a new class table for a class the host already knows.
    const auto declare = [&host]()
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("s");
        ns.AddClass(
            Class<Shape>("Shape").Constructor<int>().Method("GetId", &Shape::GetId).Member("id", &Shape::id));
        host.Declare(ns);
    };
    declare();
    ASSERT_EQ("", host.Run("first = s.Shape(4); s.Shape = nil"));
    declare();
    ASSERT_EQ("", host.Run("second = s.Shape(5)"));
    // The first object was made by the table that is gone and still answers 4. Both objects share
    // one metatable, so the new class table did not bring a second one with it.
    EXPECT_EQ("5 5 4 true", host.Eval("second.GetId() .. ' ' .. second.id .. ' ' .. first.GetId() .. ' ' .. "
                                      "tostring(getmetatable(second) == getmetatable(first))"));
    EXPECT_EQ("nil", host.Eval("s.Shape(6).Missing"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol Missing.\n", host.errors[0]);
}
