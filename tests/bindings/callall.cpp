#include "tests/bindings/callall.h"

#include "script/host.h"
#include "script/lua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace bwtest
{
namespace
{
const char* const KindNames[] = {"function", "constructor", "method", "operator"};

// callables(): the host's list as a table of rows.
int PushCallables(lua_State* L)
{
    raderero::CHost* host = raderero::CHost::FromState(L);
    const std::vector<raderero::CHost::Callable> all = host->ListCallables();
    lua_createtable(L, static_cast<int>(all.size()), 0);
    int row = 0;
    for (const raderero::CHost::Callable& c : all)
    {
        lua_createtable(L, 0, 6);
        lua_pushstring(L, KindNames[c.kind]);
        lua_setfield(L, -2, "kind");
        lua_pushstring(L, c.owner.c_str());
        lua_setfield(L, -2, "owner");
        lua_pushstring(L, c.name.c_str());
        lua_setfield(L, -2, "name");
        lua_pushinteger(L, c.parameters);
        lua_setfield(L, -2, "parameters");
        lua_pushstring(L, c.parameterTexts.c_str());
        lua_setfield(L, -2, "texts");
        lua_pushboolean(L, c.isConst);
        lua_setfield(L, -2, "const");
        lua_rawseti(L, -2, ++row);
    }
    return 1;
}

double Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string ReadSuite()
{
    const char* source = std::getenv("BW_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/bindings/data/callall.lua");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Run(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds, CallAllCounts& counts)
{
    lua_State* L = lua.GetState();
    lua_register(L, "callables", &PushCallables);
    const std::string suite = ReadSuite();
    ASSERT_FALSE(suite.empty());
    ASSERT_EQ(0, luaL_loadbuffer(L, suite.data(), suite.size(), "callall.lua"));
    lua_setglobal(L, "callall");
    ASSERT_TRUE(lua.Run("calls = 0\nsuite = coroutine.create(callall)\n"
                        "skip = (function() " +
                        skip + " end)()\nseeds = (function() " + seeds + " end)()\nrows = callables()"));
    // Each resume is a call of the host's: it takes its memory reserve anew.
    ASSERT_TRUE(lua.Run("function resume()\n"
                        "  local ok, a, b, c = coroutine.resume(suite, rows, skip, seeds)\n"
                        "  assert(ok, a)\n"
                        "  if coroutine.status(suite) == 'dead' then calls, objects, short = a, b, c end\n"
                        "end"));
    for (int resumes = 0; resumes < 100000 && Global(L, "calls") == 0; ++resumes)
        ASSERT_TRUE(lua.Run("resume()"));
    counts.calls = Global(L, "calls");
    counts.objects = Global(L, "objects");
    counts.outOfMemory = Global(L, "short");
    ASSERT_TRUE(lua.Run("suite, rows, seeds, skip, callall = nil\ncollectgarbage(); collectgarbage()"));
}
} // namespace

CallAllCounts RunCallAll(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds)
{
    CallAllCounts counts;
    Run(lua, skip, seeds, counts);
    return counts;
}
} // namespace bwtest
