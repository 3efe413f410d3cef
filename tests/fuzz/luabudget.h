// The instruction budget of the script harnesses: one budget for the whole of
// an input, in every coroutine it makes. A count hook adds up what ran; once
// the input has spent the budget, every instruction raises the error, so a
// pcall in a loop, nested pcalls and coroutines all let go at once.
//
// What the hook cannot stop is taken out of the input's reach by Withdraw:
// Lua runs error handlers of an error raised in a hook, finalizers and hooks
// of the script's own without hooks. So xpcall does not call its handler for
// the budget's error, newproxy (the only way to a finalizer of the script's
// own) is gone, and so are debug.sethook and debug.debug (which reads stdin).
#pragma once

#include <lua.hpp>

namespace bwfuzz
{
class LuaBudget
{
public:
    static const long Instructions = 200000; // per input
    static const int Period = 1000;          // instructions between counts

    static const char* Message() { return "instruction budget spent"; }

    // The state's hook, with the whole budget for the next input.
    static void Arm(lua_State* L)
    {
        s_Left = Instructions;
        lua_sethook(L, &Hook, LUA_MASKCOUNT, Period);
    }
    static bool Spent() { return s_Left <= 0; }

    // Run once on the bound state, before a snapshot of it is taken.
    static void Withdraw(lua_State* L)
    {
        lua_getglobal(L, "xpcall");
        if (lua_isfunction(L, -1))
        {
            lua_pushcclosure(L, &XPCall, 1);
            lua_setglobal(L, "xpcall");
        }
        else
            lua_pop(L, 1);
        lua_pushnil(L);
        lua_setglobal(L, "newproxy");
        lua_getglobal(L, "debug");
        if (lua_istable(L, -1))
        {
            lua_pushnil(L);
            lua_setfield(L, -2, "sethook");
            lua_pushnil(L);
            lua_setfield(L, -2, "debug");
        }
        lua_pop(L, 1);
    }

private:
    static void Hook(lua_State* L, lua_Debug*)
    {
        if (s_Left > 0)
            s_Left -= lua_gethookcount(L);
        if (s_Left > 0)
            return;
        // Every instruction from now on, in this coroutine too.
        lua_sethook(L, &Hook, LUA_MASKCOUNT, 1);
        luaL_error(L, "%s", Message());
    }

    // xpcall(f, handler) with a handler that lets the budget's error pass.
    static int XPCall(lua_State* L)
    {
        lua_settop(L, 2);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, &Handler, 1);
        lua_call(L, 2, LUA_MULTRET);
        return lua_gettop(L) - 2;
    }
    static int Handler(lua_State* L)
    {
        lua_settop(L, 1);
        if (Spent())
            return 1;
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 1);
        return 1;
    }

    static inline long s_Left = 0;
};
} // namespace bwfuzz
