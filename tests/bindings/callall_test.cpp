// Every function, constructor, method and operator of the script API, as
// the state's registrations list them, called by a Lua suite with nil, each
// wrong type and extreme numbers in every argument position, on live
// objects and on objects whose owner let them go, with collections between
// calls: the script goes on through all of it, and the sanitizers of the
// debug build see nothing undefined.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"
#include "core/messagebox.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// Counts the reports instead of showing and logging each.
class CountingLua : public bw::lua::CLua
{
public:
    CountingLua() : CLua("main", false) {}
    void ReportError(const char* format, ...) override
    {
        ++reports;
        va_list args;
        va_start(args, format);
        char text[256];
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        if (std::strstr(text, "not enough memory"))
            ++memoryErrors;
    }
    unsigned reports = 0;
    unsigned memoryErrors = 0;
};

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

// What the suite must not call here: a modal loop waits for a window that
// nobody closes; states that the suite would make by the thousand (each with
// the whole API bound) leave no script memory to the calls under test.
const char* const Skipped =
    "return function(row)\n"
    "  return row.name == 'DoModal' or row.owner == 'bw.lua.CLua' or row.name == 'qe.StartLevel'\n"
    "end\n";
} // namespace

TEST(CallAll, EveryCallableTakesEveryKindOfArgument)
{
    bwtest::TempDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    bw::diag::message::CMessageBoxRecorder boxes;
    {
        bw::bindings::InstallScriptApi();
        CountingLua lua;
        bw::lua::CLua::BindBW(lua);
        bw::bindings::BindQE(lua);
        lua_State* L = lua.GetState();
        lua_register(L, "callables", &PushCallables);
        const std::string suite = ReadSuite();
        ASSERT_FALSE(suite.empty());
        ASSERT_EQ(0, luaL_loadbuffer(L, suite.data(), suite.size(), "callall.lua"));
        lua_setglobal(L, "callall");
        ASSERT_TRUE(lua.Run(std::string("bw.diag.message.Supress(true)\n"
                                        "suite = coroutine.create(callall)\n"
                                        "skip = (function() ") +
                            Skipped + " end)()\nrows = callables()"));
        // Each resume is a call of the host's: it takes its memory reserve anew.
        ASSERT_TRUE(
            lua.Run("function resume()\n"
                    "  local ok, a, b, c = coroutine.resume(suite, rows, skip)\n"
                    "  assert(ok, a)\n"
                    "  if coroutine.status(suite) == 'dead' then calls, objects, short = a, b, c end\n"
                    "end"));
        for (int resumes = 0; resumes < 100000 && Global(L, "calls") == 0; ++resumes)
            ASSERT_TRUE(lua.Run("resume()"));
        const double calls = Global(L, "calls"), objects = Global(L, "objects");
        std::cout << "calls " << calls << ", objects " << objects << ", calls out of memory "
                  << Global(L, "short") << ", reports " << lua.reports << "\n";
        // What the calls changed of the process's singletons goes back.
        EXPECT_TRUE(lua.Run("bw.replay.g_Record.Instance().Stop(); bw.replay.g_Playback.Instance().Stop()\n"
                            "bw.diag.message.Supress(false)\n"
                            "bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)"));
        EXPECT_GT(calls, 10000);
        EXPECT_GT(objects, 50);
        EXPECT_GT(lua.reports, 1000u);
        qe::CLuaThreadManager::Instance()->Clear();
        bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi());
    }
    ASSERT_EQ(chdir(cwd), 0);
}
