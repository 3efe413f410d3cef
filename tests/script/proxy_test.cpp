// newproxy's proxies: the metatable a script sees works as before, and their
// finalizer runs protected.
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <string>

using scripttest::RecordingHost;

namespace
{
class ProxyTest : public ::testing::Test
{
protected:
    RecordingHost host;
};

TEST_F(ProxyTest, ProxiesAndTheirMetatablesBehaveAsBefore)
{
    ASSERT_EQ("", host.Run("p = newproxy(true); m = getmetatable(p)\n"
                           "m.__index = function(_, k) return k .. '!' end\n"
                           "m.__len = function() return 7 end\n"
                           "m.__tostring = function() return 'a proxy' end\n"
                           "m.__call = function(self, a) return self == p and a * 2 end"));
    const struct
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"type(p)", "userdata"},
        {"getmetatable(newproxy()) == nil", "true"},
        {"getmetatable(newproxy(false)) == nil", "true"},
        {"p.name", "name!"},
        {"#p", "7"},
        {"p", "a proxy"},
        {"p(21)", "42"},
        {"getmetatable(newproxy(p)) == m", "true"},
        {"getmetatable(newproxy(true)) ~= m", "true"},
        {"m.__metatable", "nil"},
        {"m.__gc", "nil"},
        {"select(2, pcall(newproxy, {}))", "bad argument #1 to '?' (boolean or proxy expected)"},
        {"select(2, pcall(newproxy, newproxy()))", "bad argument #1 to '?' (boolean or proxy expected)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, host.Eval(c.expression)) << c.expression;
    EXPECT_EQ("", host.Run("m.__metatable = 'locked'"));
    EXPECT_EQ("locked", host.Eval("getmetatable(p)"));
    EXPECT_EQ("", host.Run("m.__metatable = nil"));
    EXPECT_EQ("true", host.Eval("getmetatable(p) == m"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ProxyTest, AFinalizerRunsOnceWithItsProxy)
{
    ASSERT_EQ("", host.Run("runs = 0\n"
                           "local function finalize(u) runs = runs + 1; kind = type(u) end\n"
                           "for i = 1, 3 do last = newproxy(true); getmetatable(last).__gc = finalize end\n"
                           "shared = newproxy(last); last = nil\n"
                           "collectgarbage(); collectgarbage()"));
    EXPECT_EQ("3", host.Eval("runs"));
    EXPECT_EQ("userdata", host.Eval("kind"));
    EXPECT_EQ("true", host.Eval("getmetatable(shared).__gc ~= nil"));
    ASSERT_EQ("",
              host.Run("getmetatable(shared).__gc = nil; shared = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ("3", host.Eval("runs"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ProxyTest, AFinalizerErrorIsReportedAndDropped)
{
    ASSERT_EQ("",
              host.Run("getmetatable(newproxy(true)).__gc = function() error('in a finalizer') end\n"
                       "local p = newproxy(true); getmetatable(p).__gc = function() error({}) end; p = nil\n"
                       "collectgarbage(); after = 'ran on'"));
    EXPECT_EQ("ran on", host.Eval("after"));
    ASSERT_EQ(2u, host.errors.size());
    std::string all = host.errors[0] + "|" + host.errors[1];
    EXPECT_NE(std::string::npos, all.find(":1: in a finalizer")) << all;
    EXPECT_NE(std::string::npos, all.find("(error object is a table value)")) << all;
}
} // namespace
