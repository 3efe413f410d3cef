// Standard containers through the container adapter.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
struct Mode
{
    unsigned Width = 0;
    unsigned Height = 0;
    bool Bpp32 = false;
    Mode() = default;
    Mode(unsigned w, unsigned h) : Width(w), Height(h), Bpp32(true) {}
    bool operator==(const Mode& o) const { return Width == o.Width && Height == o.Height && Bpp32 == o.Bpp32; }
};
typedef std::list<Mode> ModesT;
typedef std::vector<int> NumbersT;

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
        EXPECT_EQ("", host.Run("function widths(list)\n"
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
    EXPECT_EQ("", host.Run("out = {}; local it = l.rbegin()\n"
                           "while not (it == l.rend()) do out[#out + 1] = it.value.Width; it.inc() end"));
    EXPECT_EQ("300,200,100", host.Eval("table.concat(out, ',')"));
    EXPECT_EQ("3", host.Eval("l.size()"));
    EXPECT_EQ("g.ModesT.iterator", host.Eval("__get_type(l.begin())"));
    // __const marks the object itself const from here on.
    EXPECT_EQ("g.ModesT.const_iterator", host.Eval("__get_type(__const(l).begin())"));
    EXPECT_EQ("g.ModesT.const_reverse_iterator", host.Eval("__get_type(l.rbegin())"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ContainerTest, IteratorsWriteThroughExceptConstOnes)
{
    EXPECT_EQ("", host.Run("l.begin().value = g.Mode(640, 480); local c = __const(l).begin(); c.value = g.Mode(1, 1)"));
    EXPECT_EQ("640,200,300", host.Eval("widths(l)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n", host.errors[0]);
}

TEST_F(ContainerTest, EraseInsertAndRemove)
{
    EXPECT_EQ("", host.Run("one = g.ModesT(); one.push_back(g.Mode(1, 1)); it = one.erase(one.begin())"));
    EXPECT_EQ("true", host.Eval("it == one._end()"));
    EXPECT_EQ("true", host.Eval("one.empty()"));
    EXPECT_EQ("", host.Run("added = l.insert(l._end(), g.Mode(400, 4))"));
    EXPECT_EQ("400", host.Eval("added.value.Width"));
    EXPECT_EQ("100,200,300,400", host.Eval("widths(l)"));
    EXPECT_EQ("", host.Run("l.push_front(g.Mode(200, 2)); l.remove(g.Mode(200, 2))"));
    EXPECT_EQ("100,300,400", host.Eval("widths(l)"));
    EXPECT_EQ("", host.Run("copy = g.ModesT(l); copy.reverse(); l.merge(copy)"));
    EXPECT_EQ("100,300,400,400,300,100", host.Eval("widths(l)"));
    EXPECT_EQ("0", host.Eval("copy.size()"));
    EXPECT_EQ("", host.Run("l.insert(l.begin(), l.rbegin(), l.rend())"));
    EXPECT_EQ("12", host.Eval("l.size()"));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

TEST_F(ContainerTest, EmptyEndsAndForeignIteratorsAreReported)
{
    EXPECT_EQ("", host.Run("e = g.ModesT(); a = e.front(); b = e.back(); e.pop_back(); e.pop_front()\n"
                           "it = e._end(); it.inc(); v = it.value; l.erase(e.begin())"));
    EXPECT_EQ("nil", host.Eval("a"));
    ASSERT_EQ(7u, host.errors.size());
    EXPECT_EQ("front: C++ exception: front of an empty container\n", host.errors[0]);
    EXPECT_EQ("back: C++ exception: back of an empty container\n", host.errors[1]);
    EXPECT_EQ("pop_back: C++ exception: pop_back of an empty container\n", host.errors[2]);
    EXPECT_EQ("pop_front: C++ exception: pop_front of an empty container\n", host.errors[3]);
    EXPECT_EQ("inc: C++ exception: can't step an iterator past the end\n", host.errors[4]);
    EXPECT_EQ("C++ exception: an iterator at the end designates no element\n", host.errors[5]);
    EXPECT_EQ("erase: C++ exception: the iterator belongs to another container\n", host.errors[6]);
}

TEST_F(ContainerTest, IteratorsKeepTheirContainerAlive)
{
    EXPECT_EQ("", host.Run("local it = g.ModesT(2, g.Mode(7, 7)).begin(); for i = 1, 4 do collectgarbage() end\n"
                           "w = it.value.Width; it.inc(); v = it.value"));
    EXPECT_EQ("7", host.Eval("w"));
    EXPECT_EQ("7", host.Eval("v.Height"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ContainerTest, VectorIteratorsSurviveGrowth)
{
    EXPECT_EQ("", host.Run("n = g.NumbersT(); n.push_back(5); it = n.begin()\n"
                           "for i = 1, 1000 do n.push_back(i) end\n"
                           "first = it.value; it.inc(); second = it.value; n.clear(); gone = it.value"));
    EXPECT_EQ("5", host.Eval("first"));
    EXPECT_EQ("1", host.Eval("second"));
    EXPECT_EQ("nil", host.Eval("gone"));
    EXPECT_EQ("", host.Run("x = n.at(3)"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("C++ exception: the iterator is beyond the end of its container\n", host.errors[0]);
    EXPECT_NE(std::string::npos, host.errors[1].find("at: C++ exception: "));
}
