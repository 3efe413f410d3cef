/*
 * Replaces the global newproxy with a closure whose upvalue remembers the metatables it made, so a
 * proxy passed back in can be recognised and its metatable shared.
 */
#include "script/proxy.h"

#include "script/metaguard.h"

namespace raderero
{
namespace
{
// newproxy([boolean or proxy]); upvalue 1 is the weak set of the metatables
// it made.
int NewProxy(lua_State* L)
{
    lua_settop(L, 1);
    lua_newuserdata(L, 0);
    if (!lua_toboolean(L, 1))
        return 1;
    if (lua_isboolean(L, 1))
    {
        lua_newtable(L);
        GuardMetatable(L, -1, 0, false);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, lua_upvalueindex(1));
    }
    else
    {
        bool valid = false;
        if (lua_getmetatable(L, 1))
        {
            lua_rawget(L, lua_upvalueindex(1));
            valid = lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        luaL_argcheck(L, valid, 1, "boolean or proxy expected");
        lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    return 1;
}
} // namespace

void InstallProtectedProxies(lua_State* L)
{
    // Weak keys: the set alone doesn't keep a metatable alive once nothing else refers to it.
    NewWeakTable(L, "k");
    lua_pushcclosure(L, &NewProxy, 1);
    lua_setglobal(L, "newproxy");
}
} // namespace raderero
