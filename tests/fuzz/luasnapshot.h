// A bound Lua state reused across the inputs of a script harness: binding
// the whole script API anew for each input costs far more than the input.
// Take records the contents and metatable of every table that a script can
// reach (from the globals, the registry and the string metatable), weak
// tables aside (the host keeps those); Restore puts them back, the globals
// and the collector's settings too, and collects, so that each input starts
// from the state the first one saw and a finding replays alone.
#pragma once

#include <lua.hpp>

namespace bwfuzz
{
class LuaSnapshot
{
public:
    // False when the state could not be walked (a memory error).
    bool Take(lua_State* L)
    {
        m_Ref = LUA_NOREF;
        return lua_cpcall(L, &TakeEntry, this) == 0;
    }

    // Runs unhooked and protected: an error of a finalizer is dropped.
    void Restore(lua_State* L)
    {
        lua_sethook(L, nullptr, 0, 0);
        lua_settop(L, 0);
        if (lua_cpcall(L, &RestoreEntry, this) != 0)
            lua_pop(L, 1);
        lua_gc(L, LUA_GCRESTART, 0);
        if (lua_cpcall(L, &CollectEntry, nullptr) != 0)
            lua_pop(L, 1);
    }

private:
    // The snapshot table: [1] the globals, [2] table -> copy of its
    // contents, [3] table -> its metatable or false.
    enum
    {
        Globals = 1,
        Copies = 2,
        Metatables = 3
    };

    static bool IsWeak(lua_State* L, int index)
    {
        if (!lua_getmetatable(L, index))
            return false;
        lua_getfield(L, -1, "__mode");
        bool weak = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return weak;
    }

    // Appends the table at index to the work list at list (length count).
    static void Queue(lua_State* L, int index, int list, int& count)
    {
        lua_pushvalue(L, index);
        lua_rawseti(L, list, ++count);
    }

    static void QueueIfTable(lua_State* L, int index, int list, int& count)
    {
        if (lua_istable(L, index))
            Queue(L, index, list, count);
        else if (lua_isuserdata(L, index) && lua_getmetatable(L, index))
        {
            Queue(L, -1, list, count);
            lua_pop(L, 1);
        }
    }

    // Records the table on top (popped) and queues what it reaches.
    static void Record(lua_State* L, int copies, int metatables, int list, int& count, bool keep)
    {
        int table = lua_gettop(L);
        if (keep)
        {
            lua_newtable(L);
            int copy = lua_gettop(L);
            for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1))
            {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, copy);
            }
            lua_pushvalue(L, table);
            lua_insert(L, copy);
            lua_rawset(L, copies);
            lua_pushvalue(L, table);
            if (!lua_getmetatable(L, table))
                lua_pushboolean(L, 0);
            lua_rawset(L, metatables);
        }
        for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1))
        {
            QueueIfTable(L, -2, list, count);
            QueueIfTable(L, -1, list, count);
        }
        if (lua_getmetatable(L, table))
        {
            Queue(L, -1, list, count);
            lua_pop(L, 1);
        }
        lua_settop(L, table - 1);
    }

    static int TakeEntry(lua_State* L)
    {
        LuaSnapshot* self = static_cast<LuaSnapshot*>(lua_touserdata(L, 1));
        lua_createtable(L, 3, 0);
        int snapshot = lua_gettop(L);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_rawseti(L, snapshot, Globals);
        lua_newtable(L);
        int copies = lua_gettop(L);
        lua_newtable(L);
        int metatables = lua_gettop(L);
        lua_newtable(L);
        int list = lua_gettop(L);
        int count = 0;
        Queue(L, LUA_GLOBALSINDEX, list, count);
        lua_pushliteral(L, "");
        if (lua_getmetatable(L, -1))
            Queue(L, -1, list, count);
        lua_settop(L, list);
        // The registry is walked, not restored: references into it are made
        // at any time.
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        Record(L, copies, metatables, list, count, false);
        for (int k = 1; k <= count; ++k)
        {
            lua_rawgeti(L, list, k);
            lua_pushvalue(L, -1);
            lua_rawget(L, copies);
            bool seen = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (seen || IsWeak(L, -1))
                lua_pop(L, 1);
            else
                Record(L, copies, metatables, list, count, true);
        }
        lua_pushvalue(L, copies);
        lua_rawseti(L, snapshot, Copies);
        lua_pushvalue(L, metatables);
        lua_rawseti(L, snapshot, Metatables);
        lua_pushvalue(L, snapshot);
        self->m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    }

    static int RestoreEntry(lua_State* L)
    {
        LuaSnapshot* self = static_cast<LuaSnapshot*>(lua_touserdata(L, 1));
        lua_rawgeti(L, LUA_REGISTRYINDEX, self->m_Ref);
        if (!lua_istable(L, -1))
            return 0;
        int snapshot = lua_gettop(L);
        lua_rawgeti(L, snapshot, Globals);
        lua_replace(L, LUA_GLOBALSINDEX);
        lua_rawgeti(L, snapshot, Copies);
        int copies = lua_gettop(L);
        lua_rawgeti(L, snapshot, Metatables);
        int metatables = lua_gettop(L);
        for (lua_pushnil(L); lua_next(L, copies); lua_pop(L, 1))
            RestoreTable(L, -2, -1, metatables);
        lua_gc(L, LUA_GCSETPAUSE, 200);
        lua_gc(L, LUA_GCSETSTEPMUL, 200);
        return 0;
    }

    // The table at index (relative) gets the contents of the copy and its metatable back.
    static void RestoreTable(lua_State* L, int tableIndex, int copyIndex, int metatables)
    {
        int top = lua_gettop(L);
        int table = top + 1 + tableIndex;
        int copy = top + 1 + copyIndex;
        // Clearing fields while walking a table is allowed.
        for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1))
        {
            lua_pushvalue(L, -2);
            lua_rawget(L, copy);
            bool kept = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!kept)
            {
                lua_pushvalue(L, -2);
                lua_pushnil(L);
                lua_rawset(L, table);
            }
        }
        for (lua_pushnil(L); lua_next(L, copy); lua_pop(L, 1))
        {
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, table);
        }
        lua_pushvalue(L, table);
        lua_rawget(L, metatables);
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        lua_setmetatable(L, table);
        lua_settop(L, top);
    }

    static int CollectEntry(lua_State* L)
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return 0;
    }

    int m_Ref = LUA_NOREF;
};
} // namespace bwfuzz
