/*
 * Lets a test run Lua text in a host that keeps going after errors. Binding errors reported
 * through ReportError collect in errors, while Lua's own errors come back as the text Run or Eval
 * returns, so a test can check the two apart. Run and Eval both put the Lua stack back to its old
 * top.
 */
#include "tests/script/scripttest.h"

#include "script/proxy.h"
#include "script/scriptpool.h"

#include <cstdarg>
#include <cstdio>

namespace scripttest
{
namespace
{
// Every Lua state of the test binary shares one 16 MB arena.
struct ArenaSize
{
    ArenaSize() { raderero::ScriptPoolSetSize(16u << 20); }
} g_ArenaSize;
} // namespace

RecordingHost::RecordingHost()
{
    luaL_openlibs(GetState());
    raderero::InstallProtectedProxies(GetState());
}

void RecordingHost::ReportError(const char* format, ...)
{
    char text[65536];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    errors.push_back(text);
}

std::string RecordingHost::Run(const std::string& code)
{
    lua_State* L = GetState();
    int top = lua_gettop(L);
    std::string error;
    if (luaL_loadstring(L, code.c_str()) != 0 || ProtectedCall(0, 0) != 0)
        error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object)";
    lua_settop(L, top);
    return error;
}

std::string RecordingHost::Eval(const std::string& expression)
{
    lua_State* L = GetState();
    int top = lua_gettop(L);
    std::string result;
    // The inner parentheses cut the expression to exactly one value: a call that returns nothing
    // becomes nil, where a bare tostring() would raise an error.
    std::string code = "return tostring((" + expression + "))";
    if (luaL_loadstring(L, code.c_str()) != 0 || ProtectedCall(0, 1) != 0)
        result = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    else
        result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_settop(L, top);
    return result;
}
} // namespace scripttest
