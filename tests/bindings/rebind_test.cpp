// The engine's API bound again into a state that has it: the level state
// gets bw.lua.BindBW once and qe at every level start, and the process does
// not grow with them.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"
#include "script/lua.h"
#include "script/scriptpool.h"
#include "tests/bindings/boundlua.h"

#include <gtest/gtest.h>

#include <malloc.h>

// The sanitizer's count of the heap's bytes in use (absent without one).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace
{
size_t HeapBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

class RebindTest : public ::testing::Test, public bwtest::BoundLua
{
protected:
    RebindTest() { bw::bindings::BindQE(lua); }

    // The heap and the script arena in use, after a full collection.
    size_t ProcessBytes()
    {
        EXPECT_TRUE(RunLua("collectgarbage() collectgarbage()"));
        return HeapBytes() + raderero::ScriptPool().UsedBytes();
    }
};

TEST_F(RebindTest, BindingTheApiAgainSixtyTimesAddsUnderTwoMegabytes)
{
    ASSERT_TRUE(RunLua("level = qe.CLevel() api = bw.lua.BindBW meta = getmetatable(level)"));
    const size_t declarations = lua.GetDeclarationCount();
    const size_t before = ProcessBytes();
    ASSERT_TRUE(RunLua("for round = 1, 60 do bw.lua.BindBW(bw.lua.CLua.GetLua('main')) end"));
    for (int round = 0; round < 60; ++round)
        bw::bindings::BindQE(lua);
    const size_t after = ProcessBytes();
    EXPECT_LT(after, before + (size_t(2) << 20)) << after - before << " bytes more";
    EXPECT_EQ(declarations, lua.GetDeclarationCount());
    // The scripts see the very API they had.
    EXPECT_TRUE(RunLua("assert(bw.lua.BindBW == api and getmetatable(qe.CLevel()) == meta and "
                       "getmetatable(level) == meta)"));
}
} // namespace
