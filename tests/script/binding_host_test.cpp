// The host: declaration tables, dotted paths, calls from the engine into
// Lua, the host stack and the raising host's error road.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
// The int constructor is also how a plain number becomes an Item argument: bw.TakeItem(4) builds a
// temporary Item(4) and returns 4.
struct Item
{
    int value = 0;
    explicit Item(int v = 0) : value(v) {}
};
struct Inner
{
};

RecordingHost* g_Host = nullptr;
int g_Deepest = 0;

// Script -> engine -> script, as deep as the script asks.
void Recurse(int depth)
{
    // Noted before the nested call, so the last level reached still counts when the one below it
    // is refused.
    g_Deepest = depth > g_Deepest ? depth : g_Deepest;
    g_Host->CallLuaFunction("again", depth + 1);
}

int Three(const Inner&)
{
    return 3;
}

int TakeItem(const Item& item)
{
    return item.value;
}

void Declare(CHost& host)
{
    Registration scope(host);
    NamespaceDeclaration& n = NamespaceDeclaration::Create("n");
    n.AddClass(Class<Item>("A").Constructor<int>().Constant("K", 7).Member("value", &Item::value));
    // This namespace has the same name as the class above, so both must end in one table, and B
    // becomes reachable as bw.n.A.B beside the constant K.
    n.AddNamespace(NamespaceDeclaration::Create("A").AddClass(Class<Inner>("B")));
    NamespaceDeclaration& outer = NamespaceDeclaration::Create("bw");
    outer.AddNamespace(n);
    outer.AddFunction(Function("Recurse", &Recurse)).AddFunction(Function("TakeItem", &TakeItem));
    host.Declare(outer);
}
} // namespace

// The engine's item of a test outlives the state.
template <> struct raderero::Lifetime<Item> : raderero::LivesWithTheEngine
{
};

TEST(Host, NamespacesAndClassesShareTables)
{
    RecordingHost host;
    Declare(host);
    EXPECT_EQ("bw.n.A", host.Eval("bw.n.A.__RADERERO_LUANAMESPACEDESCRIPTIONTAG"));
    EXPECT_EQ("7", host.Eval("bw.n.A.K"));
    EXPECT_EQ("function", host.Eval("type(getmetatable(bw.n.A).__call)"));
    EXPECT_EQ("bw.n.A.B", host.Eval("bw.n.A.B.__RADERERO_LUANAMESPACEDESCRIPTIONTAG"));
    // B is declared without a constructor, so its metatable exists but has no call entry, unlike
    // that of A.
    EXPECT_EQ("nil", host.Eval("getmetatable(bw.n.A.B).__call"));
    EXPECT_EQ("3", host.Eval("bw.n.A(3).value"));
    ASSERT_NE(nullptr, host.FindGenericClassByName("bw.n.A.B"));
    EXPECT_EQ(host.FindGenericClassByName("bw.n.A"), host.FindGenericClassByType(KeyOf<Item>()));
    EXPECT_TRUE(host.errors.empty());
}

TEST(Host, DottedPathsResolveThroughTablesAndObjects)
{
    RecordingHost host;
    Declare(host);
    lua_State* L = host.GetState();
    // A light userdata has no fields by default, so light.x tests a walk that meets a value it
    // can't index. Which address it holds doesn't matter.
    lua_pushlightuserdata(L, &host);
    lua_setglobal(L, "light");
    EXPECT_EQ("", host.Run("num = 5; str = 'x'; tab = {inner = {leaf = 1}}; obj = bw.n.A(2)"));
    int top = lua_gettop(L);
    // Plain Lua with its string library would find str.len through the metatable of strings, but a
    // path is expected to stop at a string. Members of a bound object do count.
    struct Case
    {
        const char* path;
        bool defined;
    } cases[] = {
        {"tab.inner.leaf", true}, {"tab.inner.none", false}, {"light.x", false}, {"num.x", false},
        {"str.len", false},       {"obj.value", true},       {"bw.n.A.K", true}, {"nothing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.defined, host.IsLuaNameDefined(c.path)) << c.path;
    EXPECT_EQ(top, lua_gettop(L));
    // A hit leaves exactly one value on the stack and a miss leaves none, so the height stays at
    // top + 1. The second path breaks off midway, at the absent key 1.
    EXPECT_TRUE(PushLuaValueByPath(L, "tab.inner"));
    EXPECT_EQ(top + 1, lua_gettop(L));
    EXPECT_FALSE(PushLuaValueByPath(L, "tab.1.x"));
    EXPECT_EQ(top + 1, lua_gettop(L));
}

TEST(Host, CallingIntoLua)
{
    RecordingHost host;
    Declare(host);
    // The line breaks matter: fails stands on the sixth line, which its error message quotes. The
    // %s and %d must come through unchanged, not be taken as a format.
    EXPECT_EQ("", host.Run("function yes() return true end\n"
                           "function two() return 2 end\n"
                           "function half() return 0.5 end\n"
                           "function text(a, b) return a .. b end\n"
                           "function object(o) return o.value end\n"
                           "function fails() error('broken %s %d') end\n"
                           "function failsWithTable() error({}) end\n"
                           "function notBool() return {} end\n"
                           "calls = 0; function count() calls = calls + 1 end"));
    lua_State* L = host.GetState();
    int top = lua_gettop(L);
    EXPECT_TRUE(host.CallLuaFunction<bool>("yes"));
    // Numbers turn into bool as if cut to an integer first: 2 gives true, while 0.5 becomes 0 and
    // so false. Neither counts as an error.
    EXPECT_TRUE(host.CallLuaFunction<bool>("two"));
    EXPECT_FALSE(host.CallLuaFunction<bool>("half"));
    EXPECT_EQ("ab", host.CallLuaFunction<std::string>("text", "a", std::string("b")));
    Item item(17);
    EXPECT_EQ(17, host.CallLuaFunction<int>("object", &item));
    EXPECT_TRUE(host.errors.empty());

    host.CallLuaFunction("count");
    // From here four calls fail, each adding one error in call order and giving false where a bool
    // is asked for.
    host.CallLuaFunction("missing.count");
    EXPECT_FALSE(host.CallLuaFunction<bool>("fails"));
    EXPECT_FALSE(host.CallLuaFunction<bool>("failsWithTable"));
    EXPECT_FALSE(host.CallLuaFunction<bool>("notBool"));
    EXPECT_EQ("1", host.Eval("calls"));
    EXPECT_EQ(top, lua_gettop(L));
    ASSERT_EQ(4u, host.errors.size());
    EXPECT_EQ("CallLuaFunction: error - can't find function missing.count.", host.errors[0]);
    EXPECT_EQ("[string \"function yes() return true end...\"]:6: broken %s %d", host.errors[1]);
    EXPECT_EQ("(error object is a table value)", host.errors[2]);
    EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.", host.errors[3]);
}

TEST(Host, IntResultsAreNumbersTruncatedOrBooleans)
{
    RecordingHost host;
    lua_State* L = host.GetState();
    int top = lua_gettop(L);
    // 2^32 - 1 still fits 32 unsigned bits and comes out as the same bits, -1, while 2^32 is one
    // too large. The string '5' is refused although Lua could convert it. A failure also gives 0,
    // so only the recorded errors tell it from false.
    struct Case
    {
        const char* value;
        int result;
    } cases[] = {{"3.9", 3}, {"-2.7", -2}, {"true", 1}, {"false", 0}, {"2^32 - 1", -1}, {"'5'", 0},
                 {"{}", 0},  {"nil", 0},   {"0/0", 0},  {"1/0", 0},   {"-1e30", 0},     {"2^32", 0}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, luaL_dostring(L, (std::string("return ") + c.value).c_str()));
        EXPECT_EQ(c.result, host.PopIntResult()) << c.value;
        EXPECT_EQ(top, lua_gettop(L)) << c.value;
    }
    // Not numbers, and numbers with no integer.
    ASSERT_EQ(7u, host.errors.size());
    for (const std::string& error : host.errors)
        EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.", error);
}

TEST(Host, DeepRecursionIsStoppedAtTheHostStack)
{
    RecordingHost host;
    Declare(host);
    g_Host = &host;
    g_Deepest = 0;
    EXPECT_EQ("", host.Run("function again(depth) bw.Recurse(depth) end"));
    // Depth starts at 1, so it equals the number of nested levels: with 32 places, Recurse(32)
    // runs and Recurse(33) does not.
    host.CallLuaFunction("again", 1);
    // Each level of script -> engine -> script puts the host on the stack once.
    EXPECT_EQ(CHost::HostStackSize, g_Deepest);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ("CHost::PushHost: error - more than 32 nested hosts.\n", host.errors[0]);
    // -1 means an empty host stack, so the levels that were pushed have been popped again despite
    // the error.
    EXPECT_EQ(-1, CHost::GetHostDepth());
}

TEST(Host, TheRaisingHostRaisesAfterTheCall)
{
    // A plain CHost raises binding errors as Lua errors, where RecordingHost collects them in
    // errors. That is why the script uses pcall, which needs the standard libraries opened first.
    CHost host;
    luaL_openlibs(host.GetState());
    Declare(host);
    lua_State* L = host.GetState();
    ASSERT_EQ(0, luaL_loadstring(L, "local ok, message = pcall(bw.TakeItem, {}) return message"));
    ASSERT_EQ(0, lua_pcall(L, 0, 1, 0));
    EXPECT_STREQ("Can't match function to call bw.TakeItem, candidates are:\n"
                 "bw.TakeItem(const bw.n.A&)\n"
                 "Parameters are:\n"
                 "* table\n"
                 "Caused by: no one can be used.\n",
                 lua_tostring(L, -1));
    lua_pop(L, 1);
    // The temporary of a call that then fails is gone too.
    ASSERT_EQ(0, luaL_loadstring(L, "return bw.TakeItem(4)"));
    ASSERT_EQ(0, lua_pcall(L, 0, 1, 0));
    EXPECT_EQ(4, lua_tointeger(L, -1));
    EXPECT_EQ(0u, host.GetTemporaryCount());
}

TEST(Host, TemporariesAreDestroyedNewestFirst)
{
    RecordingHost host;
    std::vector<int> order;
    // The callback captures nothing and gets only the value's address, so it reaches the vector
    // through this static.
    static std::vector<int>* log;
    log = &order;
    static int values[3] = {1, 2, 3};
    for (int& v : values)
        host.AddTemporary(&v, [](void* p) { log->push_back(*static_cast<int*>(p)); });
    // The argument is how many temporaries to keep: 3 of 3 destroys none, 1 destroys the values 3
    // and 2, and 0 destroys the rest.
    host.DestroyTemporaries(3);
    EXPECT_TRUE(order.empty());
    host.DestroyTemporaries(1);
    EXPECT_EQ((std::vector<int>{3, 2}), order);
    host.DestroyTemporaries(0);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), order);
}

TEST(Host, ListingsStopAtFortyNineCandidates)
{
    RecordingHost host;
    {
        Registration scope(host);
        ClassDecl<Item> item("Many");
        // Sixty equal constructors make Many(1) ambiguous and give more candidates than the 49
        // lines a listing holds.
        for (int k = 0; k < 60; ++k)
            item.Constructor<int>();
        host.Declare(NamespaceDeclaration::Create("").AddClass(item));
    }
    EXPECT_EQ("", host.Run("x = Many(1)"));
    ASSERT_EQ(1u, host.errors.size());
    const std::string& text = host.errors[0];
    size_t lines = 0;
    for (size_t at = text.find("Many(int)\n"); at != std::string::npos; at = text.find("Many(int)\n", at + 1))
        ++lines;
    EXPECT_EQ(49u, lines);
    EXPECT_NE(std::string::npos, text.find("Caused by: ambiguity."));
}

// Binding a state twice (or an overload twice in one class) leaves the first
// declaration in place: nothing becomes ambiguous.
TEST(Host, ASecondDeclarationOfAnOverloadLeavesTheFirst)
{
    RecordingHost host;
    for (int round = 0; round < 2; ++round)
    {
        Registration scope(host);
        Declare(host);
        host.Declare(NamespaceDeclaration::Create("twice").AddClass(
            Class<Inner>("Inner").Constructor<>().Method("Three", &Three).Method("Three", &Three)));
    }
    EXPECT_EQ("7", host.Eval("bw.TakeItem(bw.n.A(7))"));
    EXPECT_EQ("3", host.Eval("twice.Inner().Three()"));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ("", host.Run("bw.TakeItem('x')"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call bw.TakeItem, candidates are:\nbw.TakeItem(const bw.n.A&)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              host.errors[0]);
}

TEST(Host, DestroyListenersHearOnceBeforeTheStateCloses)
{
    static int heard;
    static bool stateOpen;
    heard = 0;
    stateOpen = false;
    {
        RecordingHost host;
        host.AddDestroyListener(
            [](CHost* h, void*)
            {
                ++heard;
                stateOpen = h->GetState() != nullptr;
            },
            nullptr);
        // Held in a variable so that adding and removing pass the same callback and data. Were it
        // still registered, heard would end at 2.
        auto ignored = [](CHost*, void*) { ++heard; };
        host.AddDestroyListener(ignored, &heard);
        host.RemoveDestroyListener(ignored, &heard);
    }
    EXPECT_EQ(1, heard);
    EXPECT_TRUE(stateOpen);
}
