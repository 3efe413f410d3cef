// Standard containers through the container adapter.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
// Element type of the list tests. Only the two-argument constructor sets Bpp32, so a default-made
// Mode differs from Mode(0, 0) under operator==, which compares all three fields. The list's
// remove finds its victims by this comparison.
struct Mode
{
    unsigned Width = 0;
    unsigned Height = 0;
    bool Bpp32 = false;
    Mode() = default;
    Mode(unsigned w, unsigned h) : Width(w), Height(h), Bpp32(true) {}
    bool operator==(const Mode& o) const
    {
        return Width == o.Width && Height == o.Height && Bpp32 == o.Bpp32;
    }
};
typedef std::list<Mode> ModesT;
typedef std::vector<int> NumbersT;

// Gives each test a fresh host with the classes of namespace g declared and two script globals
// ready: widths, which joins the Width of every element with commas, and l, a list with the widths
// 100, 200, 300 and the heights 1, 2, 3.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("g");
        ns.AddClass(Class<Mode>("Mode")
                        .Constructor<unsigned, unsigned>()
                        .Member("Width", &Mode::Width)
                        .Member("Height", &Mode::Height)
                        .Member("Bpp32", &Mode::Bpp32));
        ns.AddNamespace(BindStlList<ModesT>("ModesT"));
        ns.AddNamespace(BindStlVector<NumbersT>("NumbersT"));
        host.Declare(ns);
        // The list's end is bound as _end because end is a reserved word in Lua. The iterator is
        // advanced in place by inc(), so the loop needs no assignment.
        EXPECT_EQ("",
                  host.Run("function widths(list)\n"
                           "  local out, it = {}, list.begin()\n"
                           "  while not (it == list._end()) do out[#out + 1] = it.value.Width; it.inc() end\n"
                           "  return table.concat(out, ',')\n"
                           "end\n"
                           "l = g.ModesT(); for i = 1, 3 do l.push_back(g.Mode(i * 100, i)) end"));
    }

    RecordingHost host;
};
} // namespace

TEST_F(ContainerTest, WalksForwardAndBackward)
{
    EXPECT_EQ("100,200,300", host.Eval("widths(l)"));
    // out is a global on purpose: it must outlive this chunk so that the next Eval can join it,
    // while the iterator stays local.
    EXPECT_EQ("", host.Run("out = {}; local it = l.rbegin()\n"
                           "while not (it == l.rend()) do out[#out + 1] = it.value.Width; it.inc() end"));
    EXPECT_EQ("300,200,100", host.Eval("table.concat(out, ',')"));
    EXPECT_EQ("3", host.Eval("l.size()"));
    EXPECT_EQ("g.ModesT.iterator", host.Eval("__get_type(l.begin())"));
    // __const marks the object itself const from here on.
    EXPECT_EQ("g.ModesT.const_iterator", host.Eval("__get_type(__const(l).begin())"));
    // This check has to come before the next call, which is expected to report. Since l itself was
    // marked const by the line above, its rbegin() now yields the const reverse iterator, and the
    // script receives nil instead of an object.
    EXPECT_TRUE(host.errors.empty());
    // A list has no class for its const reverse iterator.
    EXPECT_EQ("nil", host.Eval("l.rbegin()"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ(0u, host.errors[0].find("CreateCustomLuaVariable<ByVal> can't find GenericClass for "))
        << host.errors[0];
}

TEST_F(ContainerTest, IteratorsWriteThroughExceptConstOnes)
{
    // The order inside the chunk matters: the write through the plain iterator comes first,
    // because __const then marks l itself. The second write is reported without raising a Lua
    // error, so Run still returns an empty text and the first element stays 640 wide.
    EXPECT_EQ(
        "",
        host.Run("l.begin().value = g.Mode(640, 480); local c = __const(l).begin(); c.value = g.Mode(1, 1)"));
    EXPECT_EQ("640,200,300", host.Eval("widths(l)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n",
              host.errors[0]);
}

TEST_F(ContainerTest, EraseInsertAndRemove)
{
    // Erasing the only element returns the iterator behind it, which in a list that is now empty
    // equals _end().
    EXPECT_EQ("", host.Run("one = g.ModesT(); one.push_back(g.Mode(1, 1)); it = one.erase(one.begin())"));
    EXPECT_EQ("true", host.Eval("it == one._end()"));
    EXPECT_EQ("true", host.Eval("one.empty()"));
    EXPECT_EQ("", host.Run("added = l.insert(l._end(), g.Mode(400, 4))"));
    EXPECT_EQ("400", host.Eval("added.value.Width"));
    EXPECT_EQ("100,200,300,400", host.Eval("widths(l)"));
    // After the push the widths are 200, 100, 200, 300, 400. remove drops every equal element, not
    // just the first, which leaves 100, 300, 400. The heights must match too, hence Mode(200, 2)
    // for the pushed one.
    EXPECT_EQ("", host.Run("l.push_front(g.Mode(200, 2)); l.remove(g.Mode(200, 2))"));
    EXPECT_EQ("100,300,400", host.Eval("widths(l)"));
    // The copy is independent of l, so reversing it to 400, 300, 100 leaves l alone. The merge
    // puts these three behind l's 100, 300, 400 and empties the copy, as the elements move instead
    // of being duplicated.
    EXPECT_EQ("", host.Run("copy = g.ModesT(l); copy.reverse(); l.merge(copy)"));
    EXPECT_EQ("100,300,400,400,300,100", host.Eval("widths(l)"));
    EXPECT_EQ("0", host.Eval("copy.size()"));
    // The inserted range is the list's own content read backwards, so six elements become twelve.
    EXPECT_EQ("", host.Run("l.insert(l.begin(), l.rbegin(), l.rend())"));
    EXPECT_EQ("12", host.Eval("l.size()"));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

TEST_F(ContainerTest, EmptyEndsAndForeignIteratorsAreReported)
{
    // Seven misuses in one chunk, each giving exactly one report, and the errors are compared in
    // script order. None of them stops the chunk. The last passes an iterator of e to l.
    EXPECT_EQ("", host.Run("e = g.ModesT(); a = e.front(); b = e.back(); e.pop_back(); e.pop_front()\n"
                           "it = e._end(); it.inc(); v = it.value; l.erase(e.begin())"));
    EXPECT_EQ("nil", host.Eval("a"));
    ASSERT_EQ(7u, host.errors.size());
    EXPECT_EQ("front: C++ exception: front of an empty container\n", host.errors[0]);
    EXPECT_EQ("back: C++ exception: back of an empty container\n", host.errors[1]);
    EXPECT_EQ("pop_back: C++ exception: pop_back of an empty container\n", host.errors[2]);
    EXPECT_EQ("pop_front: C++ exception: pop_front of an empty container\n", host.errors[3]);
    EXPECT_EQ("inc: C++ exception: can't step an iterator past the end\n", host.errors[4]);
    // Reading value is a property access, not a method call, so this message has no method name in
    // front, unlike its neighbours.
    EXPECT_EQ("C++ exception: an iterator at the end designates no element\n", host.errors[5]);
    // e is empty, so its begin() is also its end, yet the report names the foreign container: that
    // mismatch is what erase answers to here.
    EXPECT_EQ("erase: C++ exception: the iterator belongs to another container\n", host.errors[6]);
}

TEST_F(ContainerTest, IteratorsKeepTheirContainerAlive)
{
    // No variable holds the list, only its iterator does. Four full collections would free it if
    // the iterator did not keep it alive. The second element is then kept in v and read by a later
    // chunk, when the local iterator is out of scope.
    EXPECT_EQ("",
              host.Run("local it = g.ModesT(2, g.Mode(7, 7)).begin(); for i = 1, 4 do collectgarbage() end\n"
                       "w = it.value.Width; it.inc(); v = it.value"));
    EXPECT_EQ("7", host.Eval("w"));
    EXPECT_EQ("7", host.Eval("v.Height"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ContainerTest, VectorIteratorsSurviveGrowth)
{
    // Pushing 1000 numbers makes the vector reallocate, which would invalidate a raw C++ iterator.
    // The script's iterator still reads 5 at index 0 and then 1, the first number of the loop, at
    // index 1. After clear() index 1 lies beyond the size of 0, so the last read is reported and
    // gives nil.
    EXPECT_EQ("", host.Run("n = g.NumbersT(); n.push_back(5); it = n.begin()\n"
                           "for i = 1, 1000 do n.push_back(i) end\n"
                           "first = it.value; it.inc(); second = it.value; n.clear(); gone = it.value"));
    EXPECT_EQ("5", host.Eval("first"));
    EXPECT_EQ("1", host.Eval("second"));
    EXPECT_EQ("nil", host.Eval("gone"));
    EXPECT_EQ("", host.Run("x = n.at(3)"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("C++ exception: the iterator is beyond the end of its container\n", host.errors[0]);
    // Only the start of this message is compared, not the text of the exception behind it.
    EXPECT_NE(std::string::npos, host.errors[1].find("at: C++ exception: "));
}

TEST_F(ContainerTest, ElementsGoneFromTheirContainerAreReported)
{
    // Each script keeps an element (or an iterator) and then lets the
    // container drop it; the use after that is reported and the script goes on.
    struct Case
    {
        // A chunk that works on the three-element list l and uses something after its container
        // let go of it. Where it reads a value, the result goes to r, which has to end up nil.
        const char* code;
        // The single report expected, compared in full, so the prefix also shows which path
        // noticed the loss: an iterator's method, a property read or write, or a parameter passed
        // to a bound function.
        const char* error;
    } cases[] = {
        {"local it = l.begin(); l.erase(l.begin()); r = it.value",
         "C++ exception: the iterator's element no longer exists in its container\n"},
        {"local it = l.begin(); l.pop_front(); it.inc()",
         "inc: C++ exception: the iterator's element no longer exists in its container\n"},
        {"local f = l.front(); l.pop_front(); r = f.Width",
         "MetaOperatorIndex: error - the object of Width no longer exists in its container.\n"},
        {"local b = l.back(); l.clear(); b.Height = 5",
         "MetaOperatorNewIndex: error - the object of Height no longer exists in its container.\n"},
        // Checked once, an iterator is checked again after any change.
        {"local it = l.begin(); it.inc(); local o = g.ModesT(); o.swap(l); r = it.value",
         "C++ exception: the iterator's element no longer exists in its container\n"},
        {"local it = l.begin(); r = it.value.Width; local o = g.ModesT(); o.merge(l); r = nil; r = it.value",
         "C++ exception: the iterator's element no longer exists in its container\n"},
        {"local it = l._end(); it.dec(); l.resize(1); it.dec()",
         "dec: C++ exception: the iterator's element no longer exists in its container\n"},
        {"local v = l.begin().value; l.remove(v); l.clear(); l.push_back(v)",
         "PM::ExtractParam: error - the object of a g.Mode no longer exists in its container.\n"},
    };
    // In the swap and merge cases the element is not destroyed but moves to o, and the iterator
    // from l is still refused, because the element is no longer in the container it was taken
    // from. In the last case v refers to the very element that remove(v) deletes, so the argument
    // disappears during the call that uses it.
    for (const Case& c : cases)
    {
        host.errors.clear();
        // A new list for each case, since the previous one has emptied, shortened or swapped the
        // old list.
        ASSERT_EQ("", host.Run("l = g.ModesT(); for i = 1, 3 do l.push_back(g.Mode(i * 100, i)) end"));
        // r is cleared first, so that a value left by an earlier case can't be taken for the
        // result of this one.
        EXPECT_EQ("", host.Run(std::string("r = nil; ") + c.code + "; after = true")) << c.code;
        EXPECT_EQ("nil", host.Eval("r")) << c.code;
        EXPECT_EQ("true", host.Eval("after")) << c.code;
        ASSERT_EQ(1u, host.errors.size()) << c.code;
        EXPECT_EQ(c.error, host.errors[0]) << c.code;
    }
    // An element still held stays usable.
    EXPECT_EQ("",
              host.Run("l.push_back(g.Mode(1, 2)); l.push_back(g.Mode(3, 4)); f = l.front(); l.pop_back()"));
    // l is empty after the last case, whose push_back was refused, so the front is Mode(1, 2).
    // Popping the back removes only Mode(3, 4), and the reference to the front remains good.
    EXPECT_EQ("2", host.Eval("f.Height"));
}

namespace
{
struct Cell
{
    int v = 0;
    Cell() = default;
    explicit Cell(int x) : v(x) {}
    bool operator==(const Cell& o) const { return v == o.v; }
};
typedef std::vector<Cell> CellsT;
// Holds a Cell by value, so that a script can keep a reference to a part of a list element rather
// than to the element itself.
struct Box
{
    Cell cell;
    bool operator==(const Box& o) const { return cell == o.cell; }
};
typedef std::list<Box> BoxesT;
typedef std::list<Cell> CellListT;
// Holds a whole list by value, so that a script can reach a container, its iterators and its
// elements inside an element of another container.
struct Shelf
{
    CellListT cells;
    bool operator==(const Shelf& o) const { return cells == o.cells; }
};
typedef std::vector<Shelf> ShelvesT;
typedef std::vector<std::string> NamesT;
} // namespace

TEST(Containers, VectorElementsOutlivingGrowthAreReported)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("g");
        ns.AddClass(Class<Cell>("Cell").Constructor<int>().Member("v", &Cell::v));
        ns.AddNamespace(BindStlVector<CellsT>("CellsT"));
        ns.AddClass(Class<Box>("Box").Constructor<>().Member("cell", &Box::cell));
        ns.AddNamespace(BindStlList<BoxesT>("BoxesT"));
        host.Declare(ns);
    }
    // first comes from at() and v from an iterator, and both refer to the one stored Cell instead
    // of copying it. The read into a happens before pop_back and gives 7; the two reads after it
    // are reported with the same text.
    EXPECT_EQ("", host.Run("c = g.CellsT(); c.push_back(g.Cell(7)); first = c.at(0); v = c.begin().value\n"
                           "a = first.v; c.pop_back(); b = first.v; w = v.v"));
    EXPECT_EQ("7", host.Eval("a"));
    EXPECT_EQ("nil", host.Eval("b"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - the object of v no longer exists in its container.\n",
              host.errors[0]);
    EXPECT_EQ(host.errors[0], host.errors[1]);
    // A part of an element read by reference goes with the element.
    host.errors.clear();
    // inner is a reference into the box, not a copy: the 3 written through it is read back through
    // boxes.back(), which is the same single element as front(). Once clear() destroys the box,
    // its cell is refused as well.
    EXPECT_EQ("", host.Run("boxes = g.BoxesT(); boxes.push_back(g.Box()); inner = boxes.front().cell\n"
                           "inner.v = 3; d = boxes.back().cell.v; boxes.clear(); e = inner.v"));
    EXPECT_EQ("3", host.Eval("d"));
    EXPECT_EQ("nil", host.Eval("e"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - the object of v no longer exists in its container.\n",
              host.errors[0]);
}

TEST(Containers, ContainersInsideElementsGoWithThem)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("g");
        ns.AddClass(Class<Cell>("Cell").Constructor<int>().Member("v", &Cell::v));
        ns.AddNamespace(BindStlList<CellListT>("CellListT"));
        ns.AddClass(Class<Shelf>("Shelf").Constructor<>().Member("cells", &Shelf::cells));
        ns.AddNamespace(BindStlVector<ShelvesT>("ShelvesT"));
        host.Declare(ns);
    }
    // shelves.clear() destroys the shelf and with it the inner list. The script still holds three
    // things that depended on it: c, an element of that list, it, an iterator into it, and inner,
    // the list itself. Each is used once afterwards, and each use is reported while the chunk runs
    // on to its end.
    EXPECT_EQ(
        "",
        host.Run("shelves = g.ShelvesT(); shelves.push_back(g.Shelf()); inner = shelves.front().cells\n"
                 "inner.push_back(g.Cell(4)); it = inner.begin(); c = inner.front(); before = it.value.v\n"
                 "shelves.clear(); a = c.v; b = it.value; n = inner.size(); after = true"));
    EXPECT_EQ("4", host.Eval("before"));
    EXPECT_EQ("true", host.Eval("after"));
    ASSERT_EQ(3u, host.errors.size());
    EXPECT_EQ("MetaOperatorIndex: error - the object of v no longer exists in its container.\n",
              host.errors[0]);
    EXPECT_EQ("MetaOperatorIndex: error - the object of value no longer exists in its container.\n",
              host.errors[1]);
    // size is a method, so the loss is noticed when it is called, and the text differs from that
    // of the two property reads above.
    EXPECT_EQ("GenericClass::LuaMethodCallProxieFunction: error - the object of size no longer exists in its "
              "container.\n",
              host.errors[2]);
}

TEST(Containers, RandomAccessIteratorsCompareAndMove)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("g");
        ns.AddNamespace(BindStlVector<NamesT>("NamesT"));
        host.Declare(ns);
    }
    // With three elements, e stands at position 3 and rb designates 'c'. The iterators are
    // globals, because the expressions below run as separate chunks.
    ASSERT_EQ("", host.Run("n = g.NamesT(); for _, s in ipairs({'a', 'b', 'c'}) do n.push_back(s) end\n"
                           "b, e, rb, re = n.begin(), n._end(), n.rbegin(), n.rend()"));
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"(b + 2).value", "c"}, {"b.value", "a"}, // the left operand stays where it was
        {"(e - 1).value", "c"}, {"(rb + 1).value", "b"}, {"(re - 1).value", "a"}, {"b < e", "true"},
        {"e < b", "false"},     {"b <= b", "true"},      {"b + 3 == e", "true"},  {"rb < re", "true"},
        {"re <= rb", "false"},  {"n.at(1)", "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, host.Eval(c.expression)) << c.expression;
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    // Position 3 is the end and may be reached, as b + 3 == e shows; position 4 may not. A refused
    // step gives nil and a report, not a Lua error.
    EXPECT_EQ("nil", host.Eval("b + 4"));
    EXPECT_EQ("nil", host.Eval("b - 1"));
    // Both vectors have the same type, so the comparison reaches the C++ operator, which has to
    // tell the two containers apart itself.
    EXPECT_EQ("", host.Run("m = g.NamesT(); x = b < m.begin()"));
    ASSERT_EQ(3u, host.errors.size());
    EXPECT_EQ("__add: C++ exception: the iterator would leave its container\n", host.errors[0]);
    EXPECT_EQ("__sub: C++ exception: the iterator would leave its container\n", host.errors[1]);
    EXPECT_EQ("__lt: C++ exception: the iterators belong to different containers\n", host.errors[2]);
}

TEST(Containers, StringsAsContainers)
{
    RecordingHost host;
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("std");
        // The callback extends the class while it is being declared, here with a constructor from
        // text, so that scripts can write std.string('abc'). wstring is bound without one and is
        // only made empty below.
        ns.AddNamespace(BindStlString<std::string>("string", [](ClassDecl<std::string>& cls)
                                                   { cls.Constructor<const char*>(); }));
        ns.AddNamespace(BindStlString<std::wstring>("wstring"));
        ns.AddNamespace(BindStlVector<NamesT>("NamesT"));
        host.Declare(ns);
    }
    ASSERT_EQ("", host.Run("s = std.string('abc'); w = std.wstring()"));
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"__get_type(s.begin())", "std.string.iterator"},
        {"__get_type(w.rbegin())", "std.wstring.reverse_iterator"},
        {"s.size()", "3"},
        {"(s.begin() + 2).value", "c"},
        {"s.rbegin().value", "c"},
        {"s.begin() < s._end()", "true"},
        {"w.begin() == w._end()", "true"},
        {"w.empty()", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, host.Eval(c.expression)) << c.expression;
    // Starting from abc, the write through the iterator gives xbc, erasing index 1 gives xc, and
    // inserting 12 read backwards at the end gives xc21.
    ASSERT_EQ(
        "",
        host.Run("local it = s.begin(); it.value = 'x'; s.erase(s.begin() + 1)\n"
                 "t = std.string('12'); s.insert(s._end(), t.rbegin(), t.rend())\n"
                 "out = ''; local i = s.begin(); while i < s._end() do out = out .. i.value; i.inc() end"));
    EXPECT_EQ("xc21", host.Eval("out"));
    // A vector of strings holds its texts as std.string objects once the class is declared.
    ASSERT_EQ("", host.Run("n = std.NamesT(); n.push_back('one'); n.push_back(std.string('two'))\n"
                           "first = n.front(); kind = __get_type(first); n.clear(); gone = first.size()"));
    EXPECT_EQ("std.string", host.Eval("kind"));
    EXPECT_EQ("nil", host.Eval("gone"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("GenericClass::LuaMethodCallProxieFunction: error - the object of size no longer exists in its "
              "container.\n",
              host.errors[0]);
}

TEST_F(ContainerTest, CountsFromScriptsAreBounded)
{
    // 64 KiB of elements for this state: 5461 modes, 16384 numbers.
    host.SetContainerByteLimit(64 << 10);
    // Each would allocate far beyond any script's memory, or never finish.
    const char* calls[] = {
        "g.ModesT(4000000000)",
        "g.ModesT(4000000000, g.Mode(1, 1))",
        "l.resize(4000000000)",
        "l.resize(4000000000, g.Mode(1, 1))",
        "l.assign(4000000000, g.Mode(1, 1))",
        "l.insert(l.begin(), 4000000000, g.Mode(1, 1))",
        "for i = 1, 40 do l.insert(l._end(), l.begin(), l._end()) end",
        "a = g.ModesT(3000); b = g.ModesT(3000); a.merge(b)",
        "a = g.ModesT(5461); a.push_back(g.Mode(1, 1))",
        "a.push_front(g.Mode(1, 1))",
        "a.insert(a.begin(), g.Mode(1, 1))",
        "g.NumbersT(4000000000)",
        "v = g.NumbersT(); v.reserve(4294967295)",
        "v = g.NumbersT(16384); v.push_back(1)",
    };
    // The order of the calls matters, as they share the script's globals: push_front and insert on
    // a need the list of 5461 elements that the entry before them filled to the limit. Starting
    // from three elements, the doubling loop fits ten times, up to 3072, and the eleventh would
    // make 6144. The merge would make 6000.
    for (const char* call : calls)
    {
        host.errors.clear();
        EXPECT_EQ("", host.Run(call)) << call;
        // The doubling loop goes on past its first refusal: the host reports and carries on.
        ASSERT_GE(host.errors.size(), 1u) << call;
        EXPECT_NE(std::string::npos,
                  host.errors[0].find("C++ exception: a container of a script holds at most "))
            << host.errors[0];
    }
    // errors still holds the reports of the last call, the push onto a full vector of numbers, so
    // the limit is named in ints here.
    EXPECT_NE(std::string::npos, host.errors[0].find("at most 16384 elements")) << host.errors[0];
    host.errors.clear();
    // Reserving exactly 16384 is accepted: the limit itself is allowed, only going beyond it is
    // refused.
    EXPECT_EQ("", host.Run("m = g.ModesT(1000); v = g.NumbersT(); v.reserve(16384)"));
    EXPECT_EQ("1000", host.Eval("m.size()"));
    EXPECT_TRUE(host.errors.empty());
}

namespace
{
// A shared object held by counted pointers, the pointer type without a
// script class of its own.
struct Shared : bw::misc::CRefCountedObj
{
    // Objects constructed and not yet destroyed. It lets the test see when the last counted
    // pointer, in C++ or in Lua, has let go.
    static int alive;
    int tag;
    explicit Shared(int t) : tag(t) { ++alive; }
    ~Shared() override { --alive; }
};
int Shared::alive = 0;
typedef boost::intrusive_ptr<Shared> SharedPtr;
typedef std::vector<SharedPtr> SharedsT;

// A global that outlives the hosts. Scripts get a reference to it through Shareds(), so what they
// push stays here after their state has closed.
SharedsT g_Shareds;
SharedsT& Shareds()
{
    return g_Shareds;
}
SharedPtr FirstShared()
{
    // front() of an empty vector is undefined, so an empty pointer is returned instead.
    return g_Shareds.empty() ? SharedPtr() : g_Shareds.front();
}
} // namespace

// This specialisation has to stand before the test that binds SharedsT, since a template must be
// specialised before its first use.
template <> struct raderero::Lifetime<SharedsT> : raderero::LivesWithTheEngine
{
};

TEST(Containers, CountedPointersWithoutAClassCrossAsTheirObjects)
{
    {
        RecordingHost host;
        {
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("g");
            ns.AddClass(Class<Shared>("Shared").Constructor<int>().Member("tag", &Shared::tag));
            ns.AddNamespace(BindStlVector<SharedsT>("SharedsT"));
            ns.AddFunction(Function("Shareds", &Shareds)).AddFunction(Function("First", &FirstShared));
            host.Declare(ns);
        }
        // Elements go in as objects or nil and come out as the objects themselves.
        EXPECT_EQ("", host.Run("v = g.Shareds(); a = g.Shared(1); v.push_back(a); v.push_back(g.Shared(2))\n"
                               "v.push_back(nil); v.insert(v.begin(), g.Shared(0))\n"
                               "assert(v.size() == 4 and v.at(1).tag == 1 and v.at(3) == nil)\n"
                               "assert(g.First().tag == 0 and v.begin().value.tag == 0)\n"
                               "it = v.begin(); it.inc(); it.inc(); it.value = g.Shared(5)"));
        // The pushes gave 1, 2, nil and the insert put 0 in front. Two steps from begin() lead to
        // index 2, where 5 replaced the object tagged 2.
        ASSERT_EQ(4u, g_Shareds.size());
        EXPECT_EQ(5, g_Shareds[2]->tag);
        EXPECT_EQ(nullptr, g_Shareds[3].get());
        // The container and the script each count: an object either lets go of lives on.
        EXPECT_EQ("", host.Run("held = v.at(2); v.clear(); collectgarbage(); collectgarbage()"));
        EXPECT_EQ(2, Shared::alive); // a and held
        EXPECT_EQ("5", host.Eval("held.tag"));
        // The object tagged 5 goes back into the vector before held is dropped, so it survives on
        // the vector's count alone. The one tagged 1 had only a left and is destroyed.
        EXPECT_EQ("", host.Run("v.push_back(held); held = nil; a = nil; collectgarbage(); collectgarbage()"));
        EXPECT_EQ(1, Shared::alive);
        EXPECT_EQ(1u, g_Shareds.size());
        // The element parameters are named as their object.
        EXPECT_EQ("", host.Run("v.push_back('x')"));
        ASSERT_FALSE(host.errors.empty());
        EXPECT_NE(std::string::npos, host.errors.back().find("push_back(g.Shared*)")) << host.errors.back();
    }
    // The host is gone by now and its references with it, so the vector holds the last one.
    // Emptying it must bring the count to zero.
    g_Shareds.clear();
    EXPECT_EQ(0, Shared::alive);
}
