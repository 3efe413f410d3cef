#include "script/metaguard.h"

#include "script/host.h"
#include "script/proxy.h"

#include <cstring>

namespace raderero
{
namespace
{
// Keys no script can make: the addresses of these.
const char g_FinalizerKey = 0;    // in a guarded table: the script's finalizer
const char g_StandInKey = 0;      // in a guarded table: its stand-in
const char g_StandInsKey = 0;     // in the registry: stand-in -> table, weak values
const char g_StandInMetaKey = 0;  // in the registry: the stand-ins' shared metatable
const char g_RegistryViewKey = 0; // in the registry: what debug.getregistry answers

void PushKey(lua_State* L, const char& key)
{
    lua_pushlightuserdata(L, const_cast<char*>(&key));
}

void PushRegistryEntry(lua_State* L, const char& key)
{
    PushKey(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int Absolute(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

bool IsKey(lua_State* L, int index, const char* name)
{
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), name) == 0;
}

// Pushes the guarded table of the stand-in at index, or nothing (false).
bool PushRealOf(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    index = Absolute(L, index);
    PushRegistryEntry(L, g_StandInsKey);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// The key under which the guarded table keeps what the stand-in's key names.
void PushRealKey(lua_State* L, int key)
{
    if (IsKey(L, key, "__gc"))
        PushKey(L, g_FinalizerKey);
    else
        lua_pushvalue(L, key);
}

// stand-in[key]. Its "__metatable" reads nil while it names the stand-in; a
// guarded table read (a file's "__index" is its own metatable) reads as its
// stand-in.
int StandInIndex(lua_State* L)
{
    if (!PushRealOf(L, 1))
        return 0;
    PushRealKey(L, 2);
    lua_rawget(L, -2);
    if (IsKey(L, 2, "__metatable") && lua_rawequal(L, -1, 1))
        lua_pushnil(L);
    PushScriptView(L, -1);
    return 1;
}

// stand-in[key] = value. A "__metatable" set to nil names the stand-in again
// ("__metatable" is what scripts see: it is stored as given); under any other
// key a stand-in is stored as its own table.
int StandInNewIndex(lua_State* L)
{
    if (!PushRealOf(L, 1))
        return 0;
    if (IsKey(L, 2, "__metatable"))
    {
        if (lua_isnil(L, 3))
        {
            lua_pushvalue(L, 1);
            lua_replace(L, 3);
        }
    }
    else if (PushRealOf(L, 3))
        lua_replace(L, 3);
    PushRealKey(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// The __gc of every guarded table. Upvalue 1 is the table, upvalue 2 its
// native finalizer (or nil), upvalue 3 whether that is trusted never to
// raise: a trusted one is called directly, on this call's stack.
int ProtectedFinalizer(lua_State* L)
{
    RunScriptFinalizer(L);
    if (lua_toboolean(L, lua_upvalueindex(3)))
        return lua_tocfunction(L, lua_upvalueindex(2))(L);
    if (lua_isnil(L, lua_upvalueindex(2)))
        return 0;
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    CHost::FromState(L)->CallFinalizer(L, 1);
    return 0;
}

// Pushes the registry table under key, made by make on first use.
void PushShared(lua_State* L, const char& key, void (*make)(lua_State* L))
{
    PushRegistryEntry(L, key);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    make(L);
    PushKey(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void MakeStandIns(lua_State* L)
{
    NewWeakTable(L, "v");
}

// A metatable that reads and writes through index and newIndex, and that
// scripts cannot get hold of.
void NewLockedMetatable(lua_State* L, lua_CFunction index, lua_CFunction newIndex)
{
    lua_newtable(L);
    lua_pushcfunction(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
}

void MakeStandInMeta(lua_State* L)
{
    NewLockedMetatable(L, &StandInIndex, &StandInNewIndex);
}

// The function a library wrapper wraps: its upvalue 1.
int CallWrapped(lua_State* L, int results)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, results);
    return lua_gettop(L);
}

// setmetatable(t, m) and debug.setmetatable(v, m): a stand-in gives its own
// table; debug.setmetatable gives a userdata a guarded copy of another table.
void ReplaceStandIn(lua_State* L)
{
    if (PushRealOf(L, 2))
        lua_replace(L, 2);
}

int SetMetatable(lua_State* L)
{
    ReplaceStandIn(L);
    return CallWrapped(L, 1);
}

// Whether the userdata at index carries a guarded metatable with a native
// finalizer: an engine object, an open file, a directory iterator.
bool HasNativeFinalizer(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    bool native = false;
    if (lua_getmetatable(L, index) && IsGuardedMetatable(L, -1))
    {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, -2);
        native = lua_getupvalue(L, -1, 2) != nullptr && !lua_isnil(L, -1);
    }
    lua_settop(L, top);
    return native;
}

// An object with a clean-up of its own keeps its metatable, so that the
// clean-up runs; any other userdata gets a guarded copy of a plain table.
int DebugSetMetatable(lua_State* L)
{
    ReplaceStandIn(L);
    if (lua_type(L, 1) == LUA_TUSERDATA)
    {
        if (HasNativeFinalizer(L, 1))
            return luaL_error(L, "the metatable of an object with a clean-up of its own can't be changed");
        if (lua_istable(L, 2) && !IsGuardedMetatable(L, 2))
        {
            lua_newtable(L);
            lua_pushnil(L);
            while (lua_next(L, 2))
            {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -4);
            }
            GuardMetatable(L, -1, 0, false);
            lua_replace(L, 2);
        }
    }
    return CallWrapped(L, 1);
}

// debug.getmetatable(v): the stand-in of a guarded table.
int DebugGetMetatable(lua_State* L)
{
    CallWrapped(L, 1);
    PushScriptView(L, -1);
    return 1;
}

// debug.getupvalue and debug.setupvalue: the engine's C functions keep their
// upvalues to themselves.
int DebugUpvalue(lua_State* L)
{
    if (lua_iscfunction(L, 1))
        return 0;
    return CallWrapped(L, LUA_MULTRET);
}

// debug.getfenv and debug.setfenv: an engine object's environment holds
// its class's look-up entries and is the engine's own, and so is a C
// function's (a class's constructor gives its own to the objects it makes).
// A C function shows the globals, as getfenv shows it.
int DebugGetfenv(lua_State* L)
{
    if (ToRecord(L, 1))
        return 0;
    if (lua_iscfunction(L, 1))
    {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return 1;
    }
    return CallWrapped(L, 1);
}

int DebugSetfenv(lua_State* L)
{
    if (ToRecord(L, 1) || lua_iscfunction(L, 1))
        return luaL_error(L, "'setfenv' cannot change environment of given object");
    return CallWrapped(L, 1);
}

int RegistryRead(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TSTRING)
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_REGISTRYINDEX);
    PushScriptView(L, -1);
    return 1;
}

int RegistryWrite(lua_State* L)
{
    return luaL_error(L, "the registry is read-only for scripts");
}

void MakeRegistryView(lua_State* L)
{
    lua_newtable(L);
    NewLockedMetatable(L, &RegistryRead, &RegistryWrite);
    lua_setmetatable(L, -2);
}

// debug.getregistry(): the registry's named entries, read-only, with the
// stand-ins in place of guarded tables.
int DebugGetRegistry(lua_State* L)
{
    PushShared(L, g_RegistryViewKey, &MakeRegistryView);
    return 1;
}

// Replaces table[name] with a C closure of fn over the current value.
void Wrap(lua_State* L, int table, const char* name, lua_CFunction fn)
{
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, table, name);
}

// Every named registry table with a "__gc" is a library's userdata metatable.
// The shared tables are made first: the registry gains no key while it is
// walked.
void GuardRegistryMetatables(lua_State* L)
{
    PushShared(L, g_StandInMetaKey, &MakeStandInMeta);
    PushShared(L, g_StandInsKey, &MakeStandIns);
    lua_pop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX))
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
        {
            lua_pushliteral(L, "__gc");
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1))
                GuardMetatable(L, -2, -1, false);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

void WrapLibraries(lua_State* L)
{
    Wrap(L, LUA_GLOBALSINDEX, "setmetatable", &SetMetatable);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1))
    {
        const int debug = lua_gettop(L);
        Wrap(L, debug, "setmetatable", &DebugSetMetatable);
        Wrap(L, debug, "getmetatable", &DebugGetMetatable);
        Wrap(L, debug, "getupvalue", &DebugUpvalue);
        Wrap(L, debug, "setupvalue", &DebugUpvalue);
        Wrap(L, debug, "getfenv", &DebugGetfenv);
        Wrap(L, debug, "setfenv", &DebugSetfenv);
        lua_pushcfunction(L, &DebugGetRegistry);
        lua_setfield(L, debug, "getregistry");
    }
    lua_pop(L, 1);
}
} // namespace

void RunScriptFinalizer(lua_State* L)
{
    lua_settop(L, 1);
    PushKey(L, g_FinalizerKey);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
    {
        lua_pushvalue(L, 1);
        CHost::FromState(L)->CallFinalizer(L, 1);
    }
}

void NewWeakTable(lua_State* L, const char* mode)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

bool IsGuardedMetatable(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    index = Absolute(L, index);
    PushKey(L, g_StandInKey);
    lua_rawget(L, index);
    const bool guarded = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return guarded;
}

void PushScriptView(lua_State* L, int index)
{
    index = Absolute(L, index);
    if (lua_istable(L, index))
    {
        PushKey(L, g_StandInKey);
        lua_rawget(L, index);
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
    }
    lua_pushvalue(L, index);
}

void GuardMetatable(lua_State* L, int index, int native, bool trusted)
{
    GuardMetatable(L, index, native, trusted, &ProtectedFinalizer);
}

void GuardMetatable(lua_State* L, int index, int native, bool trusted, lua_CFunction finalizer)
{
    index = Absolute(L, index);
    native = native ? Absolute(L, native) : 0;
    if (IsGuardedMetatable(L, index))
        return;
    // What the table held as its finalizer is the script's, unless it is
    // the native one.
    lua_pushliteral(L, "__gc");
    lua_rawget(L, index);
    if (native && lua_rawequal(L, -1, native))
        lua_pop(L, 1);
    else
    {
        PushKey(L, g_FinalizerKey);
        lua_insert(L, -2);
        lua_rawset(L, index);
    }
    lua_pushliteral(L, "__gc");
    lua_pushvalue(L, index);
    if (native)
        lua_pushvalue(L, native);
    else
        lua_pushnil(L);
    lua_pushboolean(L, trusted && native && lua_iscfunction(L, native));
    lua_pushcclosure(L, finalizer, 3);
    lua_rawset(L, index);

    lua_newtable(L); // the stand-in
    PushShared(L, g_StandInMetaKey, &MakeStandInMeta);
    lua_setmetatable(L, -2);
    PushShared(L, g_StandInsKey, &MakeStandIns);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    PushKey(L, g_StandInKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, index);
    lua_pushliteral(L, "__metatable");
    lua_rawget(L, index);
    if (lua_isnil(L, -1))
    {
        lua_pushliteral(L, "__metatable");
        lua_pushvalue(L, -3);
        lua_rawset(L, index);
    }
    lua_pop(L, 2);
}

void InstallProtectedFinalizers(lua_State* L)
{
    GuardRegistryMetatables(L);
    InstallProtectedProxies(L);
    WrapLibraries(L);
}
} // namespace raderero
