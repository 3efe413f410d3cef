// Who deletes what: objects Lua owns, objects the engine keeps, adoption,
// reference-counted objects, temporaries and values that depend on an owner.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
struct Tracked
{
    static int alive;
    static int destroyed;
    int value;
    Tracked(int v = 0) : value(v) { ++alive; } // converts implicitly from a number
    Tracked(const Tracked& other) : value(other.value) { ++alive; }
    ~Tracked()
    {
        --alive;
        ++destroyed;
    }
    int Get() const { return value; }
};
int Tracked::alive = 0;
int Tracked::destroyed = 0;

struct Token
{
    static int alive;
    int value;
    explicit Token(int v) : value(v) { ++alive; }
    ~Token() { --alive; }
};
int Token::alive = 0;

struct Point
{
    int x = 0, y = 0;
};
struct Line
{
    static int alive;
    Point start, end;
    Line() { ++alive; }
    Line(const Line& other) : start(other.start), end(other.end) { ++alive; }
    ~Line() { --alive; }
    Point& End() { return end; }
};
int Line::alive = 0;

// Reference counted like the engine's shared objects: an 8-bit count, the
// last release deletes.
struct Counted
{
    static int alive;
    unsigned char refs = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    int Refs() const { return refs; }
};
int Counted::alive = 0;
} // namespace

namespace raderero
{
// The test's engine objects outlive the state; a line's end is a member.
template <> struct Lifetime<Tracked> : LivesWithTheEngine
{
};
template <> struct Lifetime<Point> : PartOfItsOwner
{
};
template <> struct RefCountTraits<Counted>
{
    static constexpr bool Counted = true;
    static void AddRef(::Counted* p) { ++p->refs; }
    static void Release(::Counted* p)
    {
        if (--p->refs == 0)
            delete p;
    }
    static unsigned Count(const ::Counted* p) { return p->refs; }
    static constexpr unsigned Limit = 255;
};
} // namespace raderero

namespace
{
// One of the engine's own shared objects.
struct Widget : bw::misc::CRefCountedObj
{
    static int alive;
    Widget() { ++alive; }
    ~Widget() override { --alive; }
};
int Widget::alive = 0;
boost::intrusive_ptr<Widget> g_Widget;
Widget* CurrentWidget()
{
    return g_Widget.get();
}
struct Gadget : Widget
{
};
typedef boost::intrusive_ptr<Widget> WidgetPtr;
typedef boost::intrusive_ptr<Gadget> GadgetPtr;
WidgetPtr CurrentWidgetPtr()
{
    return g_Widget;
}
// Raises a Lua error from inside the call, as a finalizer's error or a
// memory error met there would.
lua_State* g_RaisingState = nullptr;
int RaiseInside(const Tracked& t)
{
    lua_pushstring(g_RaisingState, "raised inside");
    lua_error(g_RaisingState);
    return t.Get();
}
// A collection inside the call, as an allocation there may step into.
std::string CollectInside(const std::string& text, const Tracked& t)
{
    lua_gc(g_RaisingState, LUA_GCCOLLECT, 0);
    return text + std::to_string(t.Get());
}
std::string Echo(const std::string& text)
{
    return text + text;
}
std::wstring EchoWide(const std::wstring& text)
{
    return text + text;
}
void KeepWidget(const WidgetPtr& widget)
{
    g_Widget = widget;
}

Tracked g_Engine(42);
std::vector<std::unique_ptr<Tracked>> g_Kept;
Counted* g_Shared = nullptr;
Counted* g_Held = nullptr;

Tracked* EngineObject()
{
    return &g_Engine;
}
Tracked* MakeTracked(int v)
{
    return new Tracked(v);
}
void Keep(Tracked* t)
{
    g_Kept.emplace_back(t);
}
Tracked CopyOf(int v)
{
    return Tracked(v);
}
int ValueOf(const Tracked& t)
{
    return t.Get();
}
int Mutate(Tracked& t)
{
    return ++t.value;
}
int TokenValue(const Token& t)
{
    return t.value;
}
void KeepConst(const Tracked* t)
{
    g_Kept.emplace_back(const_cast<Tracked*>(t));
}
int KeepSecond(const Tracked& a, Tracked* b)
{
    g_Kept.emplace_back(b);
    return a.Get();
}
Counted* SharedObject()
{
    return g_Shared;
}
void HoldCounted(Counted* c)
{
    ++c->refs;
    g_Held = c;
}
int ReadNested(const Tracked& t, const Tracked& u)
{
    return t.Get() * 100 + u.Get();
}

class OwnershipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tracked::alive = 1; // g_Engine
        Tracked::destroyed = 0;
        Token::alive = 0;
        Declare(host);
    }

    // The table "t" of the test's classes and functions.
    static void Declare(RecordingHost& host)
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddClass(Class<Tracked>("Tracked").Constructor<int>().Method("Get", &Tracked::Get));
        ns.AddClass(Class<Token>("Token").ExplicitConstructor<int>());
        ns.AddClass(Class<Point>("Point").Member("x", &Point::x).Member("y", &Point::y));
        ns.AddClass(
            Class<Line>("Line").Constructor<>().Member("start", &Line::start).Method("End", &Line::End));
        ns.AddClass(Class<Counted>("Counted").Constructor<>().Property("Refs", &Counted::Refs));
        ns.AddClass(Class<Widget>("Widget").Constructor<>().Property("Refs", &Widget::GetRefCount));
        ns.AddClass(Class<WidgetPtr>("WidgetPtr").Constructor<Widget*>(Adopt(1)).Holds<Widget>());
        ns.AddClass(Class<Gadget>("Gadget").Base<Widget>().Constructor<>());
        ns.AddClass(Class<GadgetPtr>("GadgetPtr").Constructor<Gadget*>(Adopt(1)).Holds<Gadget>());
        ns.AddFunction(Function("EngineObject", &EngineObject))
            .AddFunction(Function("MakeTracked", &MakeTracked, Adopt(-1)))
            .AddFunction(Function("Keep", &Keep, Adopt(1)))
            .AddFunction(Function("CopyOf", &CopyOf))
            .AddFunction(Function("ValueOf", &ValueOf))
            .AddFunction(Function("Mutate", &Mutate))
            .AddFunction(Function("TokenValue", &TokenValue))
            .AddFunction(Function("KeepConst", &KeepConst, Adopt(1)))
            .AddFunction(Function("KeepSecond", &KeepSecond, Adopt(2)))
            .AddFunction(Function("SharedObject", &SharedObject))
            .AddFunction(Function("HoldCounted", &HoldCounted))
            .AddFunction(Function("ReadNested", &ReadNested))
            .AddFunction(Function("CurrentWidget", &CurrentWidget))
            .AddFunction(Function("CurrentWidgetPtr", &CurrentWidgetPtr))
            .AddFunction(Function("Echo", &Echo))
            .AddFunction(Function("RaiseInside", &RaiseInside))
            .AddFunction(Function("CollectInside", &CollectInside))
            .AddFunction(Function("EchoWide", &EchoWide))
            .AddFunction(Function("KeepWidget", &KeepWidget));
        host.Declare(ns);
    }

    void TearDown() override { g_Kept.clear(); }

    // A value kept alive by a collected dependent goes a few cycles later
    // (Lua 5.1's weak-keyed tables hold their values strongly until then).
    void Collect() { EXPECT_EQ("", host.Run("for i = 1, 4 do collectgarbage() end")); }

    RecordingHost host;
};
} // namespace

TEST_F(OwnershipTest, ObjectsMadeByScriptsAreFreedOnce)
{
    EXPECT_EQ("", host.Run("local a = t.Tracked(1); local b = t.Tracked(2); c = t.Tracked(3)"));
    Collect();
    EXPECT_EQ(2, Tracked::alive); // g_Engine and c
    EXPECT_EQ(2, Tracked::destroyed);
    EXPECT_EQ("", host.Run("c = nil"));
    Collect();
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ(3, Tracked::destroyed);
}

TEST_F(OwnershipTest, EngineObjectsAreNeverFreedByTheCollector)
{
    EXPECT_EQ("42", host.Eval("t.EngineObject().Get()"));
    EXPECT_EQ("t.Tracked", host.Eval("__get_typeex(t.EngineObject())"));
    Collect();
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ(0, Tracked::destroyed);
}

TEST_F(OwnershipTest, AdoptionMovesOwnership)
{
    // -1: the new object returned by pointer belongs to Lua.
    EXPECT_EQ("t.Tracked owned", host.Eval("__get_typeex(t.MakeTracked(5))"));
    Collect();
    EXPECT_EQ(1, Tracked::alive);
    // 1: the engine takes the script's object over.
    EXPECT_EQ("", host.Run("local k = t.Tracked(6); t.Keep(k); kept = __get_typeex(k)"));
    EXPECT_EQ("t.Tracked", host.Eval("kept"));
    Collect();
    ASSERT_EQ(1u, g_Kept.size());
    EXPECT_EQ(6, g_Kept[0]->value);
    EXPECT_EQ(2, Tracked::alive);
}

TEST_F(OwnershipTest, TheEnginesOwnObjectsAreNeverTakenOverTwice)
{
    EXPECT_EQ("", host.Run("t.Keep(t.EngineObject())"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("AdoptPolicy: can't take over argument 1: the t.Tracked is not the script's own.\n",
              host.errors[0]);
    EXPECT_TRUE(g_Kept.empty());
    // A script's own object and nil still pass.
    EXPECT_EQ("", host.Run("t.Keep(t.Tracked(4)); t.Keep(nil)"));
    EXPECT_EQ(1u, host.errors.size());
    ASSERT_EQ(2u, g_Kept.size());
    EXPECT_EQ(4, g_Kept[0]->value);
    EXPECT_EQ(nullptr, g_Kept[1].get());
    // What the engine took over is no longer reached through the script's handle.
    EXPECT_EQ("", host.Run("local k = t.Tracked(5); t.Keep(k); k.Get()"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_EQ("GenericClass::LuaMethodCallProxieFunction: error - the object of Get is null.\n",
              host.errors[1]);
    EXPECT_EQ(5, g_Kept[2]->value);
}

TEST_F(OwnershipTest, ValuesReturnedByValueAreOwnedCopies)
{
    EXPECT_EQ("t.Tracked owned", host.Eval("__get_typeex(t.CopyOf(3))"));
    Collect();
    EXPECT_EQ(1, Tracked::alive);
}

TEST_F(OwnershipTest, ImplicitTemporariesLiveForTheCallOnly)
{
    EXPECT_EQ("7", host.Eval("t.ValueOf(7)"));
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ(1, Tracked::destroyed);
    EXPECT_EQ("304", host.Eval("t.ReadNested(3, 4)"));
    EXPECT_EQ(1, Tracked::alive);
    // A non-const reference never receives a temporary: the change would be lost.
    EXPECT_EQ("nil", host.Eval("t.Mutate(7)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call t.Mutate, candidates are:\n"
              "t.Mutate(t.Tracked&)\n"
              "Parameters are:\n"
              "* number\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
    EXPECT_EQ("8", host.Eval("t.Mutate(t.Tracked(7))"));
    // An explicit constructor converts nothing.
    EXPECT_EQ("nil", host.Eval("t.TokenValue(3)"));
    EXPECT_EQ(0, Token::alive);
}

TEST_F(OwnershipTest, AdoptionActsOnTheArgumentItNames)
{
    // A temporary built for the adopted argument is the engine's now.
    EXPECT_EQ("", host.Run("t.KeepConst(5)"));
    ASSERT_EQ(1u, g_Kept.size());
    EXPECT_EQ(5, g_Kept[0]->value);
    EXPECT_EQ(0, Tracked::destroyed);
    // Argument 2 is disowned although argument 1 was converted implicitly.
    EXPECT_EQ("", host.Run("local b = t.Tracked(8); r = t.KeepSecond(3, b); owned = __get_typeex(b)"));
    EXPECT_EQ("3", host.Eval("r"));
    EXPECT_EQ("t.Tracked", host.Eval("owned"));
    Collect();
    ASSERT_EQ(2u, g_Kept.size());
    EXPECT_EQ(8, g_Kept[1]->value);
    EXPECT_EQ(1, Tracked::destroyed); // the temporary of argument 1
    EXPECT_EQ(3, Tracked::alive);
}

TEST_F(OwnershipTest, MemberReferencesKeepTheirOwnerAlive)
{
    EXPECT_EQ("", host.Run("p = t.Line().start; q = t.Line().End(); collectgarbage(); collectgarbage()"));
    EXPECT_EQ(2, Line::alive);
    EXPECT_EQ("", host.Run("p.x = 5; q.y = 6"));
    EXPECT_EQ("11", host.Eval("p.x + q.y"));
    EXPECT_EQ("", host.Run("p, q = nil, nil"));
    Collect();
    EXPECT_EQ(0, Line::alive);
}

TEST_F(OwnershipTest, CountedObjectsAreHeldWhileScriptsHoldThem)
{
    Counted::alive = 0;
    g_Shared = new Counted;
    g_Shared->refs = 1; // the engine's reference
    EXPECT_EQ("", host.Run("s = t.SharedObject()"));
    EXPECT_EQ(2, g_Shared->refs);
    // The engine drops its reference: the script's keeps the object alive.
    --g_Shared->refs;
    EXPECT_EQ("1", host.Eval("s.Refs"));
    EXPECT_EQ("", host.Run("s = nil"));
    Collect();
    EXPECT_EQ(0, Counted::alive);
}

TEST_F(OwnershipTest, ScriptOwnedCountedObjectsDieWithTheirLastReference)
{
    Counted::alive = 0;
    EXPECT_EQ("", host.Run("local c = t.Counted(); t.HoldCounted(c); r = c.Refs"));
    EXPECT_EQ("2", host.Eval("r"));
    Collect();
    // Owned by Lua, but the engine still counts it: not deleted.
    ASSERT_EQ(1, Counted::alive);
    EXPECT_EQ(1, g_Held->refs);
    --g_Held->refs;
    delete g_Held;
}

TEST_F(OwnershipTest, AFullCountIsRefused)
{
    Counted::alive = 0;
    g_Shared = new Counted;
    g_Shared->refs = 255;
    EXPECT_EQ("nil", host.Eval("t.SharedObject()"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("CreateCustomLuaVariable<ByPtr>: error - the reference count of a t.Counted is full.\n",
              host.errors[0]);
    EXPECT_EQ(255, g_Shared->refs);
    delete g_Shared;
}

TEST_F(OwnershipTest, CountedObjectsThatNobodyCountsYetAreHeldToo)
{
    // Count 0: the engine may free it at any time unless the script holds it.
    Counted::alive = 0;
    g_Shared = new Counted;
    EXPECT_EQ("", host.Run("s = t.SharedObject(); r = s.Refs"));
    EXPECT_EQ("1", host.Eval("r"));
    EXPECT_EQ(1, g_Shared->refs);
    // The script's reference is the last one: letting go deletes the object.
    EXPECT_EQ("", host.Run("s = nil"));
    Collect();
    EXPECT_EQ(0, Counted::alive);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(OwnershipTest, EngineSharedObjectsAreHeldToo)
{
    g_Widget = new Widget;
    EXPECT_EQ("", host.Run("w = t.CurrentWidget(); made = t.Widget()"));
    EXPECT_EQ(2u, g_Widget->GetRefCount());
    EXPECT_EQ("1", host.Eval("made.Refs"));
    g_Widget.reset(); // the engine lets go: the script's reference remains
    EXPECT_EQ(2, Widget::alive);
    EXPECT_EQ("", host.Run("w, made = nil, nil"));
    Collect();
    EXPECT_EQ(0, Widget::alive);
}

TEST_F(OwnershipTest, AHolderGivenForItsObjectKeepsItself)
{
    // The holder parameter is built from another holder: the object is
    // adopted through the new holder, the script's holder stays the script's.
    EXPECT_EQ("", host.Run("local h = t.GadgetPtr(t.Gadget()); t.KeepWidget(h); kept = __get_typeex(h)"));
    EXPECT_EQ("t.GadgetPtr owned", host.Eval("kept"));
    Collect();
    ASSERT_TRUE(g_Widget);
    EXPECT_EQ(1u, g_Widget->GetRefCount());
    g_Widget.reset();
    EXPECT_EQ(0, Widget::alive);
}

namespace
{
void SpendBudget(lua_State* L, lua_Debug*)
{
    luaL_error(L, "instruction budget spent");
}
} // namespace

TEST_F(OwnershipTest, ResultsPilingUpInALoopNeverFillTheCount)
{
    // With the collector stopped, each result holds its reference until the
    // count comes near its limit: a collection then lets go of those that
    // nothing reaches, and no call fills the count for good.
    const char* const loops[] = {
        "collectgarbage('stop'); for i = 1, 1000 do t.CurrentWidgetPtr() end",
        "collectgarbage('stop'); for i = 1, 1000 do t.CurrentWidget() end",
        "collectgarbage('stop'); local r = {}; for i = 1, 1000 do r[i % 10] = t.CurrentWidgetPtr() end",
    };
    for (const char* loop : loops)
    {
        SCOPED_TRACE(loop);
        g_Widget = new Widget;
        EXPECT_EQ("", host.Run(loop));
        EXPECT_TRUE(host.errors.empty());
        EXPECT_FALSE(g_Widget->IsSaturated());
        g_Widget.reset();
        Collect();
        EXPECT_EQ(0, Widget::alive);
    }
}

TEST_F(OwnershipTest, AnEndlessLoopCutByAHookLeavesNoReferenceBehind)
{
    g_Widget = new Widget;
    EXPECT_EQ("", host.Run("collectgarbage('stop')"));
    lua_sethook(host.GetState(), &SpendBudget, LUA_MASKCOUNT, 100000);
    EXPECT_NE(std::string::npos, host.Run("while true do w = t.CurrentWidgetPtr() end").find("budget spent"));
    EXPECT_NE(std::string::npos, host.Run("while true do t.CurrentWidget() end").find("budget spent"));
    lua_sethook(host.GetState(), nullptr, 0, 0);
    EXPECT_EQ("", host.Run("w = nil"));
    EXPECT_FALSE(g_Widget->IsSaturated());
    g_Widget.reset();
    Collect();
    EXPECT_EQ(0, Widget::alive);
}

TEST_F(OwnershipTest, AHolderOfAFullCountIsRefused)
{
    g_Widget = new Widget;
    // With g_Widget and the copy that the function returns: 255 holders.
    std::vector<WidgetPtr> engine(253, g_Widget);
    EXPECT_EQ("nil", host.Eval("t.CurrentWidgetPtr()"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("CreateCustomLuaVariable<ByVal>: error - the reference count of a t.Widget is full.\n",
              host.errors[0]);
    EXPECT_FALSE(g_Widget->IsSaturated());
    engine.clear();
    g_Widget.reset();
    EXPECT_EQ(0, Widget::alive);
}

TEST_F(OwnershipTest, AMemoryErrorAnywhereInACallLeavesNothingBehind)
{
    // A fresh state each round fills the arena, then finds a little more
    // room than in the round before, so that the memory runs out at every
    // point of the calls in turn. What a call had made by then (results,
    // argument texts, temporaries, the look-up tables of a class) goes with
    // the error, which is the script's. The room is made through the C API:
    // a chunk would not load in a full arena.
    g_Widget = new Widget;
    bool completed = false;
    for (int room = 0; room < 2000 && !completed; ++room)
    {
        SCOPED_TRACE(room);
        {
            RecordingHost full;
            Declare(full);
            ASSERT_EQ("", full.Run("calls = loadstring([[\n"
                                   "  local h = t.CurrentWidgetPtr(); local w = t.CurrentWidget()\n"
                                   "  local e = t.Echo('a text long enough to live on the heap')\n"
                                   "  local v = t.EchoWide('a wide text long enough to live on the heap')\n"
                                   "  local n = t.ValueOf(7); local c = t.CopyOf(3); local l = t.Line()\n"
                                   "  local p = l.start; p.x = 4]])\n"
                                   "local count = 0\n"
                                   "local function fillWith(size)\n"
                                   "  while true do\n"
                                   "    count = count + 1\n"
                                   "    fill = {next = fill, text = string.rep('x', size) .. count}\n"
                                   "  end\n"
                                   "end\n"
                                   "for _, size in ipairs({1048576, 4000, 1, 1}) do pcall(fillWith, size); "
                                   "collectgarbage() end\n"
                                   "pcall(fillWith, 1)"));
            lua_State* L = full.GetState();
            lua_getglobal(L, "fill");
            for (int k = 0; k < room; ++k)
                lua_getfield(L, -1, "next");
            lua_setglobal(L, "fill");
            lua_settop(L, 0);
            full.CollectGarbage(L);
            lua_getglobal(L, "calls");
            const int status = full.Call(0, 0);
            const std::string error = status != 0 && lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
            completed = status == 0;
            EXPECT_TRUE(completed || error == "not enough memory") << error;
            EXPECT_TRUE(full.errors.empty());
        }
        EXPECT_EQ(1u, g_Widget->GetRefCount());
        EXPECT_EQ(1, Tracked::alive); // g_Engine
        EXPECT_EQ(0, Line::alive);
    }
    EXPECT_TRUE(completed);
    g_Widget.reset();
    EXPECT_EQ(0, Widget::alive);
}

TEST_F(OwnershipTest, AnErrorThatJumpsOutOfACallTakesItsTemporariesWithIt)
{
    g_RaisingState = host.GetState();
    // The Tracked made from 5 for the call is a temporary of the call.
    EXPECT_NE(std::string::npos, host.Run("t.RaiseInside(5)").find("raised inside"));
    EXPECT_EQ(1, Tracked::alive); // g_Engine
    EXPECT_EQ("", host.Run("x = t.ValueOf(8)"));
    EXPECT_EQ("8", host.Eval("x"));
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(OwnershipTest, AFinalizerThatRaisesInsideACallLeavesTheCallWhole)
{
    // The proxies' finalizers run during the collection inside the call;
    // their errors are reported, and the call ends as if nothing happened.
    g_RaisingState = host.GetState();
    ASSERT_EQ("", host.Run("for i = 1, 20 do\n"
                           "  getmetatable(newproxy(true)).__gc = function() error('in a finalizer') end\n"
                           "end\n"
                           "r = t.CollectInside('a text long enough to live on the heap ', 5)"));
    EXPECT_EQ("a text long enough to live on the heap 5", host.Eval("r"));
    EXPECT_EQ(1, Tracked::alive); // g_Engine
    ASSERT_EQ(20u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find(":2: in a finalizer")) << host.errors[0];
}

TEST_F(OwnershipTest, FinalizersThatRaiseWhileCallsAllocateLeaveNothingBehind)
{
    // The collector steps inside the calls as their results pile up.
    g_Widget = new Widget;
    ASSERT_EQ(
        "",
        host.Run("for k = 1, 50 do\n"
                 "  for i = 1, 20 do\n"
                 "    getmetatable(newproxy(true)).__gc = function() error('in a finalizer') end\n"
                 "  end\n"
                 "  for j = 1, 40 do\n"
                 "    local h, e = t.CurrentWidgetPtr(), t.Echo('a text long enough to live on the heap')\n"
                 "    local n, c = t.ValueOf(7), t.CopyOf(3)\n"
                 "  end\n"
                 "end\n"
                 "collectgarbage(); collectgarbage(); done = true"));
    EXPECT_EQ("true", host.Eval("done"));
    EXPECT_EQ(1000u, host.errors.size());
    EXPECT_EQ(1u, g_Widget->GetRefCount());
    EXPECT_EQ(1, Tracked::alive); // g_Engine
    g_Widget.reset();
    EXPECT_EQ(0, Widget::alive);
}
