// Call dispatch: the Lua C functions that choose among overloads, and the
// texts that describe arguments and types in the error listings.
#pragma once

#include "script/declarations.h"

#include <string>

namespace raderero
{
// "* number", "* custom class: const bw.X", ... for one Lua value.
std::string DescribeLuaValue(lua_State* L, int index);
// One description per value from first to the top, each with "\n"; "None\n"
// when there is none. A negative first counts from the top.
std::string DescribeLuaArguments(lua_State* L, int first);
// The registered full name of a class, or "unknown type"; "const " in front
// when isConst.
CompactString DescribeClassType(CHost& host, const ClassKey& key, bool isConst);

namespace i
{
// Global functions: upvalue 1 is the function's overload set.
int LuaGlobalFunctionDispatcher(lua_State* L);
// Method values: upvalue 1 the object's userdata, 2 its look-up entry.
int LuaMethodCallProxieFunction(lua_State* L);
// Operators: upvalue 1 the operator index.
int LuaOperatorCallProxieFunction(lua_State* L);
} // namespace i
} // namespace raderero
