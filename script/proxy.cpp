#include "script/proxy.h"

#include "script/host.h"

#include <cstring>

namespace raderero
{
namespace
{
// The key of the script's finalizer in the metatable Lua uses.
const char g_FinalizerKey = 0;

bool IsKey(lua_State* L, int index, const char* name)
{
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), name) == 0;
}

// The real metatable of a proxy is upvalue 1 of its stand-in's accessors.
// Its "__metatable" names the stand-in until a script sets one of its own.
void PushRealKey(lua_State* L, int key)
{
    if (IsKey(L, key, "__gc"))
        lua_pushlightuserdata(L, const_cast<char*>(&g_FinalizerKey));
    else
        lua_pushvalue(L, key);
}

// stand-in[key]
int StandInIndex(lua_State* L)
{
    PushRealKey(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (IsKey(L, 2, "__metatable") && lua_rawequal(L, -1, 1))
        lua_pushnil(L);
    return 1;
}

// stand-in[key] = value
int StandInNewIndex(lua_State* L)
{
    if (IsKey(L, 2, "__metatable") && lua_isnil(L, 3))
    {
        lua_pushvalue(L, 1);
        lua_replace(L, 3);
    }
    PushRealKey(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, lua_upvalueindex(1));
    return 0;
}

// The __gc of every proxy: calls the script's finalizer in protected mode.
int FinalizeProxy(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    lua_pushlightuserdata(L, const_cast<char*>(&g_FinalizerKey));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1))
        return 0;
    lua_pushvalue(L, 1);
    CHost::FromState(L)->CallFinalizer(L, 1);
    return 0;
}

// A new real metatable with its stand-in: upvalue 2 is the finalizer.
void PushProxyMetatable(lua_State* L)
{
    lua_newtable(L); // real
    lua_newtable(L); // stand-in
    lua_newtable(L); // the stand-in's own, hidden
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, &StandInIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, &StandInNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__metatable");
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setfield(L, -2, "__gc");
}

// newproxy([boolean or proxy]); upvalue 1 is the weak set of real metatables.
int NewProxy(lua_State* L)
{
    lua_settop(L, 1);
    lua_newuserdata(L, 0);
    if (!lua_toboolean(L, 1))
        return 1;
    if (lua_isboolean(L, 1))
    {
        PushProxyMetatable(L);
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
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushcfunction(L, &FinalizeProxy);
    lua_pushcclosure(L, &NewProxy, 2);
    lua_setglobal(L, "newproxy");
}
} // namespace raderero
