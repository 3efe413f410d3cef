// Text spans, keep-alive policies and destroy traits of the binding layer.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
// Records the order in which objects go. It outlives each host, so SetUp has to clear what an
// earlier test left.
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
    // Held by pointer, so an item keeps its address when the vector grows and goes only when it is
    // removed or the box ends.
    std::vector<std::unique_ptr<Item>> items;
    void Fill() { items.emplace_back(new Item(7)); }
    void Empty() { items.clear(); }
};
// Compares addresses only and doesn't read the item, so it can be asked about one that is already
// destroyed.
bool BoxHolds(const void* box, const void* item)
{
    for (const std::unique_ptr<Item>& i : static_cast<const Box*>(box)->items)
        if (i.get() == item)
            return true;
    return false;
}
// Hands out the item together with its container and the check for whether it is still in there.
// An empty box gives a null pointer, which scripts see as nil.
Anchored<Item> First(Box& box)
{
    return {box.items.empty() ? nullptr : box.items[0].get(), &BoxHolds, &box};
}
int ValueOf(const Item& item)
{
    return item.value;
}

// A box whose one item is made anew in the same storage: the new item has
// the old one's address.
struct Shelf
{
    std::optional<Item> slot;
    void Renew(int value)
    {
        slot.reset();
        slot.emplace(value);
    }
};
// After Renew this is true for the old item's address as well, since the optional builds the new
// item in its own storage. The address check alone can't tell the two apart.
bool ShelfHolds(const void* shelf, const void* item)
{
    const Shelf& s = *static_cast<const Shelf*>(shelf);
    return s.slot && &*s.slot == item;
}
Anchored<Item> Stored(Shelf& shelf)
{
    return {shelf.slot ? &*shelf.slot : nullptr, &ShelfHolds, &shelf};
}
void Renew(Shelf& shelf, int value)
{
    shelf.Renew(value);
}
// A handle to an item the engine let go of (a freed one).
Item* Dangling()
{
    Item* item = new Item(1);
    delete item;
    return item;
}
// Keeps an item by a checked handle, as an engine object does.
struct Keeper
{
    bw::misc::CLiveRef<Item> kept;
};
// A nil from the script arrives as an empty reference, so Keep(nil) drops what was kept.
void Keep(Keeper& keeper, bw::misc::CLiveRef<Item> item)
{
    keeper.kept = item;
}
bw::misc::CLiveRef<Item> Kept(const Keeper& keeper)
{
    return keeper.kept;
}

// The length comes from the span, so a zero byte inside doesn't end the text, and n is limited by
// it: 'abc' with 99 gives 3 characters.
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
// Has to be declared before SetUp binds Part, the first use that needs these traits. The sink and
// the name are read before the delete.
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
        // KeepAlive(-1, 1) ties the constructor's first argument, the sink, to the new part. Item
        // is bound without a constructor, so scripts can't make one themselves.
        ns.AddClass(Class<Sink>("Sink").Constructor<>().Member("text", &Sink::text))
            .AddClass(Class<Part>("Part").Constructor<Sink&, const char*>(KeepAlive(-1, 1)))
            .AddClass(Class<Item>("Item").Method("Value", &ValueOf))
            .AddClass(Class<Box>("Box")
                          .Constructor<>()
                          .Method("Fill", &Box::Fill)
                          .Method("Empty", &Box::Empty)
                          .Method("First", &First))
            .AddClass(Class<Shelf>("Shelf").Constructor<>().Method("Renew", &Renew).Method("Stored", &Stored))
            .AddClass(Class<Keeper>("Keeper").Constructor<>().Method("Keep", &Keep).Method("Kept", &Kept))
            .AddFunction(Function("Dangling", &Dangling))
            .AddFunction(Function("Take", &Take))
            .AddFunction(Function("WideLength", &WideLength));
        host.Declare(ns);
    }

    RecordingHost host;
};

// What a call on an element that left its container reports.
const char* const ValueGone = "GenericClass::LuaMethodCallProxieFunction: error - the object of Value no "
                              "longer exists in its container.\n";
} // namespace

TEST_F(LifetimeTest, TextSpansCarryTheWholeLuaString)
{
    EXPECT_EQ("3", host.Eval("#t.Take('a\\0b', 3)"));
    EXPECT_EQ("ab", host.Eval("t.Take('abc', 2)"));
    EXPECT_EQ("abc", host.Eval("t.Take('abc', 99)"));
    EXPECT_EQ("", host.Eval("t.Take(nil, 5)"));
    // The bytes 195 and 169 are one character in UTF-8, so three bytes make two wide characters.
    EXPECT_EQ("2", host.Eval("t.WideLength('\\195\\169x')"));
    // A number isn't accepted as text: the call gives nil and the one error, whose listing names
    // the span const char*.
    EXPECT_EQ("nil", host.Eval("t.Take(5, 1)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("t.Take(const char*, unsigned)\n"));
}

TEST_F(LifetimeTest, TheNewObjectKeepsItsArgumentAlive)
{
    // The script keeps no variable for the sink, so without the keep-alive these collections could
    // destroy it before the part.
    EXPECT_EQ("", host.Run("p = t.Part(t.Sink(), 'x')\ncollectgarbage()\ncollectgarbage()"));
    EXPECT_TRUE(g_Events.empty());
    // Several passes, as Lua frees an object with a finalizer in a later cycle than the one that
    // runs it, and the sink has to wait for the part.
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
    // The failed second call doesn't stop the script: w becomes nil and one error is recorded.
    // Asking an empty box for its first item adds none.
    EXPECT_EQ("", host.Run("b = t.Box()\nb.Fill()\ni = b.First()\nv = i.Value()\nb.Empty()\nw = i.Value()"));
    EXPECT_EQ("7", host.Eval("v"));
    EXPECT_EQ("nil", host.Eval("w"));
    EXPECT_EQ("nil", host.Eval("t.Box().First()"));
    EXPECT_EQ(std::vector<std::string>{ValueGone}, host.errors);
}

TEST_F(LifetimeTest, AnElementIsKnownByItsIdentityNotItsAddress)
{
    EXPECT_EQ("", host.Run("s = t.Shelf()\ns.Renew(7)\ni = s.Stored()\nv = i.Value()\ns.Renew(8)\n"
                           "w = i.Value()\nn = s.Stored().Value()"));
    EXPECT_EQ("7", host.Eval("v"));
    EXPECT_EQ("nil", host.Eval("w")); // the new item lies where the old one lay
    EXPECT_EQ("8", host.Eval("n"));
    EXPECT_EQ(std::vector<std::string>{ValueGone}, host.errors);
}

TEST_F(LifetimeTest, AGoneObjectThatACallHandsOutIsReportedNotHandedOn)
{
    EXPECT_EQ("", host.Run("g = t.Dangling()"));
    EXPECT_EQ("nil", host.Eval("g"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("CreateCustomLuaVariable<ByPtr>: error - the t.Item handed out no longer exists.\n",
              host.errors[0]);
}

TEST_F(LifetimeTest, AKeptHandleGivesItsObjectWhileItLivesAndNilAfter)
{
    // The second item lies at the first one's address, yet Kept gives nil and not the new item.
    // Unlike a method call on a lost object, this records no error.
    EXPECT_EQ("", host.Run("s = t.Shelf()\ns.Renew(4)\nk = t.Keeper()\nk.Keep(s.Stored())\n"
                           "a = k.Kept().Value()\ns.Renew(5)\nb = k.Kept()\nk.Keep(nil)\nc = k.Kept()"));
    EXPECT_EQ("4", host.Eval("a"));
    EXPECT_EQ("nil", host.Eval("b"));
    EXPECT_EQ("nil", host.Eval("c"));
    EXPECT_TRUE(host.errors.empty());
    // Named as the object's pointer.
    EXPECT_EQ("", host.Run("t.Keeper().Keep(1)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("Keep(t.Item*)\n")) << host.errors[0];
}

TEST_F(LifetimeTest, AViewOfAnObjectChecksWhatTheObjectChecks)
{
    // Casting a view that lost its object gives nil quietly; the one error comes from calling
    // Value through the first view.
    EXPECT_EQ("",
              host.Run("s = t.Shelf()\ns.Renew(7)\nview = __cast(s.Stored(), 't.Item')\nv = view.Value()\n"
                       "s.Renew(8)\nw = view.Value()\nagain = __cast(view, 't.Item')"));
    EXPECT_EQ("7", host.Eval("v"));
    EXPECT_EQ("nil", host.Eval("w"));
    EXPECT_EQ("nil", host.Eval("again")); // a view of a view that lost its object
    EXPECT_EQ(std::vector<std::string>{ValueGone}, host.errors);
}
