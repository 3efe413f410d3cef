// newproxy, with the metatables of its proxies guarded (metaguard.h): their
// finalizer runs protected.
#pragma once

#include <lua.hpp>

namespace raderero
{
// Replaces the base library's newproxy. Its proxies behave as before, but the
// metatable a script sees stands in front of the one Lua uses: the script's
// "__gc" is kept aside and run by a protected finalizer of the host, which
// reports an error and drops it.
void InstallProtectedProxies(lua_State* L);
} // namespace raderero
