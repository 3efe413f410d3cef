// Lua 5.1 runs a userdata's __gc unprotected: a finalizer that raises while
// the collector steps inside a bound call would jump over the call's C++
// frames. The proxies of newproxy run their script finalizer protected.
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
