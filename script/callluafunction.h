// Calls from the engine into global Lua functions: host.CallLuaFunction<bool>(
// "quest.OnClick", widget, position). Objects passed by pointer reach the
// script as objects it does not own, values as owned copies. A missing
// function is reported once and nothing is called; a script error is reported
// and the result is the type's default.
#pragma once

#include "script/convert.h"

#include <tuple>
#include <utility>

namespace raderero
{
namespace detail
{
// A value that cannot be pushed leaves nil in its place.
template <class A> void PushArgument(CallContext& call, const A& argument)
{
    if (Ret<std::decay_t<A>>::Push(call, argument) != 1)
        lua_pushnil(call.L);
}

template <class... A, size_t... I>
int PushArgumentTuple(CHost& host, lua_State* L, const std::tuple<const A&...>& arguments,
                      std::index_sequence<I...>)
{
    CallContext call(host, L, nullptr, 0);
    (PushArgument(call, std::get<I>(arguments)), ...);
    (void)call;
    return static_cast<int>(sizeof...(A));
}

template <class... A> int PushArguments(CHost& host, lua_State* L, const void* arguments)
{
    return PushArgumentTuple<A...>(host, L, *static_cast<const std::tuple<const A&...>*>(arguments),
                                   std::index_sequence_for<A...>());
}

template <class R> void TakeResult(CHost& host, lua_State* L, void* result)
{
    if constexpr (std::is_same<R, bool>::value)
        *static_cast<bool*>(result) = host.PopBoolResult();
    else if constexpr (std::is_same<R, int>::value)
        *static_cast<int*>(result) = host.PopIntResult();
    else
    {
        int index = lua_gettop(L);
        CallContext call(host, L, nullptr, 0);
        auto take = [result](const R& value) { *static_cast<R*>(result) = value; };
        if (!ConvertValue<const R&>(call, index, take))
            host.ReportError("CallLuaFunction: return value can't be converted to desired type.");
        lua_settop(L, index - 1);
    }
}
} // namespace detail

template <class R, class... A> R CHost::CallLuaFunction(const char* name, const A&... args)
{
    std::tuple<const A&...> arguments(args...);
    LuaCall call{name, &detail::PushArguments<A...>, &arguments, nullptr, nullptr, false};
    if constexpr (std::is_void<R>::value)
        CallLua(call);
    else
    {
        R result{};
        call.takeResult = &detail::TakeResult<R>;
        call.result = &result;
        CallLua(call);
        return result;
    }
}
} // namespace raderero
