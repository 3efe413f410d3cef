// Call dispatch: the Lua C functions that choose among overloads, and the
// texts that describe arguments and types in the error listings.
#pragma once

#include "script/declarations.h"
#include "script/host.h"

#include <exception>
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
// Reports a C++ exception that the bound call name let out (what is null for
// one of an unknown type).
void ReportCallException(CHost& host, const char* name, const char* what);

// A call's name as text, from either form a caller keeps it in.
inline const char* NameText(const char* name)
{
    return name;
}
inline const char* NameText(const CompactString& name)
{
    return name.c_str();
}

// Runs a chosen call's body with its policies around it; exceptions are
// reported under name, which is read only then. The temporaries the
// arguments built are destroyed afterwards: a call whose parameters build
// none (Plain) keeps no count. Always inline: it is the frame of every bound
// call.
template <bool Plain, class Name, class Body>
__attribute__((always_inline)) inline int RunGuarded(CallContext& call, const PolicyList* policies,
                                                     const Name& name, Body body)
{
    const size_t mark = Plain ? 0 : call.host.GetTemporaryCount();
    int results = 0;
    try
    {
        if (!policies || policies->RunBefore(call))
        {
            results = body();
            if (policies)
                results = policies->RunAfter(call, results);
        }
    }
    catch (const std::exception& e)
    {
        ReportCallException(call.host, NameText(name), e.what());
        results = 0;
    }
    catch (...)
    {
        ReportCallException(call.host, NameText(name), nullptr);
        results = 0;
    }
    if (!Plain)
        call.host.DestroyTemporaries(mark);
    return results;
}

// Global functions: the overload set's dispatcher, given the set (an entry
// slot's data), or with the set as upvalue 1.
int DispatchOverloads(lua_State* L, const void* set);
// The best of the set's overloads for the arguments, or the report of none,
// under the host's guard: where a function's own entry found that the
// arguments do not fit it.
int ChooseOverload(lua_State* L, const void* set);
int LuaGlobalFunctionDispatcher(lua_State* L);
// Method values: upvalue 1 the object's userdata, 2 its look-up entry.
int LuaMethodCallProxieFunction(lua_State* L);
// Operators: upvalue 1 the operator index.
int LuaOperatorCallProxieFunction(lua_State* L);
} // namespace i
} // namespace raderero
