/*
 * Binds a small counter class and a free function into the namespace test, then drives them from
 * Lua. Results come back as text, so the test compares strings, and it ends by checking that no
 * call reported an error.
 */
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
struct Counter
{
    static int alive;
    int value = 0;
    Counter() { ++alive; }
    explicit Counter(int v) : value(v) { ++alive; }
    Counter(const Counter& other) : value(other.value) { ++alive; }
    ~Counter() { --alive; }
    int Get() const { return value; }
    void Set(int v) { value = v; }
    int Add(int d) { return value += d; }
};
int Counter::alive = 0;

int Twice(int x)
{
    return 2 * x;
}

void Bind(CHost& host)
{
    Registration scope(host);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("test");
    ns.AddClass(Class<Counter>("Counter")
                    .Constructor<>()
                    .Constructor<int>()
                    .Method("Get", &Counter::Get)
                    .Method("Set", &Counter::Set)
                    .Method("Add", &Counter::Add)
                    .Member("value", &Counter::value)
                    .Property("Value", &Counter::Get, &Counter::Set)
                    .Constant("Limit", 10));
    ns.AddFunction(Function("Twice", &Twice));
    host.Declare(ns);
}
} // namespace

TEST(Binding, FreeFunctionConstructorMethodMember)
{
    RecordingHost host;
    Bind(host);
    EXPECT_EQ("8", host.Eval("test.Twice(4)"));
    EXPECT_EQ("5", host.Eval("test.Counter(5).Get()"));
    // One object is changed by three routes: Add turns 1 into 3, the member assignment makes it 13
    // and the property, through Get and Set, 26.
    EXPECT_EQ("", host.Run("c = test.Counter(1); c.Add(2); c.value = c.value + 10; c.Value = c.Value * 2"));
    EXPECT_EQ("26", host.Eval("c.Get()"));
    EXPECT_EQ("10", host.Eval("test.Counter.Limit"));
    // The streamed message is evaluated only when the check fails, so errors[0] is not read from
    // an empty list.
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}
