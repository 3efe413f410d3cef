// The snapshot the script fuzz harnesses restore their state from between
// inputs: what one input changes, the next does not see.
#include "tests/fuzz/luasnapshot.h"
#include "tests/script/scripttest.h"

#include <gtest/gtest.h>

#include <string>

TEST(LuaSnapshot, WhatAnInputChangesIsUndoneForTheNext)
{
    scripttest::RecordingHost host;
    EXPECT_EQ("", host.Run("t = {a = 1, sub = {b = 2}}\n"
                           "setmetatable(t.sub, {__index = function() return 5 end})\n"
                           "weak = setmetatable({}, {__mode = 'k'})"));
    bwfuzz::LuaSnapshot snapshot;
    ASSERT_TRUE(snapshot.Take(host.GetState()));
    EXPECT_EQ("", host.Run("x = 1; t.a = nil; t.sub.b = 3; t.sub.c = 4; setmetatable(t.sub, nil)\n"
                           "string.rep = nil; getmetatable('').__index = nil; table = nil\n"
                           "weak[t] = true; collectgarbage('stop'); setfenv(0, {})"));
    snapshot.Restore(host.GetState());
    const char* const checks[] = {
        "assert(x == nil)",
        "assert(t.a == 1 and t.sub.b == 2)",
        "assert(rawget(t.sub, 'c') == nil and t.sub.c == 5, 'the metatable is back')",
        "assert(string.rep('a', 2) == 'aa' and ('x'):upper() == 'X')",
        "assert(table.concat({1, 2}) == '12')",
        "assert(next(weak) == t, 'weak tables are left to their owner')",
    };
    for (const char* check : checks)
        EXPECT_EQ("", host.Run(check)) << check;
}

TEST(LuaSnapshot, TheCollectorRunsAgainAfterAnInputStoppedIt)
{
    scripttest::RecordingHost host;
    bwfuzz::LuaSnapshot snapshot;
    ASSERT_TRUE(snapshot.Take(host.GetState()));
    EXPECT_EQ("", host.Run("collectgarbage('stop'); junk = {}; for i = 1, 1000 do junk[i] = {} end"));
    snapshot.Restore(host.GetState());
    const std::string before = host.Eval("collectgarbage('count')");
    EXPECT_EQ("", host.Run("for i = 1, 20000 do local t = {} end"));
    EXPECT_LT(std::stod(host.Eval("collectgarbage('count')")), std::stod(before) + 200);
}
