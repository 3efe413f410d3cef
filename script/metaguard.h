// Lua 5.1 runs a userdata's __gc unprotected: a finalizer that raises while
// the collector steps inside a bound call would jump over the call's C++
// frames. Every metatable a userdata carries is therefore guarded: its
// "__gc" is the host's protected finalizer, and scripts never hold the
// table itself but a stand-in that reads and writes through to it, with the
// script's "__gc" kept aside. The protected finalizer runs the script's
// finalizer protected (an error is reported and dropped), then the
// metatable's own native finalizer, if it has one.
#pragma once

#include <lua.hpp>

namespace raderero
{
// Guards the table at index in place. native (0: none) is the stack index of
// the table's own finalizer, which runs after the script's; a trusted native
// finalizer never raises and is called directly, any other one protected. A
// guarded table stays as it is.
void GuardMetatable(lua_State* L, int index, int native, bool trusted);
// The same with finalizer as the table's __gc, over the same upvalues (1 the
// table, 2 the native finalizer, 3 whether it is trusted): for a trusted
// native finalizer known where the table is made, TrustedFinalizer<Native>.
void GuardMetatable(lua_State* L, int index, int native, bool trusted, lua_CFunction finalizer);
// Runs the script's finalizer of the guarded table (the running finalizer's
// upvalue 1) on the userdata at 1, protected: an error is reported and
// dropped. The stack holds the userdata alone afterwards.
void RunScriptFinalizer(lua_State* L);
// The protected finalizer of a table whose native finalizer Native never
// raises: called directly after the script's.
template <lua_CFunction Native> int TrustedFinalizer(lua_State* L)
{
    RunScriptFinalizer(L);
    return Native(L);
}
// Whether the value at index is a guarded metatable.
bool IsGuardedMetatable(lua_State* L, int index);
// Pushes what scripts see of the value at index: the stand-in of a guarded
// metatable, any other value unchanged.
void PushScriptView(lua_State* L, int index);

// Pushes a new table with weak keys ("k") or values ("v").
void NewWeakTable(lua_State* L, const char* mode);

// Guards the metatables that the standard libraries and LuaFileSystem keep
// in the registry (every named one with a "__gc": open files, directory
// iterators, locks), installs the protected newproxy, and closes the roads
// around the stand-ins: setmetatable and debug.setmetatable give a stand-in's
// own table, debug.setmetatable gives a userdata a guarded copy of any other
// table, debug.getmetatable answers the stand-in, debug.getregistry a
// read-only view of the registry's named entries, and debug.getupvalue and
// debug.setupvalue leave the engine's C functions alone. Run once the
// libraries are open.
void InstallProtectedFinalizers(lua_State* L);
} // namespace raderero
