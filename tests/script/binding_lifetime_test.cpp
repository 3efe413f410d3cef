// Text spans, keep-alive policies and destroy traits of the binding layer.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
std::vector<std::string> g_Events;

struct Sink
{
    ~Sink() { g_Events.push_back("sink gone"); }
    std::string text;
};

// A part that writes into its sink when it goes: the sink must still be there.
struct Part
{
    Part(Sink& s, const char* n) : sink(&s), name(n) {}
    Sink* sink;
    std::string name;
};

// A box that owns its items and may drop them while scripts hold them.
struct Item : bw::misc::CLiveObject
{
    explicit Item(int v) : value(v) {}
    int value;
};
struct Box
{
    std::vector<std::unique_ptr<Item>> items;
    void Fill() { items.emplace_back(new Item(7)); }
    void Empty() { items.clear(); }
};
bool BoxHolds(const void* box, const void* item)
{
    for (const std::unique_ptr<Item>& i : static_cast<const Box*>(box)->items)
        if (i.get() == item)
            return true;
    return false;
}
Anchored<Item> First(Box& box)
{
    return {box.items.empty() ? nullptr : box.items[0].get(), &BoxHolds, &box};
}
int ValueOf(const Item& item)
{
    return item.value;
}

std::string Take(TextSpan<char> text, unsigned n)
{
    return std::string(text.data, std::min<size_t>(n, text.length));
}
size_t WideLength(TextSpan<wchar_t> text)
{
    return text.length;
}
} // namespace

namespace raderero
{
template <> struct DestroyTraits<Part>
{
    static void Destroy(Part* part)
    {
        part->sink->text += part->name;
        g_Events.push_back("part gone");
        delete part;
    }
};
} // namespace raderero

namespace
{
class LifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddClass(Class<Sink>("Sink").Constructor<>().Member("text", &Sink::text))
            .AddClass(Class<Part>("Part").Constructor<Sink&, const char*>(KeepAlive(-1, 1)))
            .AddClass(Class<Item>("Item").Method("Value", &ValueOf))
            .AddClass(Class<Box>("Box")
                          .Constructor<>()
                          .Method("Fill", &Box::Fill)
                          .Method("Empty", &Box::Empty)
                          .Method("First", &First))
            .AddFunction(Function("Take", &Take))
            .AddFunction(Function("WideLength", &WideLength));
        host.Declare(ns);
    }

    RecordingHost host;
};
} // namespace

TEST_F(LifetimeTest, TextSpansCarryTheWholeLuaString)
{
    EXPECT_EQ("3", host.Eval("#t.Take('a\\0b', 3)"));
    EXPECT_EQ("ab", host.Eval("t.Take('abc', 2)"));
    EXPECT_EQ("abc", host.Eval("t.Take('abc', 99)"));
    EXPECT_EQ("", host.Eval("t.Take(nil, 5)"));
    EXPECT_EQ("2", host.Eval("t.WideLength('\\195\\169x')"));
    EXPECT_EQ("nil", host.Eval("t.Take(5, 1)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("t.Take(const char*, unsigned)\n"));
}

TEST_F(LifetimeTest, TheNewObjectKeepsItsArgumentAlive)
{
    EXPECT_EQ("", host.Run("p = t.Part(t.Sink(), 'x')\ncollectgarbage()\ncollectgarbage()"));
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ("", host.Run("p = nil\ncollectgarbage()\ncollectgarbage()\ncollectgarbage()"));
    ASSERT_EQ(2u, g_Events.size());
    EXPECT_EQ("part gone", g_Events[0]); // destroyed through its traits, while its sink lived
    EXPECT_EQ("sink gone", g_Events[1]);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(LifetimeTest, DestroyTraitsRunForOwnedObjectsOnly)
{
    EXPECT_EQ("", host.Run("s = t.Sink()\np = t.Part(s, 'ab')\np = nil\ncollectgarbage()\ncollectgarbage()"));
    EXPECT_EQ("ab", host.Eval("s.text"));
}

TEST_F(LifetimeTest, AnchoredObjectsThatTheirOwnerDroppedAreReported)
{
    EXPECT_EQ("", host.Run("b = t.Box()\nb.Fill()\ni = b.First()\nv = i.Value()\nb.Empty()\nw = i.Value()"));
    EXPECT_EQ("7", host.Eval("v"));
    EXPECT_EQ("nil", host.Eval("w"));
    EXPECT_EQ("nil", host.Eval("t.Box().First()"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ(
        "GenericClass::LuaMethodCallProxieFunction: error - the object of Value no longer exists in its "
        "container.\n",
        host.errors[0]);
}
