// Declaring into a state what it holds already: the state keeps its own
// classes and functions and nothing new (no declaration object, no Lua
// memory); what is new or changed is declared, and names a script took away
// come back.
#include "script/scriptpool.h"
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
struct Base
{
    int base = 5;
    virtual ~Base() = default;
    int GetBase() const { return base; }
};
struct Thing : Base
{
    int value = 0;
    explicit Thing(int v = 0) : value(v) {}
    int Get() const { return value; }
    int Plus(int n) const { return value + n; }
};

int Twice(int n)
{
    return 2 * n;
}
int Join(int a, int b)
{
    return 10 * a + b;
}
Thing* Make(int v)
{
    return new Thing(v);
}
} // namespace

template <> struct raderero::Lifetime<Thing> : raderero::LivesWithTheEngine
{
};

namespace
{
int g_Level = 1;

// An API as the engine's registrations make one: classes with a base,
// constructors, methods, members and constants; overloads, a policy, nested
// namespaces and a constant whose value the engine may change.
void DeclareApi(CHost& host)
{
    Registration scope(host);
    NamespaceDeclaration& api = NamespaceDeclaration::Create("api");
    api.AddClass(Class<Base>("Base").Method("GetBase", &Base::GetBase).Constant("Kind", 1))
        .AddClass(Class<Thing>("Thing")
                      .Base<Base>()
                      .Constructor<int>()
                      .Method("Get", &Thing::Get)
                      .Member("value", &Thing::value))
        .AddFunction(Function("Twice", &Twice))
        .AddFunction(Function("Make", &Make, Adopt(-1)))
        .AddConstant(Constant("level", g_Level))
        .AddNamespace(NamespaceDeclaration::Create("inner").AddFunction(Function("Twice", &Twice)));
    host.Declare(api);
}

size_t CollectedArenaBytes(RecordingHost& host)
{
    host.Run("collectgarbage() collectgarbage()");
    return ScriptPool().UsedBytes();
}

// The level the constant showed, put back.
class RedeclarationTest : public ::testing::Test
{
protected:
    void TearDown() override { g_Level = 1; }
    RecordingHost host;
};
} // namespace

TEST_F(RedeclarationTest, TheSameApiDeclaredAgainKeepsNothingNew)
{
    DeclareApi(host);
    ASSERT_EQ("", host.Run("twice, thing = api.Twice, api.Thing(3)\n"
                           "meta, inner = getmetatable(thing), api.inner.Twice"));
    const size_t declarations = host.GetDeclarationCount();
    const i::GenericClass* const thing = host.FindGenericClassByType(KeyOf<Thing>());
    const size_t arena = CollectedArenaBytes(host);

    for (int round = 0; round < 50; ++round)
        DeclareApi(host);

    EXPECT_EQ(declarations, host.GetDeclarationCount());
    EXPECT_EQ(thing, host.FindGenericClassByType(KeyOf<Thing>()));
    EXPECT_EQ(thing, host.FindGenericClassByName("api.Thing"));
    EXPECT_EQ("true", host.Eval("api.Twice == twice and api.inner.Twice == inner and "
                                "getmetatable(api.Thing(4)) == meta"));
    EXPECT_LE(CollectedArenaBytes(host), arena);
    // All of it works as before: constructor, method, base method, member,
    // class constant, the adopting function.
    EXPECT_EQ("7 5 4 1 9 8", host.Eval("api.Thing(7).Get() .. ' ' .. api.Thing(1).GetBase() .. ' ' .. "
                                       "api.Thing(4).value .. ' ' .. api.Thing.Kind .. ' ' .. "
                                       "api.Make(9).Get() .. ' ' .. api.Twice(4)"));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

// What a state does not hold in that form is declared: a class of the same
// name with another method, a new overload, a constant's new value.
TEST_F(RedeclarationTest, WhatIsNewOrChangedIsDeclared)
{
    DeclareApi(host);
    const i::GenericClass* const first = host.FindGenericClassByType(KeyOf<Thing>());
    ASSERT_EQ("", host.Run("old = api.Thing(2)"));
    g_Level = 3;
    {
        Registration scope(host);
        NamespaceDeclaration& api = NamespaceDeclaration::Create("api");
        api.AddClass(Class<Thing>("Thing")
                         .Base<Base>()
                         .Constructor<int>()
                         .Method("Get", &Thing::Get)
                         .Method("Plus", &Thing::Plus)
                         .Member("value", &Thing::value))
            .AddFunction(Function("Twice", &Join))
            .AddConstant(Constant("level", g_Level));
        host.Declare(api);
    }
    EXPECT_NE(first, host.FindGenericClassByType(KeyOf<Thing>()));
    EXPECT_EQ("12 2 8 23 3", host.Eval("api.Thing(10).Plus(2) .. ' ' .. old.Get() .. ' ' .. api.Twice(4) .. "
                                       "' ' .. api.Twice(2, 3) .. ' ' .. api.level"));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

// A name a script took away comes back with the state's own declaration.
TEST_F(RedeclarationTest, NamesAScriptRemovedComeBack)
{
    struct Case
    {
        const char* removal;
        const char* check;
    };
    const Case cases[] = {
        {"api.Twice = nil", "api.Twice(21)"},
        {"api.inner = nil", "api.inner.Twice(21)"},
        {"api.Thing = nil", "api.Thing(42).Get()"},
        {"api = nil", "api.Thing(20).Get() + api.inner.Twice(11)"},
    };
    DeclareApi(host);
    const size_t declarations = host.GetDeclarationCount();
    for (const Case& c : cases)
    {
        ASSERT_EQ("", host.Run(c.removal));
        DeclareApi(host);
        EXPECT_EQ("42", host.Eval(c.check)) << c.removal;
    }
    EXPECT_EQ(declarations, host.GetDeclarationCount());
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}
